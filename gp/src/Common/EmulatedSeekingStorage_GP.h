// Base of storages that can only move forward (decompressors): seeking is
// emulated by rewinding to the beginning and reading forward.
#pragma once

#include "gp/src/Common/IStorage_GP.h"

namespace QZ::GP {

class EmulatedSeekingStorage : public IStorage {
public:
    ~EmulatedSeekingStorage() override;

    // A target behind the position rewinds and skips from the start; one
    // ahead skips forward. A seek from the end is impossible (status 3).
    int64_t seek(int64_t offset, eSeekMode mode) override;

    // Returns to the beginning of the data; false when that failed.
    virtual bool rewind() = 0;

protected:
    // Reads and discards count bytes in pieces; a short piece sets status 3.
    bool skip(uint64_t count);
};

} // namespace QZ::GP
