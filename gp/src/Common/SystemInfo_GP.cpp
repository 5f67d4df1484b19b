#include "gp/src/Common/SystemInfo_GP.h"

#include "gp/src/Common/IA32_GP.h"
#include "platform/sysinfo/SystemQueryImplPosix.h"

#include <cstring>

namespace QZ::GP {

uint32_t SystemInfo::s_eSIMDSupport = 0;
uint32_t SystemInfo::s_eProcessorFeatures = 0;
uint32_t SystemInfo::s_uProcessorVendor = 0;
uint32_t SystemInfo::s_uProcessorType = 0;
uint32_t SystemInfo::s_uProcessorFamilyCode = 0;
uint32_t SystemInfo::s_uProcessorModelNumber = 0;
uint32_t SystemInfo::s_uProcessorRevision = 0;
uint32_t SystemInfo::s_uNumberOfProcessingUnits = 0;
uint32_t SystemInfo::s_uNumberOfCores = 0;
uint32_t SystemInfo::s_uNumberOfCoresPerPackage = 0;
uint32_t SystemInfo::s_uNumberOfUnitsPerCore = 0;
uint32_t SystemInfo::s_uNumberOfPackages = 0;
uint32_t SystemInfo::s_eOSType = 0;
uint32_t SystemInfo::s_uMajorVersion = 0;
uint32_t SystemInfo::s_uMinorVersion = 0;
uint32_t SystemInfo::s_eOSLanguage = 0;
std::string SystemInfo::s_strProcessorName;

uint32_t SystemInfo::languageFromLocale(const char* identifier)
{
    static const char* const kLanguages[] = {"en", "fr", "de", "ja", "es", "it"};
    static const uint32_t kValues[] = {eEnglish, eFrench, eGerman, eJapanese, eSpanish, eItalian};
    if (identifier && std::strlen(identifier) >= 2) {
        for (size_t i = 0; i < 6; ++i)
            if (std::strncmp(identifier, kLanguages[i], 2) == 0)
                return kValues[i];
    }
    return eOtherLanguage;
}

uint32_t SystemInfo::countPackages(uint32_t cores, uint32_t coresPerPackage)
{
    // The identification tells how many cores a package can address, which
    // on virtual machines and newer processors exceeds the cores the system
    // has: the machine still has one package, not none.
    const uint32_t packages = coresPerPackage != 0 ? cores / coresPerPackage : cores;
    return packages != 0 ? packages : 1;
}

bool SystemInfo::init()
{
    s_eSIMDSupport = 0;
    s_uProcessorRevision = 0;

    SystemQueryImplPosix::getProcessorCounts(s_uNumberOfProcessingUnits, s_uNumberOfCores);

    IA32::getCPUCaps(s_eSIMDSupport, s_eProcessorFeatures, s_uNumberOfCoresPerPackage,
                     s_uNumberOfUnitsPerCore, s_uProcessorVendor, s_uProcessorType,
                     s_uProcessorFamilyCode, s_uProcessorModelNumber, s_uProcessorRevision,
                     s_strProcessorName);
    s_uNumberOfPackages = countPackages(s_uNumberOfCores, s_uNumberOfCoresPerPackage);

    // This system has no packed-decimal version word: major and minor are
    // the kernel's own numbers, and every kernel counts as a current system.
    SystemQueryImplPosix::getOSVersion(s_uMajorVersion, s_uMinorVersion);
    s_eOSType = eOSCurrent;

    s_eOSLanguage = languageFromLocale(SystemQueryImplPosix::getLocaleIdentifier().c_str());
    return true;
}

bool SystemInfo::deInit()
{
    return true;
}

} // namespace QZ::GP
