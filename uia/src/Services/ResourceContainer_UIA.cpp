/*
 * Reads and writes a container file of typed, numbered records: a header with magic, byte-order
 * word and version, then records packed end to end. For reading, openReadPath maps the file and
 * mapResources walks the record headers, giving a ResourceMap pointers into the mapping. For
 * writing, openWrite starts or checks the header, addResource appends records, and close saves the
 * result. One access mode holds at a time, so close has to come before another open.
 */
#include "uia/src/Services/ResourceContainer_UIA.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/ModuleBundle_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QZ::UIA {

// Fifteen characters and the terminating zero fill the 16 bytes; the zero is written and compared
// too.
const char s_arrMagic[16] = "#QZ#RsrcContnr#";

ResourceContainer::~ResourceContainer()
{
    // The result is lost here, so a writer that needs to know whether the file was saved must call
    // close itself.
    close();
}

bool ResourceContainer::fail(std::string why)
{
    m_strError = std::move(why);
    return false;
}

bool ResourceContainer::writeFailed(std::string why)
{
    // Marks the output as damaged, so that close discards it. Plain fail leaves the output usable
    // and is for errors found before any byte of a record is written.
    m_bWriteFailed = true;
    return fail(std::move(why));
}

bool ResourceContainer::openRead(const char* name)
{
    AppModule* module = AppModule::getCurrentModule();
    auto* bundle = module ? static_cast<DETAIL::ModuleBundle*>(module->getBundle()) : nullptr;
    if (!bundle || !name)
        return fail("no bundle to take the resource container from");
    return openReadPath(bundle->getFolder() + "/Resources/" + name + ".zrc");
}

bool ResourceContainer::openReadPath(const std::string& posixPath)
{
    if (m_eAccess != eClosed)
        return fail("the container is already open");
    int fd = ::open(posixPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail("cannot open " + posixPath + ": " + std::strerror(errno));
    struct stat info {};
    void* base = MAP_FAILED;
    // Mapping a length of zero fails, and only a regular file has a size that can be relied on
    // here.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        base = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (base == MAP_FAILED) {
        ::close(fd);
        return fail(posixPath + " is empty or cannot be mapped");
    }
    m_nLength = uint64_t(info.st_size);
    const size_t length = size_t(m_nLength);
    // The mapping has shared ownership and is unmapped when its last holder lets go, so a
    // ResourceMap that keeps it can outlive this container.
    m_pMapping.reset(static_cast<const uint8_t*>(base),
                     [length](const uint8_t* mapped) { ::munmap(const_cast<uint8_t*>(mapped), length); });
    m_pBase = m_pMapping.get();
    // Stays open after mapping because mapResources reads the record headers through it.
    m_iReadFile = fd;
    m_eAccess = eMappedRead;
    m_bUsable = true;
    m_strError.clear();
    return true;
}

bool ResourceContainer::readHeader(GP::Stream& stream, uint32_t& version)
{
    char magic[16];
    if (stream.readRaw(magic, sizeof magic) != sizeof magic || std::memcmp(magic, s_arrMagic, sizeof magic) != 0)
        return false;
    uint32_t order = stream.readU32();
    if (!stream.isOk())
        return false;
    // A swapped word means the file has the other byte order, so the stream is flipped before the
    // version is read. The stream keeps that order afterwards: mapResources copies it to each
    // record, and an append goes on writing in it.
    if (order == GP::Endian::swap32(kByteOrderWord))
        stream.setByteOrder(stream.getByteOrder() == GP::Endian::eLittleEndian ? GP::Endian::eBigEndian
                                                                              : GP::Endian::eLittleEndian);
    else if (order != kByteOrderWord)
        return false;
    version = stream.readU32();
    return stream.isOk() && version == kVersion;
}

bool ResourceContainer::writeHeader(GP::Stream& stream)
{
    stream.writeRaw(s_arrMagic, sizeof s_arrMagic);
    stream.writeU32(kByteOrderWord);
    stream.writeU32(kVersion);
    return stream.isOk();
}

// The record headers are read from the file, not through the mapping:
// touching a page of a mapped file makes the kernel map its neighbours too,
// and the headers lie spread over the whole file. The records' data stays
// untouched until a reader asks for it.
bool ResourceContainer::mapResources(ResourceMap& map)
{
    if (m_eAccess != eMappedRead || !m_pBase)
        return fail("the container is not open for reading");
    uint8_t header[kHeaderSize];
    GP::MemoryStream in;
    uint32_t version = 0;
    if (m_nLength < kHeaderSize || ::pread(m_iReadFile, header, kHeaderSize, 0) != ssize_t(kHeaderSize) ||
        !in.init(GP::IStorage::eRead, header, kHeaderSize) || !readHeader(in, version))
        return fail("not a resource container (wrong magic, byte order or version)");
    // Comes before the first record is added, since the added pointers lead into this mapping.
    map.keepMapping(m_pMapping);
    uint64_t at = kHeaderSize;
    // A file with nothing after its header is valid and adds no records. An error further on
    // returns false but leaves the records added before it in the map.
    for (uint32_t index = 0; at < m_nLength; ++index) {
        uint8_t bytes[kRecordHeaderSize];
        GP::MemoryStream record;
        if (m_nLength - at < kRecordHeaderSize ||
            ::pread(m_iReadFile, bytes, kRecordHeaderSize, off_t(at)) != ssize_t(kRecordHeaderSize) ||
            !record.init(GP::IStorage::eRead, bytes, kRecordHeaderSize))
            return fail("record " + std::to_string(index) + " at offset " + std::to_string(at) +
                        ": the record header is cut off");
        record.setByteOrder(in.getByteOrder());
        const uint32_t type = record.readU32();
        const uint32_t id = record.readU32();
        const uint32_t size = record.readU32();
        const uint64_t data = at + kRecordHeaderSize;
        // The check above left room for a record header, so the subtraction cannot wrap. In a
        // 100-byte file with data starting at 36, a size of 64 passes and 65 fails.
        if (size > m_nLength - data)
            return fail("record " + std::to_string(index) + " at offset " + std::to_string(at) + ": " +
                        std::to_string(size) + " data bytes run past the end of the container");
        map.addMappedResource(type, id, m_pBase + data, size); // a duplicate keeps the first record
        // Records follow each other without padding: data at 36 with size 5 puts the next header
        // at 41.
        at = data + size;
    }
    m_strError.clear();
    return true;
}

