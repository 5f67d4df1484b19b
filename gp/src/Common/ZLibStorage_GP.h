// Deflates what is written and inflates what is read, over another storage
// that holds one zlib stream (zlib wrapper, level 9) starting at its
// position at init. Seeking backwards restarts decompression.
#pragma once

#include "gp/src/Common/EmulatedSeekingStorage_GP.h"

#include <cstdint>

namespace QZ::GP {

// One zlib stream record with its buffer (input for inflating, output for
// deflating).
struct ZLibStreamData;

class ZLibStorage : public EmulatedSeekingStorage {
public:
    // Size of each stream's buffer.
    static constexpr uint32_t kBufferSize = 32768;

    ZLibStorage();
    ~ZLibStorage() override;

    // Creates the inflate stream (the deflate stream follows with the first
    // write); false when zlib refuses it.
    bool init(IStorage* underlying);
    // Finishes written data, ends both streams, forgets the storage.
    void deInit();

    // write(nullptr, 0) finishes the compressed stream; nothing can be
    // written after that.
    uint64_t write(const void* data, uint64_t count) override;
    // A stream that ends (or breaks off) before count bytes delivers what it
    // produced and sets status 3; ending exactly at count sets status 2.
    uint64_t read(void* buffer, uint64_t count) override;
    int64_t getPos() const override;
    int64_t seek(int64_t offset, eSeekMode mode) override;
    bool rewind() override;

    // Finishes the compressed stream when data is pending; false when that
    // failed or the storage was already in error.
    bool finish();

    static bool initZStream(ZLibStreamData*& stream, bool forDeflate);
    static void disposeZStream(ZLibStreamData* stream, bool forDeflate);
    static void resetZStream(ZLibStreamData* stream, bool forDeflate);

private:
    ZLibStreamData* m_pInflate;
    ZLibStreamData* m_pDeflate;
    IStorage* m_pUnderlying;
    int64_t m_position;
    int64_t m_start;
    bool m_pending;
    bool m_deflateFinished;
    bool m_inflateEnded;
};

} // namespace QZ::GP
