#include "src/database/ChunkBlock_DB.h"

#include <limits>
#include <utility>

namespace QZ::VANE::DB {

using QZ::GP::IStorage;

namespace {

// Positions are 64-bit in the program, but the header stores them as S32.
bool fitsS32(int64_t value)
{
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

} // namespace

// ---------------------------------------------------------------- ChunkBlock

bool ChunkBlock::storageOk() const
{
    const IStorage* s = storage();
    return s != nullptr && s->isOk();
}

int64_t ChunkBlock::storagePos() const
{
    const IStorage* s = storage();
    return s ? s->getPos() : -1;
}

void ChunkBlock::markFailed() const
{
    if (IStorage* s = storage())
        s->setStatus(IStorage::eError);
}

// ----------------------------------------------------------- ChunkBlockWrite

ChunkBlockWrite::ChunkBlockWrite(QZ::GP::Stream* stream, int32_t version) : ChunkBlock(stream)
{
    m_iItemVersion = version;
    if (!storageOk())
        throw ChunkBlockError();
    m_iItemCount = 0;
    m_pStream->writeU32(kMagic);
    m_pStream->writeS32(kBlockFormat);
    m_pStream->writeS32(version);
    m_pStream->writeS32(0); // item count, patched on closing
    m_pStream->writeS32(0); // end position, patched on closing
    m_iStartPos = storagePos();
    if (!storageOk() || m_iStartPos < kHeaderSize)
        throw ChunkBlockError();
    m_bOpen = true;
}

ChunkBlockWrite::~ChunkBlockWrite()
{
    if (m_bOpen)
        close(); // a failure stays in the storage's status
}

void ChunkBlockWrite::endBlockWrite()
{
    if (m_bOpen && !close())
        throw ChunkBlockError();
}

bool ChunkBlockWrite::close()
{
    m_bOpen = false;
    if (!storageOk()) {
        markFailed();
        return false;
    }
    m_iEndPos = storagePos();
    if (m_iEndPos < m_iStartPos || !fitsS32(m_iEndPos)) {
        markFailed();
        return false;
    }
    IStorage* s = storage();
    s->seek(m_iStartPos - 8, IStorage::eFromBegin);
    m_pStream->writeS32(m_iItemCount);
    m_pStream->writeS32(static_cast<int32_t>(m_iEndPos));
    // Tested before seeking back: an absolute seek clears a storage's error,
    // and a header that was not patched must not pass for a closed block.
    const bool patched = storageOk();
    s->seek(m_iEndPos, IStorage::eFromBegin);
    if (!patched) {
        markFailed();
        return false;
    }
    if (!storageOk()) {
        markFailed();
        return false;
    }
    return true;
}

template <typename Write>
ChunkBlockWrite& ChunkBlockWrite::writeCounted(Write write)
{
    ++m_iItemCount;
    write(*m_pStream);
    if (m_iItemCount < 0 || !storageOk())
        throw ChunkBlockError();
    return *this;
}

ChunkBlockWrite& ChunkBlockWrite::operator<<(uint8_t value)
{
    return writeCounted([value](QZ::GP::Stream& s) { s.writeU8(value); });
}

ChunkBlockWrite& ChunkBlockWrite::operator<<(int32_t value)
{
    return writeCounted([value](QZ::GP::Stream& s) { s.writeS32(value); });
}

ChunkBlockWrite& ChunkBlockWrite::operator<<(uint32_t value)
{
    return writeCounted([value](QZ::GP::Stream& s) { s.writeU32(value); });
}

ChunkBlockWrite& ChunkBlockWrite::operator<<(float value)
{
    return writeCounted([value](QZ::GP::Stream& s) { s.writeF32(value); });
}

ChunkBlockWrite& ChunkBlockWrite::operator<<(const std::string& value)
{
    return writeCounted([&value](QZ::GP::Stream& s) { s.writeString(value); });
}

ChunkBlockWrite& ChunkBlockWrite::operator<<(const char* value)
{
    return writeCounted([value](QZ::GP::Stream& s) { s.writeShortCString(value); });
}

// ------------------------------------------------------------ ChunkBlockRead

ChunkBlockRead::ChunkBlockRead(QZ::GP::Stream* stream) : ChunkBlock(stream)
{
    if (!storageOk())
        throw ChunkBlockError();
    const uint32_t first = m_pStream->readU32();
    if (first == kMagic || first == kMagicLegacy) {
        m_pStream->readS32(); // block format: not examined
        m_iItemVersion = m_pStream->readS32();
        m_iItemCount = m_pStream->readS32();
    } else {
        // Legacy layout: the first word is the item count.
        m_iItemVersion = 0;
        m_iItemCount = static_cast<int32_t>(first);
    }
    m_iEndPos = m_pStream->readS32();
    m_iStartPos = storagePos();
    checkReadState();
    m_bOpen = true;
}

ChunkBlockRead::~ChunkBlockRead()
{
    if (m_bOpen)
        close(); // a failure stays in the storage's status
}

void ChunkBlockRead::endBlockRead()
{
    if (m_bOpen && !close())
        throw ChunkBlockError();
}

bool ChunkBlockRead::close()
{
    m_bOpen = false;
    // An error already in the storage must not be cleared by the seek (an
    // absolute seek resets the status of memory and file storages).
    if (!stateOk()) {
        markFailed();
        return false;
    }
    storage()->seek(m_iEndPos, IStorage::eFromBegin);
    if (!stateOk()) {
        markFailed();
        return false;
    }
    return true;
}

bool ChunkBlockRead::stateOk() const
{
    return m_iItemCount >= 0 && m_iStartPos >= 0 && m_iEndPos >= 0 && m_iEndPos >= m_iStartPos && storageOk();
}

void ChunkBlockRead::checkReadState() const
{
    if (!stateOk())
        throw ChunkBlockError();
}

template <typename T, typename Read>
bool ChunkBlockRead::readCounted(T& value, Read read)
{
    if (m_iItemCount == 0)
        return false;
    // Nothing of the block is left when the position has reached its end;
    // reading on would take bytes of whatever follows the block.
    if (storagePos() >= m_iEndPos)
        return false;
    --m_iItemCount;
    T v = read(*m_pStream);
    checkReadState();
    // A value that ran past the block's end means count and end disagree.
    if (storagePos() > m_iEndPos)
        throw ChunkBlockError();
    value = std::move(v);
    return true;
}

bool ChunkBlockRead::operator>>(uint8_t& value)
{
    return readCounted(value, [](QZ::GP::Stream& s) { return s.readU8(); });
}

bool ChunkBlockRead::operator>>(int32_t& value)
{
    return readCounted(value, [](QZ::GP::Stream& s) { return s.readS32(); });
}

bool ChunkBlockRead::operator>>(uint32_t& value)
{
    return readCounted(value, [](QZ::GP::Stream& s) { return s.readU32(); });
}

bool ChunkBlockRead::operator>>(float& value)
{
    return readCounted(value, [](QZ::GP::Stream& s) { return s.readF32(); });
}

bool ChunkBlockRead::operator>>(std::string& value)
{
    return readCounted(value, [](QZ::GP::Stream& s) { return s.readString(); });
}

bool ChunkBlockRead::readShortCString(std::string& value)
{
    return readCounted(value, [](QZ::GP::Stream& s) {
        char* raw = s.readShortCString();
        std::string v(raw ? raw : "");
        delete[] raw;
        return v;
    });
}

} // namespace QZ::VANE::DB
