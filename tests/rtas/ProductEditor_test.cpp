// The product's editor on an instance: made once by init, the forms built
// on the first size request and kept while the host opens and closes the
// editor's window, and the host's automation highlight codes.
#include "korvane/UserMessages.h"
#include "gp/src/Common/Rect_GP.h"
#include "rtas/NativeRtasProcess_RTAS.h"
#include "src/Products/Korvane/KorvaneEditor_APP.h"
#include "src/Products/Korvane/KorvanePlugIn_APP.h"
#include "src/Products/Korvane/Startup_APP.h"
#include "src/database/Database_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/database/UIDatabaseKV_DB.h"
#include "uia/src/Events/EventData_UIA.h"
#include <stdexcept>
#include "src/gui/KorvaneFormManagerKV_GUI.h"
#include "src/gui/Preferences/PreferencesForm_GUI.h"
#include "src/gui/DNDShadowControl_GUI.h"
#include "uia/src/Services/CGPicture_UIA.h"
#include "gp/src/Common/Region_GP.h"
#include "src/gui/GuiPreferences_GUI.h"
#include "src/gui/KorvaneWindowBase_GUI.h"
#include "src/Products/Korvane/TargetInfo_DB.h"
#include "src/components/Stompdesk2/Stompdesk2Interface_COMP.h"
#include "gp/src/Common/IMessageBoxImpl_GP.h"
#include "gp/src/Common/Message_GP.h"
#include "xhl/src/KV2Control_XHL.h"
#include "uia/src/Headless/MenuTrackerHeadless_UIA.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/database/Rack_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "xhl/src/SimulatedDevice_XHL.h"
#include "uia/src/Services/Window_UIA.h"
#include "uia/src/Headless/WindowSystemHeadless_UIA.h"
#include "uia/src/Services/AttachedWindow_UIA.h"
#include "uia/src/Services/WindowCreateData_UIA.h"
#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Controls/ControlListener_XGL.h"
#include "xgl/src/Controls/PopupMenuControl_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <gtest/gtest.h>

#include <memory>

namespace ProductEditor_test {

using namespace QZ;
using VANE::APP::KorvaneEditor;
using VANE::APP::KorvanePlugIn;

namespace {

// Holds the same four values as rtas_test::kStereo in HostInstance.h, which is not included here,
// so a change to one does not reach the other.
const HOSTLIB::EffectType kStereo{0x717A5353, 1, 1, "urn:quazar:korvane2:qzSS"};

// Each test gets its own instance: the constructor starts the library, makes and initialises a
// process and sees that an editor exists, and the destructor takes it all down in reverse. A step
// that fails leaves plugIn null instead of stopping the test, so the tests begin by asserting on
// editor() or plugIn.
struct EditorInstance : ::testing::Test {
    EditorInstance()
    {
        // The window system is chosen before the start-up and before the process exists, so
        // neither runs with the automatic choice still in force. The tests that call getHeadless()
        // depend on this choice.
        UIA::DETAIL::WindowSystem::request(UIA::DETAIL::WindowSystem::eHeadless);
        started = __qz_rtas_startup();
        process.reset(static_cast<RTAS::NativeRtasProcess*>(RTAS::NewQZASPProcess()));
        // The process is handed plain pointers to the fixture's own members, set before effectInit
        // so that they are in place during initialisation. They have to stay valid for as long as
        // the process lives.
        process->m_pMidiNode = &midi;
        process->m_pTransport = &transport;
        // effectInit is skipped when the start-up failed; initialised is then false, plugIn stays
        // null and editor() answers null.
        initialised = started && process->effectInit(kStereo, 48000.0);
        plugIn = initialised ? dynamic_cast<KorvanePlugIn*>(process->getSynth()) : nullptr;
        // effectInit may already have produced an editor, and then nothing is done here. Otherwise
        // the resource manager has to be set before init, which makes the editor.
        if (plugIn != nullptr && plugIn->getEditor() == nullptr) {
            plugIn->setResourceManager(&resources); // no skin here: empty forms
            plugIn->init();
        }
    }
    ~EditorInstance() override
    {
        // The process ends first, while the library is still started and the MIDI node and
        // transport it points to still exist. plugIn was obtained from it and must not be used
        // after this line. The shutdown follows only when the start-up succeeded, which keeps the
        // calls paired.
        process.reset();
        if (started)
            __qz_rtas_shutdown();
        UIA::DETAIL::WindowSystem::request(UIA::DETAIL::WindowSystem::eAutomatic);
    }
    // Null both when there is no plug-in and when it has no editor, as a cast of null stays null.
    // The cast is unchecked, so it relies on the plug-in's editor being a KorvaneEditor.
    KorvaneEditor* editor() const { return plugIn != nullptr ? static_cast<KorvaneEditor*>(plugIn->getEditor()) : nullptr; }

