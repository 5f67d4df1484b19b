#include "dsp/src/Init_DSP.h"

#include "dsp/src/SIMDVars_DSP.h"
#include "gp/src/Common/Assertion_GP.h"
#include "gp/src/Common/Init_GP.h"

#include <cstdint>

namespace QZ::DSP {

namespace {

// Failures name this file by its library path and a fixed line per check, so
// that a report reads the same in every build.
constexpr const char* kSourceName = "dsp/src/Init_DSP";
constexpr int kLineDoubleInit = 56;
constexpr int kLineVersion = 96;
constexpr int kLineFlavour = 99;
constexpr int kLineFlavourHighBits = 102;

// The base library version and flavour this library was built against.
constexpr int kGpVersion = 0x01050001;
constexpr int kGpFlavour = 69;

} // namespace

bool Lib::s_bInitialized = false;

bool Lib::init(int version, int flavour)
{
    if (s_bInitialized)
        QZ::GP::Assertion::DoFail(kSourceName, kLineDoubleInit, nullptr);
    QZ::GP::Lib::checkVersionAndFlavour(kGpVersion, kGpFlavour);
    checkVersionAndFlavour(version, flavour);
    SIMDVars::init();
    s_bInitialized = true;
    return true;
}

void Lib::deInit()
{
    s_bInitialized = false;
}

void Lib::checkVersionAndFlavour(int version, int flavour)
{
    if (version != getCompiledVersion())
        QZ::GP::Assertion::DoFail(kSourceName, kLineVersion, nullptr);
    const uint32_t bits = static_cast<uint32_t>(flavour);
    if (static_cast<int16_t>(bits & 0xFFFFu) != getCompiledFlavour())
        QZ::GP::Assertion::DoFail(kSourceName, kLineFlavour, nullptr);
    if ((bits & 0xFFFF0000u) != 0)
        QZ::GP::Assertion::DoFail(kSourceName, kLineFlavourHighBits, nullptr);
}

} // namespace QZ::DSP