bool ResourceContainer::openWrite(const GP::FileName& name, bool append)
{
    if (m_eAccess != eClosed)
        return fail("the container is already open");
    GP::FileName target = name;
    // Changes a copy, so the caller's name keeps its type.
    target.setType(GP::FileTypeManager::getStdType(GP::FileTypeManager::eUnknown));
    if (!m_stream.open(target, append ? GP::IStorage::eReadWrite : GP::IStorage::eWrite))
        return fail("cannot open " + target.getSystemPath(false) + " for writing");
    m_stream.setByteOrder(GP::Endian::eLittleEndian);
    bool ok = true;
    // An existing file that is empty takes the other branch and gets a fresh header, as a new one
    // does.
    if (append && m_stream.getStorage()->seek(0, GP::IStorage::eFromEnd) > 0) {
        m_stream.getStorage()->seek(0, GP::IStorage::eFromBegin);
        uint32_t version = 0;
        ok = readHeader(m_stream, version);
        if (!ok)
            m_strError = "cannot append: not a resource container";
    } else {
        ok = writeHeader(m_stream);
        if (!ok)
            m_strError = "cannot write the container header";
    }
    if (!ok) {
        // The access mode is still eClosed at this point, so another open may follow.
        m_stream.discard();
        return false;
    }
    m_eAccess = append ? eAppend : eWriteNew;
    m_bUsable = true;
    m_strError.clear();
    return true;
}

bool ResourceContainer::writeRecordHeader(uint32_t type, uint32_t id, uint32_t size)
{
    if ((m_eAccess != eWriteNew && m_eAccess != eAppend) || !m_bUsable)
        return fail("the container is not open for writing");
    // After an append is opened the stream stands just behind the file header; writing there would
    // overwrite the first record.
    m_stream.getStorage()->seek(0, GP::IStorage::eFromEnd);
    m_stream.writeU32(type);
    m_stream.writeU32(id);
    // The size is fixed before the data is written, so exactly that many bytes must follow or
    // later records cannot be found.
    m_stream.writeU32(size);
    return m_stream.isOk() || writeFailed("writing the record header failed");
}

bool ResourceContainer::addResource(uint32_t type, uint32_t id, const void* data, uint32_t size)
{
    if (!writeRecordHeader(type, id, size))
        return false;
    // A record without data is allowed here, and data may then be null; the overload that takes a
    // file refuses an empty one.
    if (size)
        m_stream.writeRaw(data, size);
    return m_stream.isOk() || writeFailed("writing the record data failed");
}

bool ResourceContainer::addResource(uint32_t type, uint32_t id, const GP::FileName& file)
{
    GP::FileStream source;
    if (!source.open(file, GP::IStorage::eRead))
        return fail("cannot open " + file.getSystemPath(true));
    const int64_t size = source.getStorage()->seek(0, GP::IStorage::eFromEnd);
    // Also catches a negative result from the seek. These checks run before the record header is
    // written, so a bad source file leaves the container as it was.
    if (size <= 0)
        return fail(file.getSystemPath(true) + " is empty");
    // The record's size field has 32 bits.
    if (uint64_t(size) > UINT32_MAX)
        return fail(file.getSystemPath(true) + " is too large for one record");
    source.getStorage()->seek(0, GP::IStorage::eFromBegin);
    if (!writeRecordHeader(type, id, uint32_t(size)))
        return false;
    // Copies in pieces of at most kCopyChunk, so memory use does not grow with the file. A source
    // of two and a half chunks takes three rounds, the last one half full.
    for (uint64_t left = uint64_t(size); left > 0;) {
        const uint64_t chunk = std::min<uint64_t>(left, kCopyChunk);
        if (m_copyBuffer.size() < chunk)
            m_copyBuffer.resize(chunk);
        // The header already promises the full size, so a source that comes up short spoils the
        // whole container, not just this record.
        if (source.readRaw(m_copyBuffer.data(), chunk) != chunk)
            return writeFailed("reading " + file.getSystemPath(true) + " failed");
        if (m_stream.writeRaw(m_copyBuffer.data(), chunk) != chunk || !m_stream.isOk())
            return writeFailed("copying " + file.getSystemPath(true) + " into the container failed");
        left -= chunk;
    }
    source.close();
    return true;
}

bool ResourceContainer::close()
{
    bool ok = true;
    if (m_eAccess == eWriteNew || m_eAccess == eAppend) {
        // A container with a failed write never replaces the file it names.
        if (m_bWriteFailed) {
            m_stream.discard();
            // m_strError still holds the message of the write that failed.
            ok = false;
        } else {
            ok = m_stream.close() || fail("the container could not be saved");
        }
    }
    // Mapped records stay readable, because a mapping does not depend on its descriptor.
    if (m_iReadFile >= 0)
        ::close(m_iReadFile);
    m_iReadFile = -1;
    m_bWriteFailed = false;
    m_copyBuffer = {};
    // With the state reset the object can be opened again, and a second close does nothing and
    // returns true.
    m_eAccess = eClosed;
    m_bUsable = false;
    return ok;
}

} // namespace QZ::UIA
