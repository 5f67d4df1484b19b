/*
 * Holds one process-wide flag around the life of the layer: init checks the caller's version and
 * flavour before raising it, and deInit deletes the controller and then lowers it, so that init
 * can run again.
 */
#include "xhl/src/Init_XHL.h"

#include "gp/src/Common/Assertion_GP.h"
#include "xhl/src/ControllerBase_XHL.h"

namespace QZ::XHL {

namespace {
constexpr const char* kSourceName = "xhl/src/Init_XHL";
}

bool Lib::s_bInitialized = false;

bool Lib::init(int version, int flavour)
{
    if (s_bInitialized)
        GP::Assertion::DoFail(kSourceName, 45, "The hardware controller layer is already initialised");
    checkVersionAndFlavour(version, flavour);
    s_bInitialized = true;
    return true;
}

void Lib::checkVersionAndFlavour(int version, int flavour)
{
    if (version != getCompiledVersion())
        GP::Assertion::DoFail(kSourceName, 88, "Wrong version of the hardware controller layer");
    if ((flavour & 0xFFFF) != getCompiledFlavour())
        GP::Assertion::DoFail(kSourceName, 91, "Wrong flavour of the hardware controller layer");
    // The comparison above sees only the low 16 bits, so 0x00010045 passes it as 69; this one
    // catches the extra high bits.
    if ((static_cast<unsigned>(flavour) & 0xFFFF0000u) != 0)
        GP::Assertion::DoFail(kSourceName, 94, "Wrong flavour of the hardware controller layer");
}

void Lib::deInit()
{
    delete ControllerBase::getInstance();
    s_bInitialized = false;
}

} // namespace QZ::XHL
