// The first code of the program in the host's process. Every instance's
// start-up hands the process-group information to the host adaptor; the
// first one also finds the bundle and creates the application module (every
// library, the application object). The last shutdown destroys it again.
#pragma once

#include <cstdint>
#include <string>

namespace QZ::VANE::APP {

class StartupComponent {
public:
    // Instances that passed start-up and have not shut down.
    static int32_t s_iInstanceCount;
    // The bundle folder: the folder of the loaded plug-in code.
    static std::string findBundleFolder();
};

} // namespace QZ::VANE::APP

bool __qz_rtas_startup();
void __qz_rtas_shutdown();
