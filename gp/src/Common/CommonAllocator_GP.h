// The library's common allocator; it keeps no state in this system.
#pragma once

namespace QZ::GP {

class CommonAllocator {
public:
    static bool init() { return true; }
    static void deInit() {}
};

} // namespace QZ::GP
