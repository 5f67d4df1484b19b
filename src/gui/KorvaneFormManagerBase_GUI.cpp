/*
 * Steers the editor's window events and its layout. onEvent does the timer work, handles a
 * standalone resize and tracks the mouse for hints, then gives the event to the toolkit and offers
 * leftover keys to onKeyEvent. Nested events share a depth counter, and afterOutermostEvent holds
 * back the database's post-event handler and a scheduled overlay hide until it is back at 0.
 * Layout starts in doLayout, while onLayout leaves the placing of the forms to arrangeForms.
 */
#include "src/gui/KorvaneFormManagerBase_GUI.h"

#include "gp/src/Common/HThread_GP.h"
#include "gp/src/Common/Message_GP.h"
#include "src/Products/Korvane/KorvaneAudioClassBase_AUDIO.h"
#include "src/Products/Korvane/TargetInfo_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/KeyboardEvent_AUDIO.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/gui/GuiPreferences_GUI.h"
#include "src/gui/HintOwner_GUI.h"
#include "src/pm/GUI/PresetManagerForm_PM.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "uia/src/Events/Application_UIA.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/WindowBase_UIA.h"
#include "uia/src/Services/Window_UIA.h"
#include "xgl/src/Controls/SubFormControl_XGL.h"

namespace QZ::VANE::GUI {

namespace {

constexpr uint32_t kTimerTick = 2;

// Lowers the event depth on every way out of onEvent, exceptions included.
struct DepthGuard {
    int32_t& depth;
    explicit DepthGuard(int32_t& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
};

// Gives null without a database or when the instrument is of another class, so callers must test
// the result.
AUDIO::KorvaneAudioClassBase* audioClassOf(DB::Database* database)
{
    return database != nullptr ? dynamic_cast<AUDIO::KorvaneAudioClassBase*>(database->getIInstrument()) : nullptr;
}

} // namespace

KorvaneFormManagerBase::KorvaneFormManagerBase() : m_maxClientSize(UIA::Window::getMaxClientRectSize()) {}

KorvaneFormManagerBase::~KorvaneFormManagerBase()
{
    if (m_pOverlayControl != nullptr)
        m_pOverlayControl->setVisible(false);
    m_pOverlayControl = nullptr;
    FormManager::hideOverlayControl();
    resetForms();
    // Unregisters only while this manager is still the registered one, so one that has taken its
    // place stays registered.
    if (m_pDatabase != nullptr && m_pDatabase->getUIDatabase() != nullptr &&
        m_pDatabase->getUIDatabase()->getFormManager() == this)
        m_pDatabase->getUIDatabase()->resetFormManager();
}

// ---- creation, database, layout

void KorvaneFormManagerBase::createAndAddForms()
{
    initFonts();
    // From here on afterOutermostEvent may call the UI database's post-event handler.
    m_bFormsCreated = true;
    doLayout(nullptr);
}

void KorvaneFormManagerBase::onDatabaseSet()
{
    if (m_pDatabase != nullptr && m_pDatabase->getUIDatabase() != nullptr)
        m_pDatabase->getUIDatabase()->setFormManager(this);
    doLayout(nullptr);
}

void KorvaneFormManagerBase::save(GP::Stream&) {}

// save writes nothing, so there is nothing to read back; loading just lays the forms out again.
void KorvaneFormManagerBase::load(GP::Stream&) { doLayout(nullptr); }

bool KorvaneFormManagerBase::promoteKeyboardShortCut(uint32_t event, UIA::EventData* data)
{
    QZ::PM::MGR::BankManager* banks = m_pDatabase != nullptr ? m_pDatabase->getBankManager() : nullptr;
    // Any missing link (database, bank manager, view) or a view of another class ends as a null
    // browser, and the key counts as not taken.
    auto* browser = dynamic_cast<QZ::PM::GUI::PresetManagerForm*>(banks != nullptr ? banks->getView() : nullptr);
    return browser != nullptr && browser->takeShortCut(event, data);
}

void KorvaneFormManagerBase::setUserSize(const GP::Point& size)
{
    m_userSize = size;
    doLayout(nullptr);
}

void KorvaneFormManagerBase::doLayout(const XGL::Form* form)
{
    UIA::WindowBase* window = getWindowBase();
    const bool keepRightEdge = DB::TargetInfo::isStandalone() && window != nullptr && !window->isNull() &&
                               !isMainWindowFullScreen();
    // The width must be read before the toolkit's layout, which may change it.
    const int32_t widthBefore = getSize().x;
    FormManager::doLayout(form);
    const int32_t growth = getSize().x - widthBefore;
    if (keepRightEdge && growth != 0) {
        GP::Point position = window->getPosition(false);
        // Moves the window left by what it grew, so its right edge stays put: at x 300, growing
        // from 900 to 1000 gives x 200, and the edge remains at 1200. At x 50 the result stops at
        // 0 and the right edge moves instead.
        position.x = std::max(0, position.x - growth);
        position.y = std::max(0, position.y);
        window->setPosition(position, false);
    }
}

void KorvaneFormManagerBase::onLayout(const XGL::Form* form)
{
    // The product places its forms itself (no stacking by the toolkit);
    // then every form repaints.
    arrangeForms();
    FormContainer::onLayout(form);
}

XGL::Form* KorvaneFormManagerBase::getEmbedded(XGL::SubFormControl* control)
{
    return control != nullptr ? control->getEmbeddedForm() : nullptr;
}

void KorvaneFormManagerBase::show(XGL::Form* form)
{
    if (form != nullptr)
        form->setVisible(true);
}

void KorvaneFormManagerBase::hide(XGL::Form* form)
{
    if (form != nullptr)
        form->setVisible(false);
}

void KorvaneFormManagerBase::setPosition(XGL::Form* form, const GP::Point& topLeft)
{
    if (form == nullptr)
        return;
    setFormPosition(*form, topLeft);
    form->setVisibleSize(form->getVisibleSize());
    onFormChanged(*form);
    form->invalidate(0);
}

void KorvaneFormManagerBase::setMaxClientSize(int16_t width, int16_t height) { m_maxClientSize = GP::Point(width, height); }

bool KorvaneFormManagerBase::isMainWindowFullScreen() const { return false; }

void KorvaneFormManagerBase::endMainWindowFullScreen() {}

void KorvaneFormManagerBase::showUserMessage(const char* text) { GP::Message::show(text, GP::Message::eOK, GP::Message::eButtonOK); }

// ---- overlay

bool KorvaneFormManagerBase::showOverlayControl(XGL::Control& control)
{
    control.setVisible(true);
    const bool shown = FormManager::showOverlayControl(control);
    // Remembered even when the toolkit reports failure, so that hideOverlayControl can make the
    // control invisible again.
    m_pOverlayControl = &control;
    return shown;
}

bool KorvaneFormManagerBase::hideOverlayControl()
{
    if (m_pOverlayControl != nullptr)
        m_pOverlayControl->setVisible(false);
    m_pOverlayControl = nullptr;
    return FormManager::hideOverlayControl();
}

// ---- events

bool KorvaneFormManagerBase::onEvent(uint32_t event, UIA::EventData* data)
{
    if (m_pDatabase != nullptr)
        GP::HThread::_getHCurrentThread(m_pDatabase->getUIThread());
    bool handled = false;
    bool skipPostEvent = false;
    try {
        // The guard lives inside the try block so that the depth is lowered before
        // afterOutermostEvent runs, on the normal path and in the catch. An event raised within
        // another brings the depth to 2 and back to 1, so the deferred work waits for the outer
        // one.
        DepthGuard depth(m_iEventDepth);
        if (event == kTimerTick)
            onTimerTick(event, data);
        if (DB::TargetInfo::isStandalone() && event == UIA::eEvtWindowResized) {
            if (isVerticalResizable())
                if (UIA::WindowBase* window = getWindowBase())
                    m_userSize = window->getSize(true);
            // A standalone resize ends here and reaches neither the toolkit nor the post-event
            // work.
            doLayout(nullptr);
            return true;
        }
        if (event == UIA::eEvtMouseMove)
            onMouseMoved(data);
        handled = FormManager::onEvent(event, data);
        // A key that the focused control declined goes no further, so typing in a text field does
        // not end up in the keyboard queue.
        if (!handled && m_pDatabase != nullptr && getKeyFocusControl() == nullptr)
            handled = onKeyEvent(event, data, skipPostEvent);
    } catch (...) {
        // The deferred work still runs once the outermost event ends.
        afterOutermostEvent(event, false);
        throw;
    }
    afterOutermostEvent(event, skipPostEvent);
    return handled;
}

bool KorvaneFormManagerBase::onTimerTick(uint32_t event, UIA::EventData* data)
{
    if (m_pDatabase != nullptr) {
        if (AUDIO::KorvaneAudioClassBase* audio = audioClassOf(m_pDatabase))
            audio->onEvent(event, data);
        DB::UIDatabaseBase* ui = m_pDatabase->getUIDatabase();
        std::string text;
        // The message is asked for last, so none is fetched while there is no open window to show
        // it.
        if (getApplicationBase() != nullptr && ui != nullptr && ui->hasOpenWindow() &&
            DB::UIDatabaseBase::getMessageToShow(text))
            showUserMessage(text.c_str());
    }
    // Runs without a database too; the false result leaves the tick to go on to the toolkit.
    tickHint();
    return false;
}

// Handles keys that no control took. Setting skipPostEvent also keeps the deferred work from
// running after this event. The standalone path reads data, so a key event must carry it.
bool KorvaneFormManagerBase::onKeyEvent(uint32_t event, UIA::EventData* data, bool& skipPostEvent)
{
    if (event != UIA::eEvtKeyDown && event != UIA::eEvtKeyUp)
        return false;
    if (!DB::TargetInfo::isStandalone()) {
        // The preset browser's shortcuts, then the host gets the keys no
        // control took.
        if (promoteKeyboardShortCut(event, data))
            return true;
        skipPostEvent = true;
        return false;
    }
    const uint32_t key = static_cast<const UIA::KeyEventData*>(data)->key;
    const uint32_t code = key & 0xFFFF;
    if (event == UIA::eEvtKeyUp) {
        // The release is queued whatever modifiers are down, so a key pressed before Command went
        // down still gets its release. The return value repeats the answer given to the last
        // queued press, once.
        enqueueKeyboardEvent(code, false);
        const bool consumed = m_bKeyDownConsumed;
        m_bKeyDownConsumed = false;
        return consumed;
    }
    // Escape is not used up by this; it goes on through the checks below and can still be queued.
    if (code == kKeyEscape && isMainWindowFullScreen())
        endMainWindowFullScreen();
    const bool commandOrControl =
        UIA::Application::getApplication() != nullptr &&
        (UIA::Application::getSyncModifierKeys() & (UIA::eModCommand | UIA::eModControl)) != 0;
    if (commandOrControl || code == kKeyForwardDelete) {
        skipPostEvent = true;
        return false;
    }
    m_bKeyDownConsumed = enqueueKeyboardEvent(code, true);
    return m_bKeyDownConsumed;
}

// Returns true once an event is queued, whether or not the key means anything to the audio side;
// false means there is no matching audio class.
bool KorvaneFormManagerBase::enqueueKeyboardEvent(uint32_t key, bool down)
{
    AUDIO::KorvaneAudioClassBase* audio = audioClassOf(m_pDatabase);
    if (audio == nullptr)
        return false;
    auto* keyboard = new AUDIO::KeyboardEvent();
    // Just the low byte of the code is passed on: 0x141 arrives as 0x41.
    keyboard->setupEvent(static_cast<char>(key & 0xFF), down);
    // The event is handed over here; this method keeps no pointer to it and does not delete it.
    audio->enqueueEvent(keyboard);
    return true;
}

void KorvaneFormManagerBase::afterOutermostEvent(uint32_t event, bool skipPostEvent)
{
    // A skipped event also leaves a scheduled overlay hide pending for a later one.
    if (m_iEventDepth != 0 || m_pDatabase == nullptr || skipPostEvent)
        return;
    if (m_bFormsCreated && m_pDatabase->getUIDatabase() != nullptr)
        m_pDatabase->getUIDatabase()->postEventHandler(event);
    if (m_bHideOverlayScheduled) {
        // Cleared before the hide, so an event raised by hiding does not start it a second time.
        m_bHideOverlayScheduled = false;
        hideOverlayControl();
    }
}

} // namespace QZ::VANE::GUI
