// A storage over a memory buffer: either an external buffer that it neither
// owns nor grows, or an owned buffer that grows by a step or a factor.
// The size is both the end of the data and the capacity of the buffer;
// writers take the length of what they wrote from getPos.
#pragma once

#include "gp/src/Common/IStorage_GP.h"

#include <concepts>
#include <cstdint>

namespace QZ::GP {

class MemoryStorage : public IStorage {
public:
    MemoryStorage();
    ~MemoryStorage() override;

    // Each init first releases what an earlier init left (deInit).
    // External buffer, not owned, never grows.
    bool init(eAccessMode mode, void* buffer, uint64_t size);
    // Owned buffer of initialSize bytes (growStep bytes when initialSize is
    // 0) that grows to multiples of growStep; a step of 0 never grows.
    bool init(eAccessMode mode, uint64_t initialSize, uint64_t growStep);
    // Owned buffer of initialSize bytes that grows by growFactor times its
    // size until a write fits (1.0 doubles it).
    bool init(eAccessMode mode, uint64_t initialSize, float growFactor);

    // Integer literals (init(mode, 0, 128)) would otherwise be ambiguous
    // between the buffer, step and factor forms.
    template <std::integral A, std::integral B>
    bool init(eAccessMode mode, A initialSize, B growStep)
    {
        return init(mode, static_cast<uint64_t>(initialSize), static_cast<uint64_t>(growStep));
    }
    template <std::integral A>
    bool init(eAccessMode mode, A initialSize, float growFactor)
    {
        return init(mode, static_cast<uint64_t>(initialSize), growFactor);
    }
    // Frees an owned buffer and returns everything to 0 (closed).
    void deInit();

    uint64_t read(void* buffer, uint64_t count) override;
    uint64_t write(const void* buffer, uint64_t count) override;
    int64_t getPos() const override;
    int64_t seek(int64_t offset, eSeekMode mode) override;
    int64_t getRemaining() const override;

    // Makes room for count more bytes after the position; returns how many
    // of them fit.
    uint64_t growFor(uint64_t count);
    // Grows so that the size reaches at least size; returns whether it does.
    bool reserve(uint64_t size);
    // Makes room for count bytes after the position and returns a pointer to
    // the byte at the position for the caller to fill; null when the room
    // could not be made. Until unlockArea the buffer never moves or grows.
    uint8_t* lockArea(uint64_t count);
    void unlockArea();

    uint8_t* getBuffer() const { return m_pBuffer; }
    uint64_t getSize() const { return m_size; }
    bool ownsBuffer() const { return m_ownsBuffer; }
    bool isAreaLocked() const { return m_areaLocked; }

private:
    void setPositionStatus();
    bool initOwned(eAccessMode mode, uint64_t size, uint64_t growStep, float growFactor);

    bool m_ownsBuffer;
    bool m_areaLocked;
    uint8_t* m_pBuffer;
    uint64_t m_size;
    uint64_t m_growStep;
    float m_growFactor;
    int64_t m_position;
};

} // namespace QZ::GP
