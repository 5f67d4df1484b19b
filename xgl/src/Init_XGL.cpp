/*
 * Brings the toolkit up in a fixed order: version checks, region pool, then the desktop menu
 * tracker where there is a display, with s_bInitialized set last. deInit undoes this and reads the
 * flag to tell a full start from a broken one, because init also calls it when the pool cannot be
 * made.
 */
#include "xgl/src/Init_XGL.h"

#include "gp/src/Common/Assertion_GP.h"
#include "gp/src/Common/Init_GP.h"
#include "gp/src/Common/Region_GP.h"
#include "uia/src/Init_UIA.h"
#include "uia/src/Services/MenuTracker_UIA.h"
#include "uia/src/Services/WindowSystem_UIA.h"
#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Windows/PopupMenuTracker_XGL.h"

namespace QZ::XGL {

namespace {

// Popup menus of the window layer show as the toolkit's popup menu on a
// display; headless, the layer's scripted tracker answers.
PopupMenuTracker& desktopMenuTracker()
{
    static PopupMenuTracker tracker;
    return tracker;
}

} // namespace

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
        // The flag is still false here, so deInit leaves the region pool alone.
        deInit();
        return false;
    }
    const UIA::DETAIL::WindowSystem* system = UIA::DETAIL::WindowSystem::get();
    if (system && !system->isHeadless())
        UIA::DETAIL::MenuTracker::set(&desktopMenuTracker());
    s_bInitialized = true;
    return true;
}

void Lib::deInit()
{
    // An open menu is ended before the form and control classes go.
    desktopMenuTracker().endOpen();
    // Only the tracker installed by init is taken out; one that other code has set since stays.
    if (&UIA::DETAIL::MenuTracker::get() == &desktopMenuTracker())
        UIA::DETAIL::MenuTracker::set(nullptr);
    Form::unregisterAllFormClasses();
    Control::unregisterAllControlClasses();
    if (s_bInitialized)
        GP::Region::deInit();
    s_bInitialized = false;
}

} // namespace QZ::XGL
