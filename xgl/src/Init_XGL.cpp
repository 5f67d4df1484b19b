#include "xgl/src/Init_XGL.h"

#include "gp/src/Common/Assertion_GP.h"
#include "gp/src/Common/Init_GP.h"
#include "gp/src/Common/Region_GP.h"
#include "uia/src/Init_UIA.h"
#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

namespace QZ::XGL {

bool Lib::s_bInitialized = false;
Lib::eWriteVersion Lib::s_eWriteVersion = Lib::eWriteVersionNewest;

void Lib::checkVersionAndFlavour(int32_t version, int32_t flavour)
{
    if (version != kCompiledVersion || (flavour & 0xFFFF) != kCompiledFlavour || (uint32_t(flavour) >> 16) != 0)
        GP::Assertion::DoFail("xgl/src/Init_XGL", __LINE__, "");
}

bool Lib::init(int32_t version, int32_t flavour)
{
    if (s_bInitialized)
        GP::Assertion::DoFail("xgl/src/Init_XGL", __LINE__, "");
    GP::Lib::checkVersionAndFlavour(GP::Lib::kCompiledVersion, GP::Lib::kCompiledFlavour);
    UIA::Lib::checkVersionAndFlavour(UIA::Lib::kCompiledVersion, UIA::Lib::kCompiledFlavour);
    checkVersionAndFlavour(version, flavour);
    try {
        GP::Region::init();
    } catch (...) {
        deInit();
        return false;
    }
    s_bInitialized = true;
    return true;
}

void Lib::deInit()
{
    Form::unregisterAllFormClasses();
    Control::unregisterAllControlClasses();
    if (s_bInitialized)
        GP::Region::deInit();
    s_bInitialized = false;
}

} // namespace QZ::XGL
