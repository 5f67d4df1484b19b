// A window onto part of another storage, shown as a storage of its own:
// positions count from the window's start and reads stop at its end.
// Writes go through to the underlying storage without limit.
#pragma once

#include "gp/src/Common/IStorage_GP.h"

#include <cstdint>

namespace QZ::GP {

class RangeLimitingStorage : public IStorage {
public:
    RangeLimitingStorage();
    ~RangeLimitingStorage() override;

    // The window starts at start in the underlying storage and is length
    // bytes long (0: unlimited). The underlying storage's position must lie
    // in the window; otherwise it is deleted when owned, everything is
    // cleared and false returned.
    bool init(uint64_t start, uint64_t length, IStorage* underlying, bool owns);
    void deInit();

    uint64_t read(void* buffer, uint64_t count) override;
    uint64_t write(const void* buffer, uint64_t count) override;
    // Position in the window, -1 while closed or outside it.
    int64_t getPos() const override;
    // From the end, a limited window counts the offset back from its end.
    int64_t seek(int64_t offset, eSeekMode mode) override;
    int64_t getRemaining() const override;

    // The underlying position, or the window position when it lies in the
    // window (true).
    bool getStoragePos(uint64_t& position) const;

    IStorage* getUnderlyingStorage() const { return m_pUnderlying; }
    uint64_t getStart() const { return m_start; }
    uint64_t getLength() const { return m_length; }

private:
    bool inWindow(int64_t underlyingPos) const;

    IStorage* m_pUnderlying;
    bool m_owns;
    uint64_t m_start;
    uint64_t m_length;
};

} // namespace QZ::GP
