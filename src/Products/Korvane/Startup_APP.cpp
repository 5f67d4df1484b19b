/*
 * Brings the application module up with the first plug-in instance and takes it down with the
 * last, steered by one instance count. Start-up locates the folder of the loaded code, opens the
 * bundle there and hands it to the module start-up before initialising; shutdown runs the reverse
 * when the count is at one.
 */
#include "src/Products/Korvane/Startup_APP.h"

#include "rtas/NativeProcessGroup_RTAS.h"
#include "src/Products/Korvane/KorvaneAppModuleKV_APP.h"
#include "uia/src/Services/AppModuleStartup_UIA.h"
#include "uia/src/Services/ModuleBundle_UIA.h"

#include <dlfcn.h>
#include <filesystem>

namespace QZ::VANE::APP {

int32_t StartupComponent::s_iInstanceCount = 0;

namespace {

// The bundle's module; the first module constructed in the process is the
// window layer's current one.
KorvaneAppModuleKV theModule;
UIA::DETAIL::ModuleBundle* s_pStartupBundle = nullptr;

constexpr const char* kProductName = "Korvane2";
constexpr unsigned long kCategory = 511;

} // namespace

std::string StartupComponent::findBundleFolder()
{
    // The address of a function in this code makes dladdr name the plug-in's own file, not the
    // host's executable.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&findBundleFolder), &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::error_code error;
    // Symbolic links are resolved before the file name is cut off; a failure arrives in error
    // instead of as an exception and ends as an empty string, which start-up refuses.
    const auto code = std::filesystem::canonical(info.dli_fname, error);
    return error ? std::string() : code.parent_path().string();
}

} // namespace QZ::VANE::APP

using QZ::VANE::APP::StartupComponent;

bool __qz_rtas_startup()
{
    QZ::RTAS::setProcessGroupInfo(QZ::VANE::APP::kProductName, QZ::VANE::APP::KorvaneAppModuleBase::kSignature,
                                  QZ::VANE::APP::kCategory);
    if (StartupComponent::s_iInstanceCount == 0) {
        const std::string folder = StartupComponent::findBundleFolder();
        if (folder.empty())
            return false;
        QZ::VANE::APP::s_pStartupBundle = QZ::UIA::DETAIL::ModuleBundle::openInstallFolder(folder);
        QZ::UIA::DETAIL::AppModuleStartup::setOSInst(QZ::VANE::APP::s_pStartupBundle);
        if (!QZ::UIA::DETAIL::AppModuleStartup::init()) {
            QZ::UIA::DETAIL::AppModuleStartup::setOSInst(nullptr);
            delete QZ::VANE::APP::s_pStartupBundle;
            QZ::VANE::APP::s_pStartupBundle = nullptr;
            return false;
        }
    }
    // Reached only on success, so a failed first start leaves the count at 0 and the next one
    // tries again.
    ++StartupComponent::s_iInstanceCount;
    return true;
}

void __qz_rtas_shutdown()
{
    // Tested before the decrement: with two instances the first shutdown sees 2 and only counts
    // down, the second sees 1 and tears down.
    if (StartupComponent::s_iInstanceCount == 1) {
        QZ::UIA::DETAIL::AppModuleStartup::setOSInst(nullptr);
        QZ::UIA::DETAIL::AppModuleStartup::deInit();
        delete QZ::VANE::APP::s_pStartupBundle;
        QZ::VANE::APP::s_pStartupBundle = nullptr;
    }
    --StartupComponent::s_iInstanceCount;
}
