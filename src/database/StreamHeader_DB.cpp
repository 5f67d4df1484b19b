/*
 * Writes a header and reads it back in the same field order, with the stream's byte order switched
 * between the flag and the version. The reader sends each failed check through one lambda that
 * rewinds, restores the byte order and throws.
 */
#include "src/database/StreamHeader_DB.h"

#include <cstring>

namespace QZ::VANE::DB {

using QZ::GP::IStorage;
namespace Endian = QZ::GP::Endian;

StreamHeader::~StreamHeader() = default;

StreamHeaderWriter::StreamHeaderWriter(QZ::GP::Stream* stream, const char* name, int32_t version,
                                       Endian::eByteOrder byteOrder)
{
    m_aName = name ? name : "";
    m_iVersion = version;
    m_eByteOrder = byteOrder;
    // The two single bytes have no byte order, so they can precede the switch; the version and the
    // name length must follow it.
    stream->writeU8(1);
    stream->writeU8(byteOrder == Endian::eLittleEndian ? 0 : 1);
    stream->setByteOrder(byteOrder);
    stream->writeS32(version);
    stream->writeString(m_aName);
}

StreamHeaderReader::StreamHeaderReader(QZ::GP::Stream* stream, const char* name, int32_t version)
{
    IStorage* storage = stream->getStorage();
    const int64_t startPos = storage ? storage->getPos() : -1;
    const Endian::eByteOrder oldOrder = stream->getByteOrder();

    // Never returns, so each check below may rely on the ones before it, such as storage not being
    // null.
    const auto reject = [&]() {
        if (storage && startPos >= 0)
            storage->seek(startPos, IStorage::eFromBegin);
        stream->setByteOrder(oldOrder);
        throw StreamHeaderException(0);
    };

    if (!storage || !storage->isOk())
        reject();
    if (stream->readU8() != 1 || !storage->isOk())
        reject();
    const Endian::eByteOrder order = stream->readU8() == 0 ? Endian::eLittleEndian : Endian::eBigEndian;
    stream->setByteOrder(order);
    const int32_t readVersion = stream->readS32();
    const int32_t length = stream->readS32();
    if (!storage->isOk())
        reject();
    // The length is outside data: check it before reading (and allocating).
    const int32_t maxLength = name ? static_cast<int32_t>(std::strlen(name)) : kMaxNameLength;
    // For an expected name of four characters a length of 5 is refused here, while 3 passes and
    // fails at the comparison.
    if (length < 0 || length > maxLength)
        reject();
    std::string readName(static_cast<size_t>(length), '\0');
    if (length > 0 && stream->readRaw(readName.data(), static_cast<uint64_t>(length)) != static_cast<uint64_t>(length))
        reject();
    if (!storage->isOk())
        reject();
    if (name && readName != name)
        reject();
    // With a highest version of 3, versions 1 to 3 pass and 0 or 4 is rejected.
    if (!(version == 0 || (readVersion > 0 && readVersion <= version)))
        reject();

    m_aName = std::move(readName);
    m_iVersion = readVersion;
    m_eByteOrder = order;
}

} // namespace QZ::VANE::DB
