// Start and end of the widget toolkit, after the base library and the
// window layer. The start checks both libraries' versions and the caller's,
// then prepares the region item pool; the end empties the form and control
// class registries and releases the pool.
#pragma once

#include <cstdint>

namespace QZ::XGL {

class Lib {
public:
    static constexpr int32_t kCompiledVersion = 0x3040000;
    static constexpr int32_t kCompiledFlavour = 69;

    // The toolkit version whose record layouts the writers emit.
    enum eWriteVersion : uint32_t {
        eWriteVersion3000000 = 0x3000000,
        eWriteVersion3000004 = 0x3000004,
        eWriteVersion3000005 = 0x3000005,
        eWriteVersionNewest = 0x7FFFF000,
    };

    static int32_t getCompiledVersion() { return kCompiledVersion; }
    static int32_t getCompiledFlavour() { return kCompiledFlavour; }
    // Ends the process through the assertion handler unless version is
    // 0x3040000, the low 16 bits of flavour are 69 and its high 16 bits 0.
    static void checkVersionAndFlavour(int32_t version, int32_t flavour);
    // A second init while the toolkit runs is an assertion.
    static bool init(int32_t version, int32_t flavour);
    static void deInit();
    static bool isInitialized() { return s_bInitialized; }

    static eWriteVersion getWriteVersion() { return s_eWriteVersion; }
    static void setWriteVersion(eWriteVersion version) { s_eWriteVersion = version; }

private:
    static bool s_bInitialized;
    static eWriteVersion s_eWriteVersion;
};

} // namespace QZ::XGL
