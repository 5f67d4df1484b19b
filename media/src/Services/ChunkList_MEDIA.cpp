#include "media/src/Services/ChunkList_MEDIA.h"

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

bool ChunkList::parseStream(GP::Stream* stream, eChunkFormats format)
{
    clear();
    stream->setByteOrder(format == eRIFF ? GP::Endian::eLittleEndian : GP::Endian::eBigEndian);
    if (!stream->getStorage() || !parseHeader(stream, format))
        return false;
    GP::IStorage* storage = stream->getStorage();
    // Compared as signed 32-bit numbers: a stated size of 0, or one of
    // 0x7FFFFFF8 and above, holds no chunks.
    const int32_t end = static_cast<int32_t>(m_nFileSize + 8);
    while (storage->getStatus() == GP::IStorage::eOk && static_cast<int32_t>(storage->getPos()) < end) {
        if (storage->getPos() % 2 != 0)
            stream->readU8();
        const uint32_t id = readChunkID(stream);
        if (storage->getStatus() == GP::IStorage::eError)
            break;
        const int64_t p = storage->getPos();
        ChunkBase* chunk;
        if (id == kData)
            chunk = new StreamedChunk(id);
        else if (id == kFmt)
            chunk = new WaveFormatChunk;
        else
            chunk = new UnknownChunk(id);
        chunk->load(stream);
        if (storage->getStatus() == GP::IStorage::eError && storage->getPos() < p + 4) {
            delete chunk;
            break;
        }
        m_collChunks.push_back(chunk);
        storage->seek(p + 4 + int64_t(chunk->getLoadedSize()), GP::IStorage::eFromBegin);
    }
    return storage->isOk();
}

void ChunkList::save(GP::Stream* stream)
{
    // The pad bytes come before every chunk that would start at an odd
    // position; count them the way they will be written.
    const int64_t start = stream->getStorage() ? stream->getStorage()->getPos() : 0;
    int64_t pos = start + 12;
    uint64_t body = 4;
    for (const ChunkBase* chunk : m_collChunks) {
        if (pos % 2 != 0) {
            ++pos;
            ++body;
        }
        pos += 8 + chunk->getChunkSize();
        body += 8 + chunk->getChunkSize();
    }
    writeChunkID(stream, m_nGroupID);
    stream->writeU32(static_cast<uint32_t>(body));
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
    insertChunk(to, chunk);
}

} // namespace QZ::MEDIA
