/*
 * Ties a stand-alone platform window to its form manager, from the making of the forms to the last
 * write of position and settings. A close request runs through onEvent() to askBeforeClosing(),
 * which can hold it back and later end the window itself with destroy(). Switching to full screen
 * saves position and size first; the way back and the handler for the destroyed window both read
 * them.
 */
#include "src/gui/KorvaneWindowBase_GUI.h"

#include "gp/src/Common/Assertion_GP.h"
#include "src/database/Database_DB.h"
#include "src/database/SettingsFiles_DB.h"
#include "src/gui/GuiPreferences_GUI.h"
#include "src/gui/KorvaneFormManagerKV_GUI.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Window_UIA.h"

namespace QZ::VANE::GUI {

KorvaneWindowBase::KorvaneWindowBase(XGL::ResourceManager* resources, KorvaneFormManagerBase* formManager)
    : XGL::Window<UIA::StandaloneWindow>(nullptr, formManager, true)
{
    if (formManager != nullptr)
        formManager->setManagerContainer(this);
    setResourceManager(resources);
}

KorvaneWindowBase::~KorvaneWindowBase()
{
    // A window that was closed earlier is already null here, so destroy() does not run twice.
    if (!isNull())
        destroy();
}

KorvaneFormManagerBase* KorvaneWindowBase::getKorvaneFormManager() const
{
    // The unchecked cast rests on the constructor, which accepts no other kind of form manager.
    return static_cast<KorvaneFormManagerBase*>(getFormManager());
}

bool KorvaneWindowBase::create(const UIA::WindowBase::CreateData& data)
{
    KorvaneFormManagerBase* forms = getKorvaneFormManager();
    if (forms == nullptr) {
        QZ_GP_FAIL("the main window has no form manager");
        return false;
    }
    forms->createAndAddForms();
    return XGL::Window<UIA::StandaloneWindow>::create(data);
}

bool KorvaneWindowBase::beginFullScreen(GP::Point& screen)
{
    screen = UIA::Window::getMaxClientRectSize();
    // Fails before setRect(), so the window's rectangle is still untouched when setFullScreen()
    // shows it again.
    if (screen.x <= 0 || screen.y <= 0)
        return false;
    setRect(GP::Rect(0, 0, screen.x, screen.y), true);
    return true;
}

void KorvaneWindowBase::endFullScreen() {}

void KorvaneWindowBase::setFullScreen(bool on)
{
    // A second call with true would otherwise overwrite the saved place with the screen-filling
    // one.
    if (on == m_bFullScreen)
        return;
    show(false);
    if (on) {
        m_savedPosition = getPosition(false);
        m_savedSize = getSize(false);
        GP::Point screen;
        if (!beginFullScreen(screen)) {
            // The window comes back as it was, and the preference says so.
            writeIntPreference(kFullScreenKey, 0);
            show(true);
            return;
        }
        m_bFullScreen = true;
        writeIntPreference(kFullScreenKey, 1);
        // The new limit must be set before doLayout() below, which lays the forms out within it.
        // The casts narrow to 16 bits, so sizes up to 32767 fit.
        getKorvaneFormManager()->setMaxClientSize(int16_t(screen.x), int16_t(screen.y));
    } else {
        m_bFullScreen = false;
        writeIntPreference(kFullScreenKey, 0);
        endFullScreen();
        getKorvaneFormManager()->setMaxClientSize(int16_t(UIA::Window::getMaxClientRectSize().x),
                                                 int16_t(UIA::Window::getMaxClientRectSize().y));
    }
    getKorvaneFormManager()->doLayout(nullptr);
    show(true);
    // Comes after the layout, so a size the layout gives the window does not replace the user's
    // saved one.
    if (!m_bFullScreen) {
        setPosition(m_savedPosition, false);
        setSize(m_savedSize, false);
    }
}

void KorvaneWindowBase::restoreFullScreen() { setFullScreen(readIntPreference(kFullScreenKey, 0) != 0); }

bool KorvaneWindowBase::askBeforeClosing()
{
    KorvaneFormManagerBase* forms = getKorvaneFormManager();
    DB::Database* database = forms != nullptr ? forms->getDatabasePtr() : nullptr;
    QZ::PM::MGR::BankManager* banks = database != nullptr ? database->getBankManager() : nullptr;
    if (m_bAskedBeforeClosing || banks == nullptr)
        return false;
    // The window closes once the last question about an unsaved bank is
    // answered.
    return banks->askToSaveModifiedBanks([life = std::weak_ptr<const bool>(m_pLife), this] {
        // The answer may arrive after this object is gone. The weak pointer expires with m_pLife
        // and is tested first, because isNull() already needs a living window.
        if (life.expired() || isNull())
            return;
        m_bAskedBeforeClosing = true;
        destroy();
    });
}

bool KorvaneWindowBase::onEvent(uint32_t event, UIA::EventData* data)
{
    if (event == UIA::eEvtCloseQuery && data != nullptr && askBeforeClosing()) {
        // Refuses only this request; the callback in askBeforeClosing() closes the window later.
        static_cast<UIA::BoolQueryEventData*>(data)->allowed = false;
        return true;
    }
    if (event == UIA::eEvtWindowDestroyed) {
        // beginFullScreen() places the window from 0,0, so the current position would lose the
        // user's place.
        const GP::Point position = m_bFullScreen ? m_savedPosition : getPosition(false);
        writeIntPreference(kPosXKey, position.x);
        writeIntPreference(kPosYKey, position.y);
        // The editor closes: the learned controllers and the fixed settings
        // reach their files.
        if (KorvaneFormManagerBase* forms = getKorvaneFormManager())
            DB::SettingsFiles::saveChanged(forms->getDatabasePtr());
    }
    return XGL::Window<UIA::StandaloneWindow>::onEvent(event, data);
}

KorvaneWindowKV::KorvaneWindowKV(XGL::ResourceManager* resources)
    : KorvaneWindowBase(resources, new KorvaneFormManagerKV())
{
}

} // namespace QZ::VANE::GUI
