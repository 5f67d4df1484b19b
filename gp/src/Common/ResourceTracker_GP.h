// Hooks through which allocators report what they hold. This build records
// nothing; the hooks keep the allocators' shape for tools that would.
#pragma once

#include <cstdint>

namespace QZ::GP::DETAIL {

extern const char unknownItemName[]; // "?"

class ResourceTrackerBase {
public:
    constexpr ResourceTrackerBase() = default;
    virtual ~ResourceTrackerBase() = default;

    bool init(const char* /*name*/) { return true; }
    void deInit() {}
    const char* getItemName() const { return m_pItemName; }

protected:
    const char* m_pItemName = unknownItemName;
};

class TUResourceTracker : public ResourceTrackerBase {
public:
    bool init(int32_t /*count*/, const char* name) { return ResourceTrackerBase::init(name); }
    void deInit() {}
};

class TrackedResourceHandle {
public:
    static uintptr_t getNullHandle() { return 0; }
};

} // namespace QZ::GP::DETAIL
