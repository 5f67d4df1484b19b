// The chunk structure of a RIFF-style file: group ID ("RIFF"), size, type ID
// ("WAVE") and the chunks in file order. Parses it from a stream, lets its
// owner find, insert, remove and move chunks, and writes it back.
#pragma once

#include "media/src/Services/RiffChunks_MEDIA.h"

#include <cstdint>
#include <vector>

namespace QZ::MEDIA {

class ChunkList {
public:
    // 0: RIFF (little-endian sizes); every other value big-endian.
    enum eChunkFormats : int32_t { eRIFF = 0, eBigEndianChunks = 1 };

    static constexpr uint32_t kRIFF = 0x52494646;
    static constexpr uint32_t kWAVE = 0x57415645;
    static constexpr uint32_t kData = 0x64617461;
    static constexpr uint32_t kFmt = 0x666D7420;

    ChunkList() = default;
    ChunkList(const ChunkList&) = delete;
    ChunkList& operator=(const ChunkList&) = delete;
    virtual ~ChunkList();

    // Reads the header and every chunk up to the stated size or the end of
    // the storage; true when the storage is still good afterwards. A chunk
    // whose header is cut short is dropped.
    bool parseStream(GP::Stream* stream, eChunkFormats format);
    // The header only (group ID, size, type ID).
    bool parseHeader(GP::Stream* stream, eChunkFormats format);
    // Header (size counting every chunk, header and pad byte) and chunks at
    // the stream's position.
    void save(GP::Stream* stream);

    static uint32_t readChunkID(GP::Stream* stream);
    static void writeChunkID(GP::Stream* stream, uint32_t id);

    uint32_t getFileGroupID() const { return m_nGroupID; }
    void setFileGroupID(uint32_t id) { m_nGroupID = id; }
    uint32_t getFileTypeID() const { return m_nTypeID; }
    void setFileTypeID(uint32_t id) { m_nTypeID = id; }
    uint32_t getStoredFileSize() const { return m_nFileSize; }

    int getNumChunks() const { return static_cast<int>(m_collChunks.size()); }
    ChunkBase* getChunk(int index) const { return m_collChunks[size_t(index)]; }
    ChunkBase* findChunkByID(uint32_t id) const;
    uint64_t getAllChunksSize() const;

    // Takes ownership; an index at or beyond the count appends.
    void insertChunk(int index, ChunkBase* chunk);
    void eraseChunk(int index);
    void moveChunk(int from, int to);

private:
    void clear();
    uint32_t m_nGroupID = 0;
    uint32_t m_nTypeID = 0;
    uint32_t m_nFileSize = 0;
    std::vector<ChunkBase*> m_collChunks;
};

} // namespace QZ::MEDIA
