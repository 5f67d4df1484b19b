// Chunk blocks: the versioned, skippable envelope around every saved object.
//
// A block starts with a header that carries the writer's item version, the
// number of counted values and the absolute storage position where the block
// ends. A reader reads what it understands and, on closing, jumps to the end,
// so newer writers can append data that older readers skip, and newer readers
// keep their defaults for values an older writer never wrote.
//
// Header (every field S32 in the stream's byte order):
//   magic 0xCB566362 ("KVcb"), block format 2, item version, item count,
//   end position; the contents follow. Readers also accept 0x4B566362 as the
//   magic, and the legacy layout "item count, end position" (item version 0).
//
// Closing: the scoped objects close in their destructors without ever
// throwing. A close that fails there leaves the storage in error, so the next
// checked operation on the stream (an outer block's close, the next block)
// reports it; call endBlockWrite()/endBlockRead() for a checked close that
// throws ChunkBlockError at once. The first failure is the one reported.
#pragma once

#include "gp/src/Common/Stream_GP.h"

#include <cstdint>
#include <string>

namespace QZ::VANE::DB {

// Thrown by every chunk block operation whose state test fails. Carries no data.
class ChunkBlockError {};

class ChunkBlock {
public:
    static constexpr uint32_t kMagic = 0xCB566362u;       // "KVcb" with the top bit set
    static constexpr uint32_t kMagicLegacy = 0x4B566362u; // the same four characters without it
    static constexpr int32_t kBlockFormat = 2;
    static constexpr int64_t kHeaderSize = 20;             // five S32 words
    static constexpr int64_t kLegacyHeaderSize = 8;        // item count and end position

    bool isEmpty() const { return m_iStartPos == m_iEndPos; }

    QZ::GP::Stream* getStream() const { return m_pStream; }
    int32_t getItemCount() const { return m_iItemCount; }
    int64_t getStartPos() const { return m_iStartPos; }
    int64_t getEndPos() const { return m_iEndPos; }
    int32_t getItemVersion() const { return m_iItemVersion; }

protected:
    explicit ChunkBlock(QZ::GP::Stream* stream) : m_pStream(stream) {}
    ChunkBlock(const ChunkBlock&) = delete;
    ChunkBlock& operator=(const ChunkBlock&) = delete;

    QZ::GP::IStorage* storage() const { return m_pStream ? m_pStream->getStorage() : nullptr; }
    // The storage exists and its status is ok or end reached.
    bool storageOk() const;
    // Storage position, -1 without a storage.
    int64_t storagePos() const;
    // Puts the storage in error so that the next checked operation fails.
    void markFailed() const;

    QZ::GP::Stream* m_pStream;
    int32_t m_iItemCount = 0;   // values written, or still to be read, through the counted operations
    int64_t m_iStartPos = 0;    // position of the first content byte
    int64_t m_iEndPos = 0;      // position of the first byte behind the block
    int32_t m_iItemVersion = 0; // the writer's version of the contents; 0 in the legacy layout
};

class ChunkBlockWrite : public ChunkBlock {
public:
    // Opens a block at the stream's current position. Throws ChunkBlockError
    // when the storage is not usable.
    ChunkBlockWrite(QZ::GP::Stream* stream, int32_t version);
    // Closes the block when it is still open; never throws.
    ~ChunkBlockWrite();

    // Checked close: patches count and end position into the header and
    // leaves the stream behind the block. Throws ChunkBlockError on failure.
    // A second call does nothing.
    void endBlockWrite();

    ChunkBlockWrite& operator<<(uint8_t value);
    ChunkBlockWrite& operator<<(int32_t value);
    ChunkBlockWrite& operator<<(uint32_t value);
    ChunkBlockWrite& operator<<(float value);
    ChunkBlockWrite& operator<<(const std::string& value);
    // A short C string: one length byte and at most 255 bytes.
    ChunkBlockWrite& operator<<(const char* value);

private:
    // Returns false (leaving the storage in error) when the close failed.
    bool close();
    // Counts one value, writes it, and tests the count and the storage.
    template <typename Write>
    ChunkBlockWrite& writeCounted(Write write);

    bool m_bOpen = false;
};

class ChunkBlockRead : public ChunkBlock {
public:
    // Reads and checks the header at the stream's current position. Throws
    // ChunkBlockError when the header is inconsistent or the storage fails.
    explicit ChunkBlockRead(QZ::GP::Stream* stream);
    // Skips to the block's end when still open; never throws.
    virtual ~ChunkBlockRead();

    // Checked close: positions the stream at the block's end and applies the
    // state test. Throws ChunkBlockError on failure. A second call does nothing.
    void endBlockRead();

    // The state test; throws ChunkBlockError when it fails. Loaders call it
    // after reading contents straight from the stream.
    void checkReadState() const;

    // Reads the next counted value. Returns false and leaves the value alone
    // when no counted value is left; throws ChunkBlockError when the read fails
    // or runs past the block's end.
    bool operator>>(uint8_t& value);
    bool operator>>(int32_t& value);
    bool operator>>(uint32_t& value);
    bool operator>>(float& value);
    bool operator>>(std::string& value);
    // Reads a counted short C string (written from a const char*).
    bool readShortCString(std::string& value);

private:
    bool stateOk() const;
    // Takes one counted value off the count and reads it; false when none is
    // left. After the read: the state test, and the value must not have run
    // past the block's end.
    template <typename T, typename Read>
    bool readCounted(T& value, Read read);
    bool close();

    bool m_bOpen = false;
};

} // namespace QZ::VANE::DB
