// What the machine is, filled once when the base library starts and read
// without locks afterwards: processor, SIMD instruction sets, cores, system
// version and the user's language.
#pragma once

#include <cstdint>
#include <string>

namespace QZ::GP {

class SystemInfo {
public:
    // SIMD flags (s_eSIMDSupport).
    enum eSIMD : uint32_t {
        eMMX = 0x1,
        eSSE = 0x2,
        eAMDMultimediaExtensions = 0x4,
        eSSE2 = 0x8,
        eSSE3 = 0x10,
        eAltiVec = 0x10000 // never set on this processor family
    };
    // Feature flags (s_eProcessorFeatures).
    enum eFeatures : uint32_t {
        eMultipleUnitsPerCore = 0x1,
        e64BitMode = 0x2,
        eNoExecute = 0x4,
        eMultipleCoresPerPackage = 0x8
    };
    // Processor vendors (s_uProcessorVendor).
    enum eVendor : uint32_t {
        eVendorOther = 0,
        eVendorIntel = 1,
        eVendorAMD = 2,
        eVendorCyrix = 5,
        eVendorTransmeta = 6
    };
    // Languages (s_eOSLanguage).
    enum eLanguage : uint32_t {
        eEnglish = 0,
        eFrench = 1,
        eGerman = 2,
        eJapanese = 3,
        eSpanish = 4,
        eOtherLanguage = 5,
        eItalian = 6
    };
    // System types (s_eOSType).
    enum eOSType : uint32_t { eOSClassic = 8, eOSCurrent = 9 };

    // Fills every member; true.
    static bool init();
    // Nothing to release; true.
    static bool deInit();

    // The language of a locale identifier, by its first two letters.
    static uint32_t languageFromLocale(const char* identifier);
    // Cores / cores per package (integer division), at least 1.
    static uint32_t countPackages(uint32_t cores, uint32_t coresPerPackage);

    static uint32_t s_eSIMDSupport;
    static uint32_t s_eProcessorFeatures;
    static uint32_t s_uProcessorVendor;
    static uint32_t s_uProcessorType;
    static uint32_t s_uProcessorFamilyCode;
    static uint32_t s_uProcessorModelNumber;
    static uint32_t s_uProcessorRevision;
    static uint32_t s_uNumberOfProcessingUnits;
    static uint32_t s_uNumberOfCores;
    static uint32_t s_uNumberOfCoresPerPackage;
    static uint32_t s_uNumberOfUnitsPerCore;
    static uint32_t s_uNumberOfPackages;
    static uint32_t s_eOSType;
    static uint32_t s_uMajorVersion;
    static uint32_t s_uMinorVersion;
    static uint32_t s_eOSLanguage;
    static std::string s_strProcessorName;
};

} // namespace QZ::GP
