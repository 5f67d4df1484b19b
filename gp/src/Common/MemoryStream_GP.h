// A typed stream together with its own memory storage: the usual local
// object for reading or writing a block in memory.
#pragma once

#include "gp/src/Common/MemoryStorage_GP.h"
#include "gp/src/Common/Stream_GP.h"

#include <concepts>

namespace QZ::GP {

class MemoryStream : public Stream {
public:
    MemoryStream();
    ~MemoryStream() override;

    // The three forms of MemoryStorage::init.
    bool init(IStorage::eAccessMode mode, void* buffer, uint64_t size);
    bool init(IStorage::eAccessMode mode, uint64_t initialSize, uint64_t growStep);
    bool init(IStorage::eAccessMode mode, uint64_t initialSize, float growFactor);

    // Integer literals (init(mode, 0, 128)) would otherwise be ambiguous
    // between the buffer, step and factor forms.
    template <std::integral A, std::integral B>
    bool init(IStorage::eAccessMode mode, A initialSize, B growStep)
    {
        return init(mode, static_cast<uint64_t>(initialSize), static_cast<uint64_t>(growStep));
    }
    template <std::integral A>
    bool init(IStorage::eAccessMode mode, A initialSize, float growFactor)
    {
        return init(mode, static_cast<uint64_t>(initialSize), growFactor);
    }
    void deInit();

    MemoryStorage& getMemoryStorage() { return m_storage; }
    const MemoryStorage& getMemoryStorage() const { return m_storage; }
    // The buffer and the position (the length of what was written).
    uint8_t* getBuffer() const { return m_storage.getBuffer(); }
    int64_t getPos() const { return m_storage.getPos(); }

private:
    MemoryStorage m_storage;
};

} // namespace QZ::GP
