#include "src/Products/Korvane/KorvaneAppModuleKV_APP.h"

#include "gp/src/Common/DebugTrace_GP.h"
#include "src/Products/Korvane/KorvaneAppKV_APP.h"
#include "uia/src/Services/ResourceMap_UIA.h"

namespace QZ::VANE::APP {

KorvaneAppBase* KorvaneAppModuleKV::createApplication()
{
    return new KorvaneAppKV();
}

bool KorvaneAppModuleKV::appInit()
{
    if (!registerResourceContainer(kContainerName))
        return false;
    return KorvaneAppModuleBase::appInit();
}

void KorvaneAppModuleKV::appDeInit(bool initSucceeded)
{
    KorvaneAppModuleBase::appDeInit(initSucceeded);
}

} // namespace QZ::VANE::APP
