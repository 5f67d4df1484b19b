// A read-only storage over one resource of a bundle's resource map, looked
// up by four-character type and number. The resource's bytes are detached
// from the map and kept until deInit.
#pragma once

#include "gp/src/Common/IStorage_GP.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace QZ::GP {

class MemoryStorage;

class ResourceStorage : public IStorage {
public:
    ResourceStorage();
    ~ResourceStorage() override;

    // Loads resource id (taken as a signed 16-bit number) of the type named
    // by the first four characters of type, from the bundle's resource map
    // or, for a null bundle, from the current chain. False when not found.
    bool init(void* bundle, unsigned int id, const char* type);
    void deInit();

    uint64_t read(void* buffer, uint64_t count) override;
    uint64_t write(const void* buffer, uint64_t count) override;
    int64_t getPos() const override;
    int64_t seek(int64_t offset, eSeekMode mode) override;
    int64_t getRemaining() const override;

    // The resource's bytes and their count (null and 0 while closed).
    uint8_t* getMemoryBuffer() const;
    uint64_t getMemoryBufferSize() const;

private:
    std::unique_ptr<MemoryStorage> m_pMemory;
    std::vector<uint8_t> m_resource;
};

} // namespace QZ::GP
