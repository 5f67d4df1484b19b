// The product's application module: the application object it creates and
// the bundle's resource container it registers before the temporary file
// manager starts.
#pragma once

#include "src/Products/Korvane/KorvaneAppModuleBase_APP.h"

namespace QZ::VANE::APP {

class KorvaneAppModuleKV : public KorvaneAppModuleBase {
public:
    // The container Resources/Korvane.zrc of the bundle.
    static constexpr const char* kContainerName = "Korvane";

    KorvaneAppBase* createApplication() override;
    // False without a usable resource container: the plug-in then runs
    // without its skin and without the temporary file manager.
    bool appInit() override;
};

} // namespace QZ::VANE::APP
