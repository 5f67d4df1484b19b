// Start and end of the base library, the first library started and the last
// one ended. Other libraries call checkVersionAndFlavour from their own
// Lib::init to make sure that they run on the base library they were built
// for.
#pragma once

#include <cstdint>
#include <vector>

namespace QZ::GP {

class Lib {
public:
    static constexpr int32_t kCompiledVersion = 0x01050001;
    static constexpr int32_t kCompiledFlavour = 69;

    // Checks the version and flavour, then starts system information, the
    // common allocator, the lock pool, the thread support, the file type
    // registry and the volume list. A second init without deInit is an
    // assertion; a service that fails stops what was started and the answer
    // is false.
    static bool init(int version, int flavour);
    // Stops the preference store, the file type registry, the volume list,
    // the thread support, the lock pool, the common allocator and system
    // information, each only when it runs.
    static void deInit();
    static bool isInitialised();

    // Ends the process through the assertion handler unless version is
    // kCompiledVersion, the low 16 bits of flavour are kCompiledFlavour and
    // its high 16 bits are 0.
    static void checkVersionAndFlavour(int version, int flavour);
    static int getCompiledVersion() { return kCompiledVersion; }
    static int getCompiledFlavour() { return kCompiledFlavour; }

    // The services' names in start and in stop order.
    static std::vector<const char*> getStartOrder();
    static std::vector<const char*> getStopOrder();
};

} // namespace QZ::GP
