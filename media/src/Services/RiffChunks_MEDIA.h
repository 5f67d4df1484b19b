// The chunks of a RIFF-style file (ID, 32-bit size field, data). The chunk
// kinds differ only in where they keep their data: in memory, in the stream
// they were parsed from or written to, or in a temporary file. Offsets of
// read and write count from the chunk's first data byte. Sizes are 64-bit:
// a chunk streamed in place may grow past 4 GiB, whose size an RF64 file
// keeps in its "ds64" chunk (the size field then reads 0xFFFFFFFF).
#pragma once

#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Files/FileStream_GP.h"

#include <cstdint>

namespace QZ::MEDIA {

class ChunkBase {
public:
    explicit ChunkBase(uint32_t id) : m_nID(id) {}
    ChunkBase(const ChunkBase&) = delete;
    ChunkBase& operator=(const ChunkBase&) = delete;
    virtual ~ChunkBase();

    virtual ChunkBase* createCopy() const = 0;
    // Entered just after the chunk's ID was read: reads the size field.
    virtual void load(GP::Stream* stream);
    // Entered just after the chunk's ID was written: writes the size field,
    // 0xFFFFFFFF for a size beyond 32 bits.
    virtual void save(GP::Stream* stream);
    virtual unsigned read(void* target, uint64_t offset, unsigned length) = 0;
    virtual unsigned write(const void* source, uint64_t offset, unsigned length) = 0;
    virtual uint64_t getChunkSize() const { return m_nSize; }
    virtual void setChunkSize(uint64_t size) { m_nSize = size; }

    uint32_t getChunkID() const { return m_nID; }
    // The size as the file stated it (the parser skips this many data bytes;
    // a refused chunk states 0).
    uint64_t getLoadedSize() const { return m_nLoadedSize; }
    // The size an RF64 file states in its "ds64" chunk for a chunk whose
    // size field reads 0xFFFFFFFF.
    void takeStatedSize(uint64_t size)
    {
        m_nSize = size;
        m_nLoadedSize = size;
    }
    static constexpr uint32_t kSizeInDs64 = 0xFFFFFFFFu;
    static unsigned getHeaderSize() { return 8; }
    // Moves count bytes between the streams' current positions in pieces of
    // at most 1024 bytes; stops when the source yields no more. Returns the
    // bytes moved.
    static uint64_t copy(GP::Stream* target, GP::Stream* source, uint64_t count);

protected:
    uint32_t m_nID;
    uint64_t m_nSize = 0;
    uint64_t m_nLoadedSize = 0;
};

// Data in its own growing memory buffer.
class MemoryCachedChunk : public ChunkBase {
public:
    explicit MemoryCachedChunk(uint32_t id);
    ~MemoryCachedChunk() override;
    ChunkBase* createCopy() const override;
    // A size that is negative as a signed number, or that exceeds what the
    // storage still holds by more than 32 bytes, becomes 0 and nothing is
    // read.
    void load(GP::Stream* stream) override;
    void save(GP::Stream* stream) override;
    unsigned read(void* target, uint64_t offset, unsigned length) override;
    unsigned write(const void* source, uint64_t offset, unsigned length) override;

private:
    uint8_t* room(uint64_t size);
    GP::MemoryStream m_data;
};

// A chunk of another ID, kept in memory.
class UnknownChunk : public MemoryCachedChunk {
public:
    using MemoryCachedChunk::MemoryCachedChunk;
};

// Data left in a stream (not owned) from its data start on. Reads stop at
// the chunk's size.
class StreamedChunk : public ChunkBase {
public:
    explicit StreamedChunk(uint32_t id) : ChunkBase(id) {}
    ChunkBase* createCopy() const override;
    void load(GP::Stream* stream) override;
    // Into its own stream only the size field (the data is in place);
    // into another stream also the data.
    void save(GP::Stream* stream) override;
    unsigned read(void* target, uint64_t offset, unsigned length) override;
    // A write beyond the size first fills the gap with zero bytes, so the
    // data never holds bytes nobody wrote.
    unsigned write(const void* source, uint64_t offset, unsigned length) override;