    bool started = false;
    bool initialised = false;
    HOSTLIB::MidiNode midi;
    HOSTLIB::HostTransport transport;
    // Lent to the plug-in by address, and in one test to a second instance or to a main window as
    // well, so it is declared ahead of the process and outlives it.
    XGL::ResourceManager resources;
    std::unique_ptr<RTAS::NativeRtasProcess> process;
    KorvanePlugIn* plugIn = nullptr;
};

} // namespace

TEST_F(EditorInstance, InitTwiceMakesOneEditor)
{
    ASSERT_NE(editor(), nullptr);
    RTAS::EditorBase* first = plugIn->getEditor();
    // The fixture has already made sure that an editor exists, so this call is a repeat: it must
    // still answer true, and must leave the same editor object in place, since others may hold its
    // pointer.
    EXPECT_TRUE(plugIn->init());
    EXPECT_EQ(plugIn->getEditor(), first);
    // The editor's link back must lead to this very instance.
    EXPECT_EQ(first->getSynth(), plugIn);
}

TEST_F(EditorInstance, SizeRequestsBuildTheFormsOnceAndTieThemToTheDatabase)
{
    ASSERT_NE(editor(), nullptr);
    GP::Point size;
    plugIn->getWindowSize(size);
    auto& forms = editor()->getKorvaneFormManager();
    const uint32_t count = forms.getFormCount();
    // A lower bound, not the exact number, so that adding a form does not break the test; the
    // exact count matters only in the comparison after the second request.
    EXPECT_GE(count, 10u);
    GP::Point again;
    plugIn->getWindowSize(again);
    EXPECT_EQ(forms.getFormCount(), count);
    EXPECT_EQ(size, again);
    EXPECT_EQ(size, forms.getSize());
    ASSERT_NE(forms.getDatabasePtr(), nullptr);
    // Follows the link both ways: from the form manager to its database, on to the UI database,
    // and from there back to the same form manager.
    EXPECT_EQ(forms.getDatabasePtr()->getUIDatabase()->getFormManager(), &forms);
}

TEST_F(EditorInstance, OpeningAndClosingTheHostWindowKeepsTheForms)
{
    ASSERT_NE(editor(), nullptr);
    GP::Point size;
    plugIn->getWindowSize(size);
    auto* system = UIA::DETAIL::WindowSystemHeadless::getHeadless();
    ASSERT_NE(system, nullptr);
    // The host's window is made once and used in all five cycles; the attachment and the editor's
    // window are made anew in each.
    void* host = system->createForeignWindow(GP::Rect(0, 0, 640, 480));
    auto& forms = editor()->getKorvaneFormManager();
    const uint32_t count = forms.getFormCount();
    for (int cycle = 0; cycle < 5; ++cycle) {
        // Local to the loop body, so it is destroyed at the end of each cycle, after
        // editor()->destroy() has removed the child window that names it as parent.
        UIA::AttachedWindow attached;
        ASSERT_TRUE(attached.attach(host));
        UIA::WindowBase::CreateData data;
        data.setParent(&attached);
        ASSERT_TRUE(editor()->getRTASWindow().create(data));
        // Called after the window is created, as its counterpart onEditorClose is called before
        // the window is destroyed.
        editor()->onEditorOpen();
        // Kept in a variable because it is needed again after destroy(), to show that the window
        // system no longer knows this handle.
        void* handle = editor()->getOSHandle();
        EXPECT_NE(system->findWindow(handle), nullptr);
        EXPECT_TRUE(forms.getDatabasePtr()->getUIDatabase()->hasOpenWindow());
        editor()->onEditorClose();
        editor()->destroy();
        EXPECT_EQ(system->findWindow(handle), nullptr);
        // Compared with the count from before the first cycle, so a form lost or added in any
        // cycle shows up, even if a later one would have hidden it.
        EXPECT_EQ(forms.getFormCount(), count);
    }
}

TEST_F(EditorInstance, HighlightCodesReachTheControlBothWays)
{
    ASSERT_NE(editor(), nullptr);
    GP::Point size;
    plugIn->getWindowSize(size);
    // The form is built by hand so that the test knows exactly which control answers to automation
    // ID 7. It is sized and initialised before the manager gets it.
    auto* form = new XGL::Form();
    auto* control = new XGL::Control();
    control->setPosition(GP::Rect(0, 0, 20, 20));
    control->setAutomationID(7);
    form->addControl(control);
    form->resize(GP::Point(40, 40));
    form->init();
    auto& forms = editor()->getKorvaneFormManager();
    forms.addForm(form, GP::Rect(0, 0, 40, 40), true);
    struct Case {
        int32_t code;
        XGL::Control::eAutomationState state;
        int32_t back;
    };
    // Each row is the host's code, the state the control must take and the code read back. The two
    // numberings differ: code 1 becomes state 4 and reads back as 1, code 4 becomes state 5 and
    // reads back as 4. Code 7 has no state of its own, so it gives state 0 and reads back as 0;
    // that 7 has nothing to do with the automation ID.
    const Case cases[] = {{0, XGL::Control::eAutomationState(0), 0}, {1, XGL::Control::eAutomationState(4), 1},
                          {2, XGL::Control::eAutomationState(2), 2}, {3, XGL::Control::eAutomationState(3), 3},
                          {4, XGL::Control::eAutomationState(5), 4}, {7, XGL::Control::eAutomationState(0), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        plugIn->setControlColor(7, c.code);
        EXPECT_EQ(control->getAutomationState(7), c.state);
        EXPECT_EQ(plugIn->getControlColor(7), c.back);
    }
    // No control was given automation ID 8 here; asking for its colour answers 0, the same as for
    // a control without a highlight.
    EXPECT_EQ(plugIn->getControlColor(8), 0);
    // The form leaves the manager before it is deleted, so the manager is not left holding a
    // pointer to freed memory.
    forms.removeForm(form);
    delete form;
}

namespace {

// The editor's window open in a host window of the headless system.
struct OpenEditor : EditorInstance {
    // A constructor cannot use the ASSERT macros, so without an editor it returns quietly and
    // leaves host null; the test's own first assertion reports it. The size request comes before
    // the window, so the forms are already built when it is created. Unlike the open-and-close
    // test, this does not call onEditorOpen.
    OpenEditor()
    {
        if (editor() == nullptr)
            return;
        GP::Point size;
        plugIn->getWindowSize(size);
        host = UIA::DETAIL::WindowSystemHeadless::getHeadless()->createForeignWindow(GP::Rect(0, 0, 640, 480));
        attached.attach(host);
        UIA::WindowBase::CreateData data;
        data.setParent(&attached);
        editor()->getRTASWindow().create(data);
    }
    // Runs before the base destructor and before the member attached is destroyed, so the editor,
    // its process and the parent window all still exist while the window is taken down. The isNull
    // check covers a window that was never created or that a test has already destroyed.
    ~OpenEditor() override
    {
        if (editor() != nullptr && !editor()->isNull())
            editor()->destroy();
    }
    VANE::GUI::KorvaneFormManagerKV& forms() { return editor()->getKorvaneFormManager(); }
    // Delivers one timer event by hand. Tests move time on by calling this, so the number of ticks
    // is exact and does not depend on a clock.
    void tick()
    {
        UIA::TimerEventData timer;
        forms().onEvent(UIA::eEvtTimer, &timer);
    }
    void* host = nullptr;
    UIA::AttachedWindow attached;
};

} // namespace

TEST_F(OpenEditor, QueuedMessagesShowOnePerTickOnceTheWindowExists)
{
    ASSERT_NE(editor(), nullptr);
    ASSERT_TRUE(forms().getDatabasePtr()->getUIDatabase()->hasOpenWindow());
    VANE::DB::UIDatabaseBase::showMessage("first");
    VANE::DB::UIDatabaseBase::showMessage("second");
    VANE::DB::UIDatabaseBase::showMessage("third");
    // Three messages are queued and two ticks follow: the first takes "first", the second takes
    // "second", and "third" must still be waiting.
    tick();
    tick();
    std::string left;
    ASSERT_TRUE(VANE::DB::UIDatabaseBase::getMessageToShow(left));
    EXPECT_EQ(left, "third"); // oldest first, one per tick
    // The queue is now empty. It is reached through static functions and not through an instance,
    // so emptying it also keeps messages from leaking into later tests.
    EXPECT_FALSE(VANE::DB::UIDatabaseBase::getMessageToShow(left));
}

TEST_F(OpenEditor, ThePluginLeavesUnhandledKeysToTheHost)
{
    ASSERT_NE(editor(), nullptr);
    UIA::KeyDownEventData key;
    key.key = 'a';
    // False tells the caller that the key was not used, which is what lets a host act on it. In
    // the stand-alone window an ordinary key gets true instead.
    EXPECT_FALSE(forms().onEvent(UIA::eEvtKeyDown, &key));
    EXPECT_FALSE(forms().onEvent(UIA::eEvtKeyUp, &key));
}

TEST_F(OpenEditor, ImplicitLearnInfoWaitsForAUserEventNotATick)
{
    ASSERT_NE(editor(), nullptr);
    auto* ui = dynamic_cast<VANE::DB::UIDatabaseKV*>(forms().getDatabasePtr()->getUIDatabase());
    ASSERT_NE(ui, nullptr);
    ui->scheduleImplicitLearnedInfo();
    // A tick is an event too, but it must leave the pending flag alone; otherwise the information
    // would be dealt with before the user did anything. The mouse move below is what clears it.
    tick();
    EXPECT_TRUE(ui->isImplicitLearnedInfoPending());
    UIA::MouseMoveEventData move;
    forms().onEvent(UIA::eEvtMouseMove, &move);
    EXPECT_FALSE(ui->isImplicitLearnedInfoPending());
}

// The event sent by the test is the outermost one, and the mouse move sent from inside the form's
// handler is nested in it. The scheduled work must still be pending after the nested event, and
// must be done once the outer event has ended, although it ends with an exception.
TEST_F(OpenEditor, PostEventWorkRunsAfterTheOutermostEventAlsoWhenItThrows)
{
    ASSERT_NE(editor(), nullptr);
    auto* ui = dynamic_cast<VANE::DB::UIDatabaseKV*>(forms().getDatabasePtr()->getUIDatabase());
    ASSERT_NE(ui, nullptr);
    // A form whose handler of an event of its own sends a nested event,
    // then throws.
    constexpr uint32_t kOwnEvent = 424242;
    struct Thrower : XGL::Form {
        VANE::GUI::KorvaneFormManagerKV* manager = nullptr;
        VANE::DB::UIDatabaseKV* ui = nullptr;
        // Stored instead of checked on the spot, as the handler leaves by throwing; the test reads
        // it afterwards through the form pointer.
        bool pendingInside = false;
        bool onEvent(uint32_t event, UIA::EventData* data) override
        {
            // Other events go to the base class, including the nested mouse move should it reach
            // this form. Throwing for kOwnEvent alone keeps the nesting to one level.
            if (event != kOwnEvent)
                return XGL::Form::onEvent(event, data);
            UIA::MouseMoveEventData move;
            manager->onEvent(UIA::eEvtMouseMove, &move); // nested: no post-event work yet
            pendingInside = ui->isImplicitLearnedInfoPending();
            throw std::runtime_error("form failed");
        }
    };
    auto* form = new Thrower();
    auto* thrower = form;
    thrower->manager = &forms();
    thrower->ui = ui;
    form->resize(GP::Point(50, 50));
    form->init();
    forms().addForm(form, GP::Rect(0, 0, 50, 50), true);
    ui->scheduleImplicitLearnedInfo();
    UIA::EventData own;
    // The exception must come through to the caller, not be swallowed by the manager.
    EXPECT_THROW(forms().onEvent(kOwnEvent, &own), std::runtime_error);
    EXPECT_TRUE(thrower->pendingInside);
    EXPECT_FALSE(ui->isImplicitLearnedInfoPending());
    // The depth has to return to 0 on the exceptional path as well; if it stayed at 1, no later
    // event would count as outermost and post-event work would no longer run.
    EXPECT_EQ(forms().getEventDepth(), 0);
    forms().removeForm(form);
    delete form;
}

namespace {

// The stand-alone main window on the headless window system, tied to the
// instance; a screen that refuses full screen on request.
struct MainWindow : VANE::GUI::KorvaneWindowKV {
    using KorvaneWindowKV::KorvaneWindowKV;
    // The flag is read at each call, so a test can open the window normally and make it refuse
    // afterwards. A refusal returns before the base class is called and leaves screen untouched.
    bool beginFullScreen(GP::Point& screen) override
    {
        return !refuse && KorvaneWindowKV::beginFullScreen(screen);
    }
    bool refuse = false;
};

// The stand-alone setting is static and so shared by all tests. It is switched on after the base
// constructor has started the instance, and off again before the base destructor ends it, so that
// later plug-in tests do not see it.
struct StandaloneWindow : EditorInstance {
    StandaloneWindow() { VANE::DB::TargetInfo::setStandalone(true); }
    ~StandaloneWindow() override { VANE::DB::TargetInfo::setStandalone(false); }
    // Creates the window, ties its form manager to the fixture's instance, shows it and puts it at
    // (30, 40), the place that the geometry tests expect back. A failed ASSERT in here ends this
    // helper but not the calling test.
    void open(MainWindow& window)
    {
        UIA::WindowBase::CreateData data;
        ASSERT_TRUE(window.create(data));
        VANE::APP::KorvaneEditor::attachToInstance(
            static_cast<VANE::GUI::KorvaneFormManagerKV&>(*window.getKorvaneFormManager()), plugIn);
        window.show(true);
        window.setPosition(GP::Point(30, 40), false);
    }
    // The default of -1 differs from the stored values the tests look for, 0 and 1 or a
    // coordinate, so a preference that was never written fails the check.
    static int preference(const char* key) { return VANE::GUI::readIntPreference(key, -1); }
};

} // namespace

TEST_F(StandaloneWindow, FullScreenTwiceIsOnceAndLeavingRestoresTheGeometry)
{
    ASSERT_NE(plugIn, nullptr);
    MainWindow window(&resources);
    open(window);
    const GP::Point size = window.getSize(false);
    window.setFullScreen(true);
    // The repeat must not save the geometry again: the window now fills the screen, so saving
    // would replace (30, 40) and the old size, and the checks after toggleFullScreen would fail.
    window.setFullScreen(true);
    EXPECT_TRUE(window.getFullScreen());
    EXPECT_EQ(preference("FullScreen"), 1);
    EXPECT_EQ(window.getSize(true), UIA::Window::getMaxClientRectSize());
    window.toggleFullScreen();
    EXPECT_FALSE(window.getFullScreen());
    EXPECT_EQ(preference("FullScreen"), 0);
    EXPECT_EQ(window.getPosition(false), GP::Point(30, 40));
    EXPECT_EQ(window.getSize(false), size);
}

TEST_F(StandaloneWindow, DestroyedInFullScreenItStoresThePlaceBefore)
{
    ASSERT_NE(plugIn, nullptr);
    MainWindow window(&resources);
    open(window);
    window.setFullScreen(true);
    // Destroyed without leaving full screen first. The stored place must be the windowed one, (30,
    // 40), and not the position the window has while it fills the screen.
    window.destroy();
    EXPECT_EQ(preference("WindowPosX"), 30);
    EXPECT_EQ(preference("WindowPosY"), 40);
}

TEST_F(StandaloneWindow, AFailedFullScreenShowsTheWindowAgainWindowed)
{
    ASSERT_NE(plugIn, nullptr);
    MainWindow window(&resources);
    open(window);
    // Set after open(), so that the window is up and visible before the attempt fails.
    window.refuse = true;
    window.setFullScreen(true);
    EXPECT_FALSE(window.getFullScreen());
    EXPECT_TRUE(window.isVisible());
    // The preference has to record the outcome, windowed, and not the full screen that was asked
    // for.
    EXPECT_EQ(preference("FullScreen"), 0);
}

TEST_F(StandaloneWindow, KeysBecomeKeyboardEventsButNotWithCommandOrForwardDelete)
{
    ASSERT_NE(plugIn, nullptr);
    MainWindow window(&resources);
    open(window);
    auto& forms = *window.getKorvaneFormManager();
    // One event object serves for the press and the release; the event code passed to onEvent
    // tells them apart.
    UIA::KeyDownEventData key;
    key.key = 'q';
    EXPECT_TRUE(forms.onEvent(UIA::eEvtKeyDown, &key));
    EXPECT_TRUE(forms.onEvent(UIA::eEvtKeyUp, &key));
    key.key = VANE::GUI::KorvaneFormManagerBase::kKeyForwardDelete;
    EXPECT_FALSE(forms.onEvent(UIA::eEvtKeyDown, &key));
    EXPECT_FALSE(forms.onEvent(UIA::eEvtKeyUp, &key)); // its release is queued, unanswered
}

TEST_F(StandaloneWindow, EscapeEndsFullScreen)
{
    ASSERT_NE(plugIn, nullptr);
    MainWindow window(&resources);
    open(window);
    window.setFullScreen(true);
    UIA::KeyDownEventData key;
    key.key = VANE::GUI::KorvaneFormManagerBase::kKeyEscape;
    // The answer is ignored here; what counts is that a key handled by the form manager changes
    // the state of the window that owns it.
    window.getKorvaneFormManager()->onEvent(UIA::eEvtKeyDown, &key);
    EXPECT_FALSE(window.getFullScreen());
}

// A state saved while the editor is open carries its layout; an instance
// whose editor exists takes it back, one without an editor skips it.
TEST_F(EditorInstance, SavedStateRestoresTheEditorsLayout)
{
    ASSERT_NE(editor(), nullptr);
    GP::Point size;
    plugIn->getWindowSize(size);
    auto& forms = editor()->getKorvaneFormManager();
    // This flips the setting instead of setting it. A new editor starts with the box hidden, as
    // the second instance shows further down, so one call makes it visible.
    forms.switchComponentBoxVisibility();
    forms.setLiveMode(true);
    forms.setOpenPreferencesPage(2);
    // The size is asked for after the layout changes, so that the buffer fits the state as it is
    // now.
    std::vector<uint8_t> record(size_t(process->getChunkSize()));
    ASSERT_TRUE(process->getChunk(record.data(), uint32_t(record.size())));

    // A second instance with its editor open.
    std::unique_ptr<RTAS::NativeRtasProcess> other(static_cast<RTAS::NativeRtasProcess*>(RTAS::NewQZASPProcess()));
    HOSTLIB::MidiNode otherMidi;
    HOSTLIB::HostTransport otherTransport;
    other->m_pMidiNode = &otherMidi;
    other->m_pTransport = &otherTransport;
    // A second start-up while the fixture's is still in force. It is matched by the shutdown at
    // the end of this test, and the fixture's destructor makes its own.
    ASSERT_TRUE(__qz_rtas_startup());
    ASSERT_TRUE(other->effectInit(kStereo, 48000.0));
    auto* otherPlugIn = dynamic_cast<KorvanePlugIn*>(other->getSynth());
    ASSERT_NE(otherPlugIn, nullptr);
    if (otherPlugIn->getEditor() == nullptr) {
        otherPlugIn->setResourceManager(&resources);
        otherPlugIn->init();
    }
    ASSERT_NE(otherPlugIn->getEditor(), plugIn->getEditor()); // two instances, two editors
    GP::Point otherSize;
    // Asks for the size so that the second editor has its forms before the state arrives; the
    // restored layout is applied to those.
    otherPlugIn->getWindowSize(otherSize);
    auto& otherForms = static_cast<KorvaneEditor*>(otherPlugIn->getEditor())->getKorvaneFormManager();
    // Shows the starting value, so the true read after setChunk must come from the record.
    EXPECT_FALSE(otherForms.getComponentBoxVisibility());
    ASSERT_TRUE(other->setChunk(record.data(), uint32_t(record.size())));
    EXPECT_TRUE(otherForms.getComponentBoxVisibility());
    EXPECT_TRUE(otherForms.getLiveMode());
    EXPECT_EQ(otherForms.getOpenPreferencesPage(), 2);
    // The preferences panel itself opens on the page.
    auto* preferences = dynamic_cast<VANE::GUI::PreferencesForm*>(otherForms.getPreferencesForm());
    EXPECT_NE(preferences, nullptr);
    // If the cast failed, -1 is compared with 2, which reports a failure instead of following a
    // null pointer.
    EXPECT_EQ(preferences != nullptr ? preferences->getOpenPage() : -1, 2);
    // As a local declared before otherMidi and otherTransport, the process would outlive both if
    // left to the end of the scope. Ending it here keeps its pointers valid to the last, and puts
    // its end before the shutdown.
    other.reset();
    __qz_rtas_shutdown();
}

TEST_F(OpenEditor, WithoutAConnectedControllerTheCalibrationPromptWaits)
{
    ASSERT_NE(editor(), nullptr);
    ASSERT_FALSE(forms().isCalibrationDone());
    tick();
    tick();
    // No controller: nothing was asked, the preference stays 0 and the next
    // tick tries again.
    EXPECT_FALSE(forms().isCalibrationDone());
    // The default is 0 as well, so a preference never written and one written as 0 read the same;
    // a 1 would mean that the prompt had been counted as done.
    EXPECT_EQ(VANE::GUI::readIntPreference("DK2Calibrated", 0), 0);
    std::string message;
    EXPECT_FALSE(VANE::DB::UIDatabaseBase::getMessageToShow(message));
}

namespace {

// A simulated foot controller plugged in before the instance starts, and
// taken away after it ends.
struct PluggedController {
    PluggedController() { XHL::DeviceBackend::setFactory(&plug); }
    ~PluggedController() { XHL::DeviceBackend::setFactory(nullptr); }
    // Builds a new device at each call and hands over its ownership. It is static, so it can be
    // given to setFactory as a plain function.
    static std::unique_ptr<XHL::DeviceBackend> plug()
    {
        auto device = std::make_unique<XHL::SimulatedDevice>();
        device->addCandidate("Stompdesk2");
        return device;
    }
};

// The order of the bases matters: PluggedController is constructed first, so the factory is in
// place before OpenEditor starts the instance, and it is destroyed last, after the instance has
// ended.
struct OpenEditorWithController : PluggedController, OpenEditor {
    // Runs while the instance still exists. It stops the calibration that the prompt began and
    // puts the preference back to 0, so that a later test starts as not calibrated.
    ~OpenEditorWithController() override
    {
        VANE::COMP::Stompdesk2Interface::endCalibration();
        VANE::GUI::writeIntPreference("DK2Calibrated", 0);
    }
};

// Message boxes the editor shows, answered at once.
struct RecordedBoxes : GP::DETAIL::IMessageBoxImpl {
    // Installing this backend returns the one in use before, which the destructor puts back. The
    // object must therefore live for as long as boxes may be shown.
    RecordedBoxes() : previous(GP::Message::setWindowBackend(this)) {}
    ~RecordedBoxes() override { GP::Message::setWindowBackend(previous); }
    bool isAvailable() const override { return true; }
    // Notes the text and answers true at once, so nothing waits for a user. The size of texts is
    // the number of boxes shown.
    bool run(GP::DETAIL::MessageImpl&, const char*, const char* text) override
    {
        texts.emplace_back(text);
        return true;
    }
    GP::DETAIL::IMessageBoxImpl* previous;
    std::vector<std::string> texts;
};

} // namespace

TEST_F(OpenEditorWithController, WithAConnectedControllerTheCalibrationPromptShowsOnce)
{
    ASSERT_NE(editor(), nullptr);
    ASSERT_NE(VANE::COMP::Stompdesk2Interface::getController(), nullptr);
    ASSERT_TRUE(VANE::COMP::Stompdesk2Interface::getController()->isConnected());
    ASSERT_FALSE(forms().isCalibrationDone());
    RecordedBoxes boxes;
    // Four ticks but one expected box: comparing the whole list fails both when the prompt is
    // missing and when a later tick shows it again.
    for (int i = 0; i < 4; ++i)
        tick();
    EXPECT_TRUE(forms().isCalibrationDone());
    EXPECT_EQ(VANE::GUI::readIntPreference("DK2Calibrated", 0), 1);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{VANE::COMP::Stompdesk2Interface::kCalibrationText});
    for (int pedal = 0; pedal < 3; ++pedal)
        EXPECT_TRUE(VANE::COMP::Stompdesk2Interface::getCalibrator(pedal).isCalibrating()) << pedal;
}

namespace {

// The target menu of the open editor's UI database, answered by the
// scripted menu tracker.
struct TargetMenu : OpenEditor {
    // The tracker is one shared object, so it is cleared before and after each test; a script or a
    // list of shown menus left over would otherwise change the next one.
    TargetMenu() { tracker().reset(); }
    ~TargetMenu() override { tracker().reset(); }
    static UIA::DETAIL::MenuTrackerHeadless& tracker() { return UIA::DETAIL::MenuTrackerHeadless::getDefault(); }
    VANE::DB::UIDatabaseKV* ui() { return dynamic_cast<VANE::DB::UIDatabaseKV*>(forms().getDatabasePtr()->getUIDatabase()); }
    VANE::DB::Rack& rack() { return *forms().getDatabasePtr()->getSoundDatabase()->getRack(); }
    // The parameters offered to outside control, fixed components first,
    // each component's by display name.
    std::vector<VANE::COMP::ParameterBase*> offered()
    {
        std::vector<VANE::COMP::ParameterBase*> fixed;
        std::vector<VANE::COMP::ParameterBase*> others;
        for (int i = 0; i < rack().getNumComponents(); ++i) {
            // Empty places in the rack and components without audio are skipped, as they have no
            // parameters to offer.
            VANE::COMP::Component* component = rack().getComponentAt(i, false);
            if (component == nullptr || !component->hasAudio())
                continue;
            // An entry counts when its flag bit 0x40 is set. Within a component the collection's
            // own order is kept, and the tests compare it with the order of the menu.
            for (const auto& entry : component->getAudio()->getParameterCollection())
                if ((entry.second->getFlags() & 0x40u) != 0)
                    (component->isFix() ? fixed : others).push_back(entry.second);
        }
        fixed.insert(fixed.end(), others.begin(), others.end());
        return fixed;
    }
    // The scripted tracker answers while the menu opens.
    VANE::COMP::ParameterBase* pick(bool& chosen)
    {
        VANE::COMP::ParameterBase* picked = nullptr;
        chosen = false;
        const bool shown = ui()->doTargetMenu(GP::Point(10, 10), [&](VANE::COMP::ParameterBase* parameter, bool made) {
            picked = parameter;
            chosen = made;
        });
        EXPECT_TRUE(shown);
        EXPECT_FALSE(ui()->isTargetMenuOpen());
        return picked;
    }
    // Uses the form of the menu that also changes what the given controller drives. The result
    // stays null if the callback is not called, so null covers both nothing chosen and nothing to
    // clear.
    VANE::COMP::ParameterBase* assign(VANE::AUDIO::Event::RealEventFingerprint key)
    {
        VANE::COMP::ParameterBase* assigned = nullptr;
        EXPECT_TRUE(ui()->doTargetMenu(GP::Point(10, 10), key,
                                       [&](VANE::COMP::ParameterBase* parameter) { assigned = parameter; }));
        return assigned;
    }
    VANE::COMP::ParameterBase* choose(std::vector<int> path, bool& chosen)
    {
        // The script has to be set before the menu opens, because the tracker answers during the
        // call in pick.
        tracker().choosePath(std::move(path));
        return pick(chosen);
    }
};

} // namespace

TEST_F(TargetMenu, NothingChosenClearAndTheFirstFixedParameter)
{
    ASSERT_NE(editor(), nullptr);
    ASSERT_NE(ui(), nullptr);
    bool chosen = true;
    tracker().dismiss();
    EXPECT_EQ(pick(chosen), nullptr);
    EXPECT_FALSE(chosen);
    ASSERT_EQ(tracker().getShown().size(), 1u);
    // The menu itself takes number 1000 and its sub-menus and commands count on from there, which
    // is why the other checks can address them by number.
    EXPECT_EQ(tracker().getShown()[0].menuId, 1000);

    EXPECT_EQ(choose({0}, chosen), nullptr); // "Clear"
    EXPECT_TRUE(chosen);

    const std::vector<VANE::COMP::ParameterBase*> all = offered();
    ASSERT_FALSE(all.empty());
    // Menu 1000, "Fixed Components" 1001, the first component's menu 1002,
    // its first parameter 1003.
    tracker().chooseCommand(1003);
    EXPECT_EQ(pick(chosen), all.front());
    EXPECT_TRUE(chosen);
}

// Every command of the menu, by its number: exactly the offered parameters,
// in order, with the menus' own numbers in between.
TEST_F(TargetMenu, ListsExactlyTheParametersOfferedToOutsideControl)
{
    ASSERT_NE(editor(), nullptr);
    const std::vector<VANE::COMP::ParameterBase*> all = offered();
    std::vector<VANE::COMP::ParameterBase*> listed;
    int menusSkipped = 0;
    // Opens the menu once per number, from the first component's menu on, until as many parameters
    // are found as were offered. The upper limit allows 200 numbers for sub-menus: with 50
    // parameters the last one tried is 1251. If the menu lists too few, the loop still ends and
    // the comparison below fails.
    for (int id = 1002; listed.size() < all.size() && id < 1002 + int(all.size()) + 200; ++id) {
        bool chosen = false;
        tracker().chooseCommand(id);
        VANE::COMP::ParameterBase* parameter = pick(chosen);
        if (parameter != nullptr)
            listed.push_back(parameter);
        else
            ++menusSkipped; // a component's sub-menu, which is no command
    }
    EXPECT_EQ(listed, all);
    // Number 1002 is a sub-menu, so at least one must have been skipped; none would mean that the
    // numbering had shifted.
    EXPECT_GT(menusSkipped, 0);
    for (VANE::COMP::ParameterBase* parameter : listed)
        EXPECT_TRUE(parameter->hasFlag(VANE::COMP::ParameterBase::kAutomatable)) << parameter->getDisplayName();
}

// A controller picked for a parameter drives it; "Clear" takes it away
// again and answers the parameter it drove; "Clear" for a controller that
// drives nothing removes nothing.
TEST_F(TargetMenu, AssignsAndClearsAController)
{
    ASSERT_NE(editor(), nullptr);
    const std::vector<VANE::COMP::ParameterBase*> all = offered();
    ASSERT_FALSE(all.empty());
    VANE::DB::RemoteControlDatabase& remote = forms().getDatabasePtr()->getRealTimeControlDB()->getRemoteControlDB();
    const VANE::AUDIO::Event::RealEventFingerprint key{0x00004214u}; // computer key 'B'

    tracker().chooseCommand(1003);
    EXPECT_EQ(assign(key), all.front());
    EXPECT_EQ(remote.findEventListener(key), all.front());
    // Dismissing the menu must leave the assignment made above as it is, so the controller still
    // finds the same parameter.
    tracker().dismiss();
    EXPECT_EQ(assign(key), nullptr);
    EXPECT_EQ(remote.findEventListener(key), all.front());
    tracker().choosePath({0});
    EXPECT_EQ(assign(key), all.front());
    EXPECT_EQ(remote.findEventListener(key), nullptr);
    // Checked from both sides: the controller no longer finds a parameter, and the parameter no
    // longer counts as remote-controlled.
    EXPECT_FALSE(remote.hasRemoteControl(all.front()));
    tracker().choosePath({0});
    EXPECT_EQ(assign(key), nullptr);
}

namespace {

// Notes the control ID and event code of each call in order, and answers false.
struct HeardEvents : XGL::ControlListener {
    bool onControlEvent(uint32_t controlID, uint32_t event, XGL::ControlEventData*) override
    {
        heard.push_back({controlID, event});
        return false;
    }
    std::vector<std::pair<uint32_t, uint32_t>> heard;
};

} // namespace

// The shared context menu: each caller that shows it becomes its only
// listener, so a choice reaches the caller that opened the menu.
TEST_F(OpenEditor, TheContextMenuHasOneListenerTheCallerThatShowedItLast)
{
    ASSERT_NE(editor(), nullptr);
    auto* ui = dynamic_cast<VANE::DB::UIDatabaseKV*>(forms().getDatabasePtr()->getUIDatabase());
    ASSERT_NE(ui, nullptr);
    XGL::PopupMenuControl& menu = ui->getContextMenu();
    EXPECT_EQ(menu.getID(), 55488u);
    EXPECT_EQ(menu.getStandardFontID(), 14u);

    HeardEvents first;
    HeardEvents second;
    ui->showContextMenu(GP::Point(20, 30), &first);
    EXPECT_TRUE(menu.isOpen());
    EXPECT_EQ(menu.getListenerCount(), 1u);
    ui->showContextMenu(GP::Point(40, 50), &second);
    EXPECT_TRUE(menu.isOpen());
    EXPECT_EQ(menu.getListenerCount(), 1u);
    first.heard.clear(); // what the menu told while it opened and closed
    second.heard.clear();
    // Sends an event straight through the menu's listeners instead of choosing an entry, which
    // shows who would hear a choice: the second caller, with the menu's ID first and the event
    // second.
    menu.notifyListeners(100001, nullptr, false);
    EXPECT_TRUE(first.heard.empty());
    EXPECT_EQ(second.heard, (std::vector<std::pair<uint32_t, uint32_t>>{{55488u, 100001u}}));
    // Shown again by the same caller: still one listener.
    ui->showContextMenu(GP::Point(40, 50), &second);
    EXPECT_EQ(menu.getListenerCount(), 1u);
    menu.close();
    EXPECT_FALSE(menu.isOpen());
}

// The about box opens as a child of the editor's window, centred over its
// client area (halves truncated, also for a form larger than the window).
TEST(AboutScreen, CreationDataCentresTheFormOverTheWindow)
{
    struct Case {
        GP::Point position;
        GP::Point window;
        GP::Point form;
        GP::Rect expected;
    };
    // First row: left is 100 + (1000 - 280) / 2 = 460 and top is 50 + (600 - 180) / 2 = 260;
    // adding the form's size gives 740 and 440. Second row: 719 / 2 is cut to 359 and 421 / 2 to
    // 210. Third row: -79 / 2 is cut towards zero to -39, so both left and top are 10 - 39 = -29;
    // rounding down would give -30.
    const Case cases[] = {
        {{100, 50}, {1000, 600}, {280, 180}, {460, 260, 740, 440}},
        {{0, 0}, {999, 601}, {280, 180}, {359, 210, 639, 390}},
        {{10, 10}, {201, 101}, {280, 180}, {-29, -29, 251, 151}},
    };
    // Never created; the test needs just its address, to compare with the parent in the data.
    UIA::Window window;
    for (const Case& c : cases) {
        UIA::WindowBase::CreateData data;
        VANE::DB::UIDatabaseKV::makeAboutScreenData(window, c.position, c.window, c.form, data);
        EXPECT_EQ(data.m_uFlags, 0x62u);
        EXPECT_EQ(data.m_uStyle, 0x88u);
        EXPECT_EQ(data.m_pParent, &window);
        EXPECT_STREQ(data.getTitle(), "");
        EXPECT_EQ(data.m_rect, c.expected) << c.window.x << "x" << c.window.y;
    }
}

TEST_F(EditorInstance, TheAboutScreenNeedsAnOpenWindow)
{
    ASSERT_NE(editor(), nullptr);
    GP::Point size;
    plugIn->getWindowSize(size);
    auto* ui = dynamic_cast<VANE::DB::UIDatabaseKV*>(editor()->getKorvaneFormManager().getDatabasePtr()->getUIDatabase());
    ASSERT_NE(ui, nullptr);
    // The size request has built the forms but opened no window, which is the condition this test
    // is about.
    ASSERT_FALSE(ui->hasOpenWindow());
    ui->showAboutScreen(); // returns at once: no modal run without a window
}

// The drag shadow of resource 0 is a translucent near-white block in the
// editor's overlay, cut to the window area; hiding it takes it out of the
// overlay.
TEST_F(OpenEditor, TheBlankDragShadowIsATranslucentBlockClippedToTheWindow)
{
    ASSERT_NE(editor(), nullptr);
    auto* ui = dynamic_cast<VANE::DB::UIDatabaseKV*>(forms().getDatabasePtr()->getUIDatabase());
    ASSERT_NE(ui, nullptr);
    VANE::GUI::DNDShadowControl& shadow = ui->getDNDShadow();
    EXPECT_EQ(shadow.getID(), 13088u);
    EXPECT_FALSE(shadow.isVisible());
    const GP::Point area = forms().getSize();
    // Leaves room for the offsets used below, so that the points meant to be inside the window do
    // lie within it.
    ASSERT_GT(area.x, 40);
    ASSERT_GT(area.y, 40);

    // Straddling the window's bottom-right corner.
    ui->activateDNDShadow(GP::Point(area.x - 10, area.y - 10), GP::Point(30, 30), 0);
    EXPECT_TRUE(shadow.isVisible());
    EXPECT_EQ(forms().getOverlayForm().getControl(13088), &shadow);
    // The control keeps its full rectangle; the cut to the window happens when it is drawn.
    EXPECT_EQ(shadow.getPosition(), GP::Rect(area.x - 10, area.y - 10, area.x + 20, area.y + 20));

    UIA::CGPicture picture;
    // The picture is 40 pixels larger than the window each way, so that the pixels beyond its
    // edges can be read too.
    ASSERT_TRUE(picture.setSize(area.x + 40, area.y + 40, true));
    picture.clear(0xFF000000);
    EXPECT_TRUE(shadow.onDraw(picture, GP::Region(GP::Rect(0, 0, area.x + 40, area.y + 40))));
    const uint32_t inside = picture.getPixel(area.x - 5, area.y - 5) & 0xFFFFFF;
    const uint32_t channel = inside & 0xFF;
    // Multiplying the lowest channel by 0x010101 repeats it in all three, so equality means a pure
    // grey: a channel of 0x38 gives 0x383838.
    EXPECT_EQ(inside, channel * 0x010101u) << std::hex << inside; // grey: near-white over black
    // Over black, the result shows how much of the block comes through: 0x30 to 0x40 is about a
    // fifth to a quarter of full brightness. An opaque block would be far brighter.
    EXPECT_GE(channel, 0x30u);
    EXPECT_LE(channel, 0x40u);
    // This point and the next lie inside the shadow's rectangle but outside the window, so black
    // there proves the clipping. The third lies one pixel left of the block.
    EXPECT_EQ(picture.getPixel(area.x + 5, area.y - 5) & 0xFFFFFF, 0u);  // right of the window
    EXPECT_EQ(picture.getPixel(area.x - 5, area.y + 5) & 0xFFFFFF, 0u);  // below it
    EXPECT_EQ(picture.getPixel(area.x - 11, area.y - 5) & 0xFFFFFF, 0u); // left of the shadow

    // Activated again without being hidden first: the same control must move and take the new
    // size.
    ui->activateDNDShadow(GP::Point(5, 5), GP::Point(10, 10), 0); // moved, shown once
    EXPECT_EQ(forms().getOverlayForm().getControl(13088), &shadow);
    EXPECT_EQ(shadow.getPosition(), GP::Rect(5, 5, 15, 15));
    ui->deActivateDNDShadow();
    EXPECT_FALSE(shadow.isVisible());
    EXPECT_EQ(forms().getOverlayForm().getControl(13088), nullptr);
}

}  // namespace ProductEditor_test
