// The build target's constants: which product, which kind of plug-in, how
// many automatable parameters.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace QZ::VANE::DB {

class TargetInfo {
public:
    // A Windows class identifier (128 bits): no operation of this build uses
    // one, but the target answers them.
    struct tCLSID {
        uint32_t m_iData1;
        uint16_t m_iData2;
        uint16_t m_iData3;
        uint8_t m_aData4[8];
    };

    // Supplies the title of the running application object; installed by the
    // application layer when it starts.
    using AppTitleProvider = std::string (*)();

    static constexpr uint32_t kAppSignature = 0x517A4B76; // "QzKv"
    static constexpr int32_t kNumAutomatableParameters = 550;

    static constexpr bool isBrevo() { return false; }
    static constexpr bool isVeravBrevo() { return false; }
    static constexpr bool isKorvane() { return true; }
    static const char* getProductName() { return "Korvane2"; }
    static const char* getExecutableName() { return "Korvane 2"; }
    // The running application's title; empty while no application runs.
    static std::string getAppTitle();
    static void setAppTitleProvider(AppTitleProvider provider);
    static const char* getAppIcons() { return "korvane.icns"; }
    static constexpr uint32_t getAppSignature() { return kAppSignature; }
    static const char* getAppSignatureString() { return "QzKv"; }
    static const char* getRegistryKey() { return "Korvane 2"; }
    // Differ only in the first field: the signature, and the signature + 1.
    static tCLSID getWinCLSID1();
    static tCLSID getWinCLSID2();
    // The plug-in unless the stand-alone program said otherwise before it
    // started anything.
    static bool isPlugIn() { return !s_bStandalone.load(std::memory_order_relaxed); }
    static bool isStandalone() { return s_bStandalone.load(std::memory_order_relaxed); }
    static void setStandalone(bool standalone) { s_bStandalone.store(standalone, std::memory_order_relaxed); }
    static constexpr bool isVSTPlugIn() { return false; }
    static bool isRTASPlugIn() { return isPlugIn(); }
    static constexpr bool isDXiPlugIn() { return false; }
    static constexpr bool isAUPlugIn() { return false; }
    static constexpr bool isMac() { return true; }
    static constexpr bool isWin() { return false; }
    static constexpr int32_t getNumAutomatableParameters() { return kNumAutomatableParameters; }

private:
    static std::atomic<bool> s_bStandalone;
};

} // namespace QZ::VANE::DB
