/*
 * Reads a chunked file's header and chunks into a list that owns them, and writes such a list back
 * with sizes and padding worked out afresh. parseStream reads the header, for an RF64 file the
 * sizes chunk, and then walks from chunk to chunk by their loaded sizes. save measures the body
 * first, lets noteLargeSizes choose between the 32-bit and 64-bit forms, and then writes, so
 * bodySize and the write loop must place pad bytes alike.
 */
#include "media/src/Services/ChunkList_MEDIA.h"

#include <algorithm>

namespace QZ::MEDIA {

ChunkList::~ChunkList()
{
    clear();
}

void ChunkList::clear()
{
    for (ChunkBase* chunk : m_collChunks)
        delete chunk;
    m_collChunks.clear();
}

uint32_t ChunkList::readChunkID(GP::Stream* stream)
{
    // Bytes that a short read does not fill stay zero. The ID is assembled byte by byte, first
    // byte on top, so it does not depend on the byte order set for the size fields.
    uint8_t b[4] = {};
    stream->readRaw(b, 4);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

void ChunkList::writeChunkID(GP::Stream* stream, uint32_t id)
{
    const uint8_t b[4] = {uint8_t(id >> 24), uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id)};
    stream->writeRaw(b, 4);
}

bool ChunkList::parseHeader(GP::Stream* stream, eChunkFormats)
{
    m_nGroupID = readChunkID(stream);
    m_nFileSize = stream->readU32();
    m_nTypeID = readChunkID(stream);
    return stream->isOk();
}

namespace {

// Bytes the storage holds from its start, or -1 when it cannot tell.
int64_t storedLength(const GP::IStorage* storage)
{
    const int64_t remaining = storage->getRemaining();
    const int64_t pos = storage->getPos();
    return remaining < 0 || pos < 0 ? -1 : pos + remaining;
}

} // namespace

bool ChunkList::parseStream(GP::Stream* stream, eChunkFormats format)
{
    clear();
    stream->setByteOrder(format == eRIFF ? GP::Endian::eLittleEndian : GP::Endian::eBigEndian);
    if (!stream->getStorage() || !parseHeader(stream, format))
        return false;
    GP::IStorage* storage = stream->getStorage();
    const int64_t length = storedLength(storage);
    const DataSize64Chunk* sizes = nullptr;
    if (m_nGroupID == kRF64) {
        // The size field leaves out the first 8 bytes, so a file of 1000 bytes normally states
        // 992; 993 passes for the missing pad byte, and 994 is refused.
        sizes = parseDataSizes(stream);
        // A missing final pad byte is the one byte the size may claim beyond
        // the file.
        if (!sizes || (length >= 0 && sizes->getRiffSize() > uint64_t(length) - 7)) {
            clear();
            return false;
        }
        m_nFileSize = sizes->getRiffSize();
    }
    // A stated size of 0 holds no chunks; one past the storage's end (a file
    // cut short, or a writer that could not tell the size) ends there.
    const uint64_t end = m_nFileSize + 8;
    // The end lies 8 bytes past the stated size, for the group ID and the size field itself: a
    // size of 36 ends the walk at byte 44.
    while (storage->getStatus() == GP::IStorage::eOk && uint64_t(storage->getPos()) < end) {
        if (storage->getPos() % 2 != 0)
            stream->readU8();
        const uint32_t id = readChunkID(stream);
        if (storage->getStatus() == GP::IStorage::eError)
            break;
        // This is the position of the chunk's size field. With p at 16 and a loaded size of 16,
        // the body starts at 20 and the next chunk is sought at 36.
        const int64_t p = storage->getPos();
        ChunkBase* chunk;
        if (id == kData)
            chunk = new StreamedChunk(id);
        else if (id == kFmt)
            chunk = new WaveFormatChunk;
        else
            chunk = new UnknownChunk(id);
        chunk->load(stream);
        // An error before the four size bytes were passed means the header is incomplete, so the
        // chunk is dropped; one that fails later, inside its body, is kept.
        if (storage->getStatus() == GP::IStorage::eError && storage->getPos() < p + 4) {
            delete chunk;
            break;
        }
        // The placeholder size must be replaced before the next position is computed from it and
        // before dataFits compares it with the storage.
        if (sizes && id == kData && chunk->getLoadedSize() == ChunkBase::kSizeInDs64)
            chunk->takeStatedSize(sizes->getDataSize());
        m_collChunks.push_back(chunk);
        const uint64_t next = uint64_t(p) + 4 + chunk->getLoadedSize();
        // seek takes a signed position, so a size leading past that range ends the walk, with the
        // chunk already kept.
        if (next > uint64_t(INT64_MAX))
            break;
        storage->seek(int64_t(next), GP::IStorage::eFromBegin);
    }
    if (sizes && !dataFits(length)) {
        clear();
        return false;
    }
    return storage->isOk();
}

DataSize64Chunk* ChunkList::parseDataSizes(GP::Stream* stream)
{
    if (readChunkID(stream) != DataSize64Chunk::kDs64)
        return nullptr;
    GP::IStorage* storage = stream->getStorage();
    const int64_t p = storage->getPos();
    auto* sizes = new DataSize64Chunk(DataSize64Chunk::kDs64);
    // The list takes the chunk before it is loaded, so when it proves incomplete the caller's
    // clear deletes it. The returned pointer stays the list's property.
    m_collChunks.push_back(sizes);
    sizes->load(stream);
    if (!sizes->isComplete())
        return nullptr;
    // Behind the sizes: the table, which names no chunk this list needs.
    storage->seek(p + 4 + int64_t(sizes->getLoadedSize()), GP::IStorage::eFromBegin);
    return sizes;
}

bool ChunkList::dataFits(int64_t storedLength) const
{
    const auto* data = static_cast<const StreamedChunk*>(findChunkByID(kData));
    if (!data || storedLength < 0)
        return true;
    const int64_t start = data->getDataStart();
    // Checking start against the length first keeps the subtraction from wrapping, and comparing
    // with the difference avoids a sum that could overflow.
    return start >= 0 && start <= storedLength && data->getChunkSize() <= uint64_t(storedLength - start);
}

uint64_t ChunkList::bodySize(int64_t start) const
{
    // The pad bytes come before every chunk that would start at an odd
    // position; count them the way they will be written.
    uint64_t pos = uint64_t(start) + 12;
    // Starts at 4 for the type ID. From position 0, chunks of 16, 5 and 4 bytes give 4 + 24 + 13 +
    // 1 pad + 12 = 54; an odd last chunk gets no pad.
    uint64_t body = 4;
    for (const ChunkBase* chunk : m_collChunks) {
        if (pos % 2 != 0) {
            ++pos;
            ++body;
        }
        pos += 8 + chunk->getChunkSize();
        body += 8 + chunk->getChunkSize();
    }
    return body;
}

bool ChunkList::noteLargeSizes(uint64_t body)
{
    auto* sizes = m_collChunks.empty() ? nullptr : dynamic_cast<DataSize64Chunk*>(m_collChunks.front());
    if (!sizes)
        return false;
    if (body <= ChunkBase::kSizeInDs64) {
        sizes->clearSizes();
        return false;
    }
    const ChunkBase* data = findChunkByID(kData);
    const auto* format = static_cast<const WaveFormatChunk*>(findChunkByID(kFmt));
    const uint64_t dataSize = data ? data->getChunkSize() : 0;
    const uint32_t align = format ? format->getWaveFormatBlock().nBlockAlign : 0;
    // The third value is the length in sample frames: 6,000,000,000 data bytes at a block align of
    // 4 give 1,500,000,000. Without a format chunk, or with an align of 0, it is 0, which also
    // avoids dividing by zero.
    sizes->setSizes(body, dataSize, align != 0 ? dataSize / align : 0);
    return true;
}

void ChunkList::save(GP::Stream* stream)
{
    const int64_t start = stream->getStorage() ? stream->getStorage()->getPos() : 0;
    const uint64_t body = bodySize(start);
    // Must run before anything is written, since it settles the group ID and the contents of the
    // first chunk. The body is already measured, so that chunk has to keep its length in both
    // forms.
    const bool large = noteLargeSizes(body);
    if (m_nGroupID == kRIFF || m_nGroupID == kRF64)
        m_nGroupID = large ? kRF64 : kRIFF;
    writeChunkID(stream, m_nGroupID);
    stream->writeU32(static_cast<uint32_t>(std::min<uint64_t>(body, ChunkBase::kSizeInDs64)));
    writeChunkID(stream, m_nTypeID);
    for (ChunkBase* chunk : m_collChunks) {
        if (stream->getStorage() && stream->getStorage()->getPos() % 2 != 0)
            stream->writeU8(0);
        writeChunkID(stream, chunk->getChunkID());
        chunk->save(stream);
    }
}

ChunkBase* ChunkList::findChunkByID(uint32_t id) const
{
    for (ChunkBase* chunk : m_collChunks)
        if (chunk->getChunkID() == id)
            return chunk;
    return nullptr;
}

uint64_t ChunkList::getAllChunksSize() const
{
    // Counts an 8-byte header and the body per chunk, without pad bytes or the file header: chunks
    // of 16 and 5 bytes give 37.
    uint64_t size = 0;
    for (const ChunkBase* chunk : m_collChunks)
        size += 8 + chunk->getChunkSize();
    return size;
}

void ChunkList::insertChunk(int index, ChunkBase* chunk)
{
    if (index < 0 || index >= getNumChunks())
        m_collChunks.push_back(chunk);
    else
        m_collChunks.insert(m_collChunks.begin() + index, chunk);
}

void ChunkList::eraseChunk(int index)
{
    if (index < 0 || index >= getNumChunks())
        return;
    delete m_collChunks[size_t(index)];
    m_collChunks.erase(m_collChunks.begin() + index);
}

void ChunkList::moveChunk(int from, int to)
{
    if (from < 0 || from >= getNumChunks())
        return;
    ChunkBase* chunk = m_collChunks[size_t(from)];
    m_collChunks.erase(m_collChunks.begin() + from);
    // The target index counts in the list after the removal: moving index 0 to 2 in A, B, C, D
    // gives B, C, A, D. A negative target appends, as in insertChunk.
    insertChunk(to, chunk);
}

} // namespace QZ::MEDIA
