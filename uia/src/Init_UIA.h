// Start and end of the window, event and drawing layer, between the base
// library and the toolkit. The start picks the window system (X11 when a
// display is reachable, else headless) and brings up, in order, the region
// pool, the window system, the key tables (from its keyboard layout),
// menus, device contexts, fonts, windows, cursors and the cross-thread
// event queue; the end stops them in reverse.
#pragma once

#include <cstdint>
#include <vector>

namespace QZ::UIA {

class Lib {
public:
    static constexpr int32_t kCompiledVersion = 0x2040000;
    static constexpr int32_t kCompiledFlavour = 69;

    static int32_t getCompiledVersion() { return kCompiledVersion; }
    static int32_t getCompiledFlavour() { return kCompiledFlavour; }

    // Ends the process through the assertion handler unless version is
    // 0x2040000, the low 16 bits of flavour are 69 and its high 16 bits 0.
    static void checkVersionAndFlavour(int32_t version, int32_t flavour);
    // Checks the base library's version and the caller's, then starts the
    // services in order; false (with those started stopped again) when one
    // fails or throws.
    static bool tryInit(int32_t version, int32_t flavour);
    // tryInit; a failure runs deInit and answers false. A second init while
    // the layer runs is an assertion.
    static bool init(int32_t version, int32_t flavour);
    // Stops every running service in reverse order.
    static void deInit();
    static bool isInitialized() { return s_bInitialized; }

    // The services' names in start and in stop order.
    static std::vector<const char*> getStartOrder();
    static std::vector<const char*> getStopOrder();

private:
    static bool s_bInitialized;
};

} // namespace QZ::UIA
