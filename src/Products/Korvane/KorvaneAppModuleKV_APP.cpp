/*
 * Supplies the product's own application object and resource container to the shared start-up
 * sequence.
 */
#include "src/Products/Korvane/KorvaneAppModuleKV_APP.h"

#include "src/Products/Korvane/KorvaneAppKV_APP.h"

namespace QZ::VANE::APP {

KorvaneAppBase* KorvaneAppModuleKV::createApplication()
{
    // The base class's init attaches it through getAppPtr.
    return new KorvaneAppKV();
}

bool KorvaneAppModuleKV::appInit()
{
    if (!registerResourceContainer(kContainerName))
        return false;
    return KorvaneAppModuleBase::appInit();
}

} // namespace QZ::VANE::APP