    // Attaches the stream; its current position becomes the data start (-1
    // without storage).
    void setStream(GP::Stream* stream);
    GP::Stream* getStream() const { return m_pStream; }
    int64_t getDataStart() const { return m_nDataStart; }

private:
    bool seekTo(uint64_t offset);
    GP::Stream* m_pStream = nullptr;
    int64_t m_nDataStart = -1;
};

// Data in a temporary file of its own, opened by setTmpFileName.
class CachedStreamedChunk : public ChunkBase {
public:
    explicit CachedStreamedChunk(uint32_t id) : ChunkBase(id) {}
    bool setTmpFileName(const GP::FileName& name);
    // The copy keeps its data in memory: it has no temporary file of its own.
    ChunkBase* createCopy() const override;
    void load(GP::Stream* stream) override;
    void save(GP::Stream* stream) override;
    unsigned read(void* target, uint64_t offset, unsigned length) override;
    unsigned write(const void* source, uint64_t offset, unsigned length) override;

private:
    GP::FileStream m_file;
};

// The 16 bytes of a "fmt " chunk.
struct WaveFormatBlock {
    uint16_t wFormatTag = 1;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
};

class WaveFormatChunk : public ChunkBase {
public:
    static constexpr uint16_t kTagPCM = 1;
    static constexpr uint16_t kTagFloat = 3;
    static constexpr uint16_t kTagExtensible = 0xFFFE;

    WaveFormatChunk();
    ChunkBase* createCopy() const override;
    // Reads the block; of a longer chunk of the extensible form also the
    // sub-format. A chunk shorter than the block describes nothing (zero
    // channels). Afterwards the chunk's size is 16, its loaded size the
    // file's.
    void load(GP::Stream* stream) override;
    // Size 16 and the block, its byte rate recomputed; an extensible format
    // is written under the tag of its sub-format.
    void save(GP::Stream* stream) override;
    unsigned read(void*, uint64_t, unsigned) override { return 0; }
    unsigned write(const void*, uint64_t, unsigned) override { return 0; }

    WaveFormatBlock& getWaveFormatBlock() { return m_block; }
    const WaveFormatBlock& getWaveFormatBlock() const { return m_block; }
    // The encoding: the tag, or for the extensible form the sub-format's tag
    // (0 when the sub-format is not a standard one).
    uint16_t getEncoding() const;

    // Container width of one sample in bytes: 1, 2, 3 (20 and 24 bits), 4.
    static uint32_t bytesPerSample(uint32_t bitsPerSample) { return (bitsPerSample + 7) / 8; }

private:
    WaveFormatBlock m_block;
    uint16_t m_nSubFormat = 0;
};

// The 28 bytes at the head of a WAVE file that make room for the 64-bit
// sizes of an RF64 file. While the file fits the 32-bit sizes it is a
// "JUNK" chunk of zero bytes, which every reader skips; once it does not,
// the same bytes become the "ds64" chunk: RIFF size, data size and frame
// count (64-bit each) and a table of further sizes, which is left empty.
class DataSize64Chunk : public ChunkBase {
public:
    static constexpr uint32_t kJunk = 0x4A554E4B;
    static constexpr uint32_t kDs64 = 0x64733634;
    static constexpr uint32_t kBodySize = 28;

    explicit DataSize64Chunk(uint32_t id = kJunk);
    ChunkBase* createCopy() const override;
    // Reads the sizes of a "ds64" chunk; one shorter than the sizes reads
    // none of them (isComplete tells).
    void load(GP::Stream* stream) override;
    // Size 28, then zeros ("JUNK") or the sizes and an empty table ("ds64").
    void save(GP::Stream* stream) override;
    unsigned read(void*, uint64_t, unsigned) override { return 0; }
    unsigned write(const void*, uint64_t, unsigned) override { return 0; }

    // Makes it the "ds64" chunk with these sizes.
    void setSizes(uint64_t riffSize, uint64_t dataSize, uint64_t frames);
    // Makes it the "JUNK" placeholder again.
    void clearSizes();
    bool isComplete() const { return m_bComplete; }
    uint64_t getRiffSize() const { return m_nRiffSize; }
    uint64_t getDataSize() const { return m_nDataSize; }
    uint64_t getFrameCount() const { return m_nFrames; }

private:
    uint64_t m_nRiffSize = 0;
    uint64_t m_nDataSize = 0;
    uint64_t m_nFrames = 0;
    bool m_bComplete = true;
};

} // namespace QZ::MEDIA
