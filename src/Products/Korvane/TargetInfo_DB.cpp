/*
 * Holds the target's run-time state, the stand-alone flag and the title provider, and builds its
 * two class identifiers.
 */
#include "src/Products/Korvane/TargetInfo_DB.h"

#include <atomic>

namespace QZ::VANE::DB {

std::atomic<bool> TargetInfo::s_bStandalone{false};

namespace {

std::atomic<TargetInfo::AppTitleProvider> s_appTitleProvider{nullptr};

// The fields behind the first one are fixed random bytes of the product.
TargetInfo::tCLSID clsid(uint32_t first)
{
    return TargetInfo::tCLSID{first, 0x2E61, 0x4C09, {0x9B, 0x4D, 0x51, 0x7A, 0x4B, 0x76, 0x02, 0x00}};
}

} // namespace

std::string TargetInfo::getAppTitle()
{
    // Loaded once, so the test and the call use the same pointer even if another thread replaces
    // the provider in between.
    const AppTitleProvider provider = s_appTitleProvider.load();
    return provider ? provider() : std::string();
}

void TargetInfo::setAppTitleProvider(AppTitleProvider provider)
{
    s_appTitleProvider = provider;
}

TargetInfo::tCLSID TargetInfo::getWinCLSID1()
{
    return clsid(kAppSignature);
}

TargetInfo::tCLSID TargetInfo::getWinCLSID2()
{
    // The first field becomes 0x517A4B77.
    return clsid(kAppSignature + 1);
}

} // namespace QZ::VANE::DB
