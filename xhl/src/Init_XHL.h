// Start-up and shutdown of the hardware controller layer. Shutdown deletes
// the process-wide controller, if one was made.
#pragma once

namespace QZ::XHL {

class Lib {
public:
    // A second init, or a mismatched version or flavour, is a broken invariant.
    static bool init(int version, int flavour);
    static void checkVersionAndFlavour(int version, int flavour);
    static void deInit();
    static bool isInitialized() { return s_bInitialized; }

    static int getCompiledVersion() { return 0x01030001; }
    static int getCompiledFlavour() { return 69; }

private:
    static bool s_bInitialized;
};

} // namespace QZ::XHL
