// The chunk structure of a RIFF-style file: group ID ("RIFF"), size, type ID
// ("WAVE") and the chunks in file order. Parses it from a stream, lets its
// owner find, insert, remove and move chunks, and writes it back. A file
// past the 32-bit sizes is RF64: group ID "RF64", size fields 0xFFFFFFFF,
// and the real sizes in the "ds64" chunk that comes first.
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
    static constexpr uint32_t kRF64 = 0x52463634;
    static constexpr uint32_t kWAVE = 0x57415645;
    static constexpr uint32_t kData = 0x64617461;
    static constexpr uint32_t kFmt = 0x666D7420;

    ChunkList() = default;
    ChunkList(const ChunkList&) = delete;
    ChunkList& operator=(const ChunkList&) = delete;
    virtual ~ChunkList();

    // Reads the header and every chunk up to the stated size or the end of
    // the storage; true when the storage is still good afterwards. A chunk
    // whose header is cut short is dropped. An RF64 file without a whole
    // "ds64" chunk first, or whose RIFF or data size reaches past the end of
    // the storage, yields no chunks and false.
    bool parseStream(GP::Stream* stream, eChunkFormats format);
    // The header only (group ID, size, type ID).
    bool parseHeader(GP::Stream* stream, eChunkFormats format);
    // Header (size counting every chunk, header and pad byte) and chunks at
    // the stream's position. A list whose first chunk is a DataSize64Chunk
    // is written as RF64 when its size does not fit 32 bits (that chunk
    // becomes "ds64" with the sizes) and as RIFF with a "JUNK" chunk when it
    // does.
    void save(GP::Stream* stream);

    static uint32_t readChunkID(GP::Stream* stream);
    static void writeChunkID(GP::Stream* stream, uint32_t id);

    uint32_t getFileGroupID() const { return m_nGroupID; }
    void setFileGroupID(uint32_t id) { m_nGroupID = id; }
    uint32_t getFileTypeID() const { return m_nTypeID; }
    void setFileTypeID(uint32_t id) { m_nTypeID = id; }
    // The RIFF size as parsed: the size field, or an RF64 file's 64-bit size.
    uint64_t getStoredFileSize() const { return m_nFileSize; }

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
    DataSize64Chunk* parseDataSizes(GP::Stream* stream);
    bool dataFits(int64_t storedLength) const;
    uint64_t bodySize(int64_t start) const;
    bool noteLargeSizes(uint64_t body);
    uint32_t m_nGroupID = 0;
    uint32_t m_nTypeID = 0;
    uint64_t m_nFileSize = 0;
    std::vector<ChunkBase*> m_collChunks;
};

} // namespace QZ::MEDIA
