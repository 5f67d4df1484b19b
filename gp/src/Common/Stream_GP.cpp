/*
 * Turns typed values into bytes on the storage and back. Multi-byte numbers pass through swaps(),
 * which decides whether their bytes are reversed before a write or after a read; signed and
 * floating-point values travel as unsigned bit patterns. Strings are a length followed by raw
 * bytes. The transfer methods use the storage pointer untested, so it must be set first; callers
 * can then make a run of transfers and ask isOk() once.
 */
#include "gp/src/Common/Stream_GP.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace QZ::GP {

namespace {
// Strings whose length the storage cannot vouch for are read in pieces of
// this size, so a corrupt length never allocates more than the data holds.
constexpr uint64_t kStringPiece = 65536;
} // namespace

Stream::Stream(IStorage* storage)
    : m_pStorage(storage)
    , m_eByteOrder(Endian::eLittleEndian)
{
}

Stream::~Stream() = default;

uint64_t Stream::writeU8(uint8_t value)
{
    return m_pStorage->write(&value, 1);
}

uint64_t Stream::writeS8(int8_t value)
{
    return m_pStorage->write(&value, 1);
}

uint64_t Stream::writeBoolean(bool value)
{
    const uint8_t byte = value ? 1 : 0;
    return m_pStorage->write(&byte, 1);
}

uint64_t Stream::writeU16(uint16_t value)
{
    // Without a swap the value leaves in memory order, which is little-endian on a little-endian
    // host: 0x1234 goes out as 34 12, and as 12 34 once another order is set.
    if (swaps())
        value = Endian::swap16(value);
    return m_pStorage->write(&value, 2);
}

uint64_t Stream::writeS16(int16_t value)
{
    return writeU16(static_cast<uint16_t>(value));
}

uint64_t Stream::writeU32(uint32_t value)
{
    if (swaps())
        value = Endian::swap32(value);
    return m_pStorage->write(&value, 4);
}

uint64_t Stream::writeS32(int32_t value)
{
    return writeU32(static_cast<uint32_t>(value));
}

uint64_t Stream::writeF32(float value)
{
    uint32_t bits;
    // The bits are copied, not converted, and memcpy does it without breaking the aliasing rules,
    // as a pointer cast would.
    std::memcpy(&bits, &value, 4);
    return writeU32(bits);
}

uint64_t Stream::writeF64(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    if (swaps())
        bits = Endian::swap64(bits);
    return m_pStorage->write(&bits, 8);
}

uint64_t Stream::writeRaw(const void* buffer, uint64_t count)
{
    return m_pStorage->write(buffer, count);
}

uint64_t Stream::writeString(const std::string& value)
{
    if (value.size() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
        // An earlier failure status is kept rather than overwritten.
        if (m_pStorage->isOk())
            m_pStorage->setStatus(IStorage::eError);
        return 0;
    }
    const int32_t n = static_cast<int32_t>(value.size());
    uint64_t result = writeS32(n);
    // The result is not the total: when all goes well, "abc" puts out 7 bytes and returns 3, while
    // an empty string returns the 4 of its length field.
    if (n != 0)
        result = m_pStorage->write(value.data(), static_cast<uint64_t>(n));
    return result;
}

uint64_t Stream::writeShortCString(const char* value)
{
    // Null is written like an empty string, as a single zero byte.
    const uint64_t n = value ? std::min<uint64_t>(std::strlen(value), 255) : 0;
    uint64_t result = writeU8(static_cast<uint8_t>(n));
    if (n != 0)
        result = m_pStorage->write(value, n);
    return result;
}

uint8_t Stream::readU8()
{
    uint8_t value = 0;
    if (m_pStorage->read(&value, 1) != 1)
        return 0;
    return value;
}

int8_t Stream::readS8()
{
    return static_cast<int8_t>(readU8());
}

bool Stream::readBoolean()
{
    return readU8() != 0;
}

uint16_t Stream::readOrdered16()
{
    uint16_t value = 0;
    // A partial transfer is dropped whole, so half a value never reaches the caller.
    if (m_pStorage->read(&value, 2) != 2)
        return 0;
    return swaps() ? Endian::swap16(value) : value;
}

uint32_t Stream::readOrdered32()
{
    uint32_t value = 0;
    if (m_pStorage->read(&value, 4) != 4)
        return 0;
    return swaps() ? Endian::swap32(value) : value;
}

uint16_t Stream::readU16()
{
    return readOrdered16();
}

int16_t Stream::readS16()
{
    return static_cast<int16_t>(readOrdered16());
}

uint32_t Stream::readU32()
{
    return readOrdered32();
}

int32_t Stream::readS32()
{
    return static_cast<int32_t>(readOrdered32());
}

float Stream::readF32()
{
    const uint32_t bits = readOrdered32();
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

double Stream::readF64()
{
    uint64_t bits = 0;
    if (m_pStorage->read(&bits, 8) != 8)
        bits = 0;
    if (swaps())
        bits = Endian::swap64(bits);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

uint64_t Stream::readRaw(void* buffer, uint64_t count)
{
    return m_pStorage->read(buffer, count);
}

std::string Stream::readString()
{
    const int32_t n = readS32();
    // The status comes first because a failed read also yields 0; only with a good status does 0
    // mean a string that is really empty.
    if (!m_pStorage->isOk() || n == 0)
        return std::string();
    if (n < 0) {
        m_pStorage->setStatus(IStorage::eError);
        return std::string();
    }
    const uint64_t length = static_cast<uint64_t>(n);
    const int64_t remaining = m_pStorage->getRemaining();
    if (remaining >= 0) {
        // With 10 bytes remaining, a length of 11 is refused here; the length field itself has
        // already been consumed.
        if (length > static_cast<uint64_t>(remaining)) {
            m_pStorage->setStatus(IStorage::eError);
            return std::string();
        }
        std::string result(length, '\0');
        if (m_pStorage->read(result.data(), length) != length) {
            m_pStorage->setStatus(IStorage::eError);
            return std::string();
        }
        return result;
    }
    // The storage cannot tell how much it holds: grow the string only by
    // what actually arrives.
    std::string result;
    // A length of 150000 is read as 65536, 65536 and 18928 bytes. If the data ends early, the
    // string has grown by at most one piece more than what arrived.
    while (result.size() < length) {
        const uint64_t piece = std::min(kStringPiece, length - result.size());
        const size_t at = result.size();
        result.resize(at + piece);
        if (m_pStorage->read(result.data() + at, piece) != piece) {
            m_pStorage->setStatus(IStorage::eError);
            return std::string();
        }
    }
    return result;
}

char* Stream::readShortCString()
{
    const uint8_t n = readU8();
    // The sum is made in int, so a length of 255 gives 256 and does not wrap to 0.
    char* result = new char[n + 1];
    // Zeroed beforehand because the count of the read below is not looked at: after a short
    // transfer the unwritten tail stays zero.
    std::memset(result, 0, n + 1u);
    m_pStorage->read(result, n);
    result[n] = '\0';
    return result;
}

} // namespace QZ::GP
