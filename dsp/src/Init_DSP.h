// Start-up and shutdown of the DSP library, with the check that the caller
// was built against this version of it.
#pragma once

namespace QZ::DSP {

class Lib {
public:
    // Checks the base library and the caller's version and flavour (a
    // mismatch is a broken invariant), fills the constant vectors and marks
    // the library initialised. A second init without deInit is a broken
    // invariant too.
    static bool init(int version, int flavour);
    static void deInit();
    static bool isInitialized() { return s_bInitialized; }

    static int getCompiledVersion() { return 0x01010000; }
    static int getCompiledFlavour() { return 69; }
    static void checkVersionAndFlavour(int version, int flavour);

    static bool s_bInitialized;
};

} // namespace QZ::DSP
