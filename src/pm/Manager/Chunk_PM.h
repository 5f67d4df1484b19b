// The product's data inside a preset: an opaque block of bytes that the
// preset manager moves between the product and the bank files without
// looking inside.
#pragma once

#include <cstdint>

namespace QZ::GP {
class MemoryStream;
class Stream;
} // namespace QZ::GP

namespace QZ::PM::MGR {

class Chunk {
public:
    Chunk() = default;
    virtual ~Chunk();
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;

    // The buffer (null when empty) and its size in bytes.
    uint8_t*& getRawChunk() { return m_pBuffer; }
    const uint8_t* getBytes() const { return m_pBuffer; }
    int32_t getSize() const { return m_iSize; }

    // The chunk record: S32 1, S32 size, the bytes.
    void save(QZ::GP::Stream& stream) const;
    // Reads a chunk record. A size that is negative or larger than what the
    // stream still holds is refused before anything is allocated: the
    // stream is marked bad, the chunk keeps its bytes and the result is false.
    bool load(QZ::GP::Stream& stream);
    // The chunk becomes a copy of the whole content of the stream's storage
    // (of a growing memory stream: what was written before its position).
    void setStream(QZ::GP::Stream& stream);
    // Lends the bytes to the memory stream (read and write, no copy); the
    // chunk must outlive that use. An empty chunk leaves the stream alone.
    void getStream(QZ::GP::MemoryStream& stream);
    // A deep copy of other's bytes; nothing happens for the chunk itself.
    void copyFrom(const Chunk& other);
    // Exchanges the bytes of the two chunks without copying them.
    void swap(Chunk& other);

private:
    // Frees and reallocates only when the size changes.
    void resize(int32_t size);

    uint8_t* m_pBuffer = nullptr;
    int32_t m_iSize = 0;
};

} // namespace QZ::PM::MGR
