// xgl-demo: the toolkit's simple controls on one form in a stand-alone
// window. A knob (frame strip), a fader (handle on a track), a toggle and a
// momentary switch, a level meter that follows the knob (level) and the
// fader (peak), a scope whose sine follows the knob, a label, a sub-form
// with its own label and switch, a text field, a number field and a button
// menu of amp voices. Pictures are strips drawn here, one colour per frame.
// Every value a control reports is printed:
//   value <control id> <value>          switches and the button menu
//   value <control id> <index> <value>  knob and fader (value to 3 places)
//   value <control id> <text>           the value field, when a value is final
//   text <control id> <text>            the text field, when an edit commits
// The first line is "ready window=<id>" with the native window ID.
//
//   xgl-demo [--headless] [--screenshot FILE.png [--until-closed]]
//
// On a display the demo runs until its window is closed; without one (or
// with --headless) it plays a short scripted session (a knob drag and a
// toggle click) on the headless window system and ends. With --screenshot
// the window's content is written into a PNG and the demo ends: on a
// display once the window has been drawn, headless after the session; with
// --until-closed when the window is closed. Exit
// status: 0, 1 when the window cannot be made or the picture not written,
// 2 for bad arguments.
#include "tools/common/DemoArguments.h"
#include "tools/common/PicturePng.h"
#include "tools/common/QuitOnceDrawn.h"
#include "uia/src/Events/Application_UIA.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Headless/WindowSystemHeadless_UIA.h"
#include "uia/src/Init_UIA.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/DeviceContext_UIA.h"
#include "uia/src/Services/NativeEvent_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "uia/src/Services/PopupMenu_UIA.h"
#include "uia/src/Services/StandaloneWindow_UIA.h"
#include "uia/src/Services/WindowCreateData_UIA.h"
#include "uia/src/Services/WindowSystem_UIA.h"
#include "xgl/src/Controls/ButtonMenuControl_XGL.h"
#include "xgl/src/Controls/ControlListener_XGL.h"
#include "xgl/src/Controls/LabelControl_XGL.h"
#include "xgl/src/Controls/LevelMonitorControl_XGL.h"
#include "xgl/src/Controls/ScopeControl_XGL.h"
#include "xgl/src/Controls/SelectorControl_XGL.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Controls/SubFormControl_XGL.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"
#include "xgl/src/Controls/ValueEditControl_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Init_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"
#include "xgl/src/Windows/Window_XGL.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace QZ::XGL;
using QZ::GP::Point;
using QZ::GP::Rect;
namespace UIA = QZ::UIA;

// Control IDs; the test that drives the demo knows them and their places.
enum eDemoControl : uint32_t {
    eKnob = 10,
    eFader = 11,
    eToggle = 20,
    eMomentary = 21,
    eMeter = 30,
    eScope = 40,
    eSubForm = 50,
    eInnerSwitch = 51,
    eTitle = 60,
    eValueField = 70,
    eTextField = 71,
    eButtonMenu = 80,
    eMenuButton = 90,
};

constexpr Point kFormSize(360, 180);
constexpr uint32_t kFormColor = 0xFF303840;
constexpr uint32_t kKnobFrames = 11;
constexpr int32_t kScopeWidth = 140;

// Frame f of the knob: a blue that brightens towards red as it turns.
constexpr uint32_t knobColor(uint32_t f) { return 0xFF000000u | (40u + f * 20u) << 16 | 0x30u << 8 | (240u - f * 20u); }

// A strip of frames stacked top to bottom, frame f filled by colorOf(f).
std::unique_ptr<UIA::Picture> makeDemoStrip(int32_t w, int32_t h, uint32_t frames,
                                            const std::function<uint32_t(uint32_t)>& colorOf)
{
    auto strip = std::make_unique<UIA::Picture>();
    strip->setSize(w, h * int32_t(frames), true);
    strip->setAnimationOrientation(UIA::PictureProperties::eFramesStacked);
    strip->setNumAnimations(frames);
    for (uint32_t f = 0; f < frames; ++f)
        strip->fillArea(0, h * int32_t(f), w, h, colorOf(f));
    return strip;
}

// The meter strip: 10 level frames lit from the bottom, then 2 peak frames
// that only paint their top row (the rest is see-through).
std::unique_ptr<UIA::Picture> makeMeterStrip()
{
    constexpr int32_t w = 10;
    constexpr int32_t h = 100;
    auto strip = makeDemoStrip(w, h, 12, [](uint32_t) { return 0xFF101810u; });
    for (int32_t f = 0; f < 10; ++f) {
        const int32_t lit = (f + 1) * h / 10;
        strip->fillArea(0, f * h + h - lit, w, lit, 0xFF30D040);
    }
    for (int32_t f = 10; f < 12; ++f) {
        uint32_t* frame = strip->getData() + int64_t(f) * h * w;
        std::fill(frame, frame + int64_t(h) * w, 0u);
        std::fill(frame, frame + 2 * w, f == 10 ? 0xFFE0E040u : 0xFFFF4040u);
    }
    strip->setAlphaChannel(true);
    return strip;
}

// Prints every value report and lets the knob and fader drive the meter
// and the scope.
class DemoPanel : public ControlListener {
public:
    DemoPanel(LevelMonitorControl& meter, ScopeControl& scope) : m_meter(meter), m_scope(scope) {}

    bool onControlEvent(uint32_t id, uint32_t event, ControlEventData* data) override
    {
        if (event != eCtlValueChanged)
            return false;
        if (id == eKnob || id == eFader) {
            const auto* report = static_cast<SelectorEventData*>(data);
            std::printf("value %u %u %.3f\n", id, report->index, double(report->value));
            follow(id, report->value);
        } else {
            std::printf("value %u %u\n", id, static_cast<SwitchEventData*>(data)->value);
        }
        std::fflush(stdout);
        return false;
    }

private:
    void follow(uint32_t id, float value)
    {
        const auto level = uint32_t(std::lround(value * 255.0f));
        if (id == eFader) {
            m_meter.setPeak(level);
            return;
        }
        m_meter.setLevel(level);
        std::vector<uint32_t> columns(kScopeWidth);
        for (int32_t x = 0; x < kScopeWidth; ++x)
            columns[size_t(x)] = uint32_t(30 + std::lround(value * 28.0 * std::sin(x * 2.0 * std::numbers::pi / 35.0)));
        m_scope.setData(columns.data(), columns.size());
    }

    LevelMonitorControl& m_meter;
    ScopeControl& m_scope;
};

// A button menu choosing an amp voice; its menu opens below it and the
// chosen voice becomes its caption.
void addButtonMenu(Form& form, ControlListener& panel)
{
    auto* voice = new ButtonMenuControl;
    voice->setID(eButtonMenu);
    voice->setPosition(Rect(10, 90, 74, 108));
    voice->setMenuItems("Clean,Crunch,-,Lead");
    voice->setValue(0);
    voice->addEventListener(&panel);
    form.addControl(voice);
}

// Prints the text field's commits and the value field's final values.
class EditFieldReporter : public ControlListener {
public:
    bool onControlEvent(uint32_t id, uint32_t event, ControlEventData* data) override
    {
        if (event != eCtlValueChanged)
            return false;
        if (id == eTextField)
            std::printf("text %u %s\n", id, static_cast<TextEditControl::TextEditEventData*>(data)->text);
        else if (static_cast<ValueEditControl::ValueEditEventData*>(data)->isFinal)
            std::printf("value %u %d\n", id, static_cast<ValueEditControl::ValueEditEventData*>(data)->value.getInt());
        std::fflush(stdout);
        return false;
    }
};

// A text field (click and type, Return commits) and a number field of
// 0 .. 100 that a drag changes by one per pixel (double click to type).
void addEditFields(Form& form)
{
    static EditFieldReporter reporter;
    auto* text = new TextEditControl;
    text->setID(eTextField);
    text->setPosition(Rect(10, 150, 100, 170));
    text->setColor(0xFFE8E8D0);
    text->setHorzAlignment(eAlignNear);
    text->setVertAlignment(eAlignNear);
    text->setTextBorderLeft(2);
    text->setTextBorderTop(2);
    text->addEventListener(&reporter);
    form.addControl(text);

    auto* value = new ValueEditControl;
    value->setID(eValueField);
    value->setPosition(Rect(110, 100, 160, 120));
    value->setColor(0xFFD0E8E8);
    value->setValueMode(eValueModeInt);
    value->setSensitivity(1.0f);
    value->setTextEntry(true);
    value->addEventListener(&reporter);
    form.addControl(value);
}

// A push button that opens the controller-assignment style platform menu
// below itself: "Clear" (command 999), then sub-menus "Fixed Components"
// and "Amp 1" whose menu and command IDs count up from 1000 (Gain 1000,
// Bass 1001 and Level 1002; Bass disabled, Gain checked). The command
// chosen is printed as "menu <command>" (-1 for none).
class PlatformMenuButton : public ControlListener {
public:
    bool onControlEvent(uint32_t id, uint32_t event, ControlEventData*) override
    {
        // Once the click has ended, so that the button holds the mouse no more.
        if (id != eMenuButton || event != eCtlEditEnd)
            return false;
        Form* form = m_pButton->getForm();
        FormContainer* container = form ? form->getFormContainer() : nullptr;
        ManagerContainer* holder = container ? container->getManagerContainer() : nullptr;
        UIA::WindowBase* window = holder ? holder->getWindowBase() : nullptr;
        if (!window)
            return false;
        Point below(m_pButton->getPosition().x1, m_pButton->getPosition().y2);
        form->translatePointToWindow(below);
        // The menus live until the answer comes; the click returns at once
        // ("menu open") and the demo's loop drives the menu meanwhile.
        m_pMenus = std::make_unique<Menus>();
        Menus& menus = *m_pMenus;
        menus.root.create(1000);
        menus.root.insertCommandAt(-1, "Clear", 999, 0, 0);
        menus.fixed.create(1001);
        menus.fixed.insertCommandAt(-1, "Gain", 1000, 2, 0);
        menus.fixed.insertCommandAt(-1, "Bass", 1001, 1, 0);
        menus.root.insertSubMenuAt(-1, "Fixed Components", menus.fixed);
        menus.amp.create(1002);
        menus.amp.insertCommandAt(-1, "Level", 1002, 0, 0);
        menus.root.insertSubMenuAt(-1, "Amp 1", menus.amp);
        const uint32_t ticket = menus.root.open(window, window, false, &below, [](int command) {
            std::printf("menu %d\n", command);
            std::fflush(stdout);
        });
        std::printf(ticket != 0 ? "menu open\n" : "menu -1\n");
        std::fflush(stdout);
        return true;
    }

    void add(Form& form)
    {
        m_pButton = new SwitchControl;
        m_pButton->setID(eMenuButton);
        m_pButton->setPosition(Rect(110, 126, 158, 146));
        m_pButton->setText("menu");
        m_pButton->addEventListener(this);
        form.addControl(m_pButton);
    }

private:
    struct Menus {
        UIA::PopupMenu root;
        UIA::HPopupMenu fixed;
        UIA::HPopupMenu amp;
    };
    SwitchControl* m_pButton = nullptr;
    std::unique_ptr<Menus> m_pMenus;
};

// The demo's form and the strips its controls show.
class DemoForm {
public:
    DemoForm()
    {
        m_knobStrip = makeDemoStrip(32, 32, kKnobFrames, knobColor);
        m_handleStrip = makeDemoStrip(16, 12, 2, [](uint32_t f) { return f == 0 ? 0xFFD0D0D0u : 0xFF707070u; });
        m_toggleStrip = makeDemoStrip(48, 20, 2, [](uint32_t f) { return f == 0 ? 0xFF602020u : 0xFF20C040u; });
        m_momentaryStrip = makeDemoStrip(48, 20, 4, [](uint32_t f) {
            const uint32_t colors[] = {0xFF404870u, 0xFF6070C0u, 0xFF8090F0u, 0xFFA0B0FFu};
            return colors[f];
        });
        m_meterStrip = makeMeterStrip();

        m_form.resize(kFormSize);
        m_form.setBackgroundDrawMode(eDrawColor);
        m_form.setBackgroundColor(kFormColor);
        m_form.setResourceManager(&m_resources);
        m_form.init();

        auto* title = add(new LabelControl, eTitle, Rect(10, 8, 200, 24));
        title->setText("xgl-demo");
        title->setHorzAlignment(eAlignNear);
        title->setColor(0xFF8090A0);

        auto* knob = add(new SelectorControl, eKnob, Rect(20, 40, 52, 72));
        knob->setAnimation(true);
        knob->setSteps(kKnobFrames - 1);
        knob->setExternalPicture(m_knobStrip.get());
        // Shown as the host's automation highlight would be.
        knob->setAutomationID(1);
        knob->setAutomationState(1, Control::eAutomationYellow);

        auto* fader = add(new SelectorControl, eFader, Rect(80, 40, 96, 140));
        fader->setSteps(100);
        fader->setBackgroundDrawMode(eDrawColor);
        fader->setBackgroundColor(0xFF181818);
        fader->setExternalPicture(m_handleStrip.get());

        auto* toggle = add(new SwitchControl, eToggle, Rect(110, 40, 158, 60));
        toggle->setDrawMode(eDrawPicture);
        toggle->setExternalPicture(m_toggleStrip.get());
        toggle->setText("on/off");

        auto* momentary = add(new SwitchControl, eMomentary, Rect(110, 70, 158, 90));
        momentary->setBehaviour(SwitchControl::ePressAndRelease);
        momentary->setHasClickedState(true);
        momentary->setDrawMode(eDrawPicture);
        momentary->setExternalPicture(m_momentaryStrip.get());
        momentary->setText("push");

        auto* meter = add(new LevelMonitorControl, eMeter, Rect(170, 40, 180, 140));
        meter->setNumPeakPictures(2);
        meter->setExternalPicture(m_meterStrip.get());

        auto* scope = add(new ScopeControl, eScope, Rect(200, 40, 200 + kScopeWidth, 100));
        scope->setBackgroundDrawMode(eDrawColor);
        scope->setBackgroundColor(0xFF102010);
        scope->setColor(0xFF60FF60);

        auto* sub = add(new SubFormControl, eSubForm, Rect(200, 110, 340, 170));
        Form* inner = sub->getEmbeddedForm();
        inner->setBackgroundDrawMode(eDrawColor);
        inner->setBackgroundColor(0xFF404858);
        auto* innerLabel = new LabelControl;
        innerLabel->setPosition(Rect(4, 4, 136, 20));
        innerLabel->setText("sub-form");
        inner->addControl(innerLabel);
        auto* innerSwitch = new SwitchControl;
        innerSwitch->setID(eInnerSwitch);
        innerSwitch->setPosition(Rect(4, 28, 52, 48));
        innerSwitch->setDrawMode(eDrawPicture);
        innerSwitch->setExternalPicture(m_toggleStrip.get());
        inner->addControl(innerSwitch);

        addEditFields(m_form);

        m_panel = std::make_unique<DemoPanel>(*meter, *scope);
        for (Control* c : {static_cast<Control*>(knob), static_cast<Control*>(fader),
                           static_cast<Control*>(toggle), static_cast<Control*>(momentary),
                           static_cast<Control*>(innerSwitch)})
            c->addEventListener(m_panel.get());
        addButtonMenu(m_form, *m_panel);
        m_menuButton.add(m_form);
    }

    Form& getForm() { return m_form; }

private:
    template <class T>
    T* add(T* control, uint32_t id, const Rect& rect)
    {
        control->setID(id);
        control->setPosition(rect);
        m_form.addControl(control);
        return control;
    }

    std::unique_ptr<UIA::Picture> m_knobStrip;
    std::unique_ptr<UIA::Picture> m_handleStrip;
    std::unique_ptr<UIA::Picture> m_toggleStrip;
    std::unique_ptr<UIA::Picture> m_momentaryStrip;
    std::unique_ptr<UIA::Picture> m_meterStrip;
    ResourceManager m_resources;
    std::unique_ptr<DemoPanel> m_panel;
    PlatformMenuButton m_menuButton;
    Form m_form;
};

// Runs a hook when it is asked whether it may quit (the window's close box,
// Ctrl-C), while the window still shows.
class DemoApplication : public UIA::Application {
public:
    std::function<void()> onQuitQuery;

    bool onEvent(uint32_t event, UIA::EventData* data) override
    {
        if (event == UIA::eEvtQuitQuery && onQuitQuery)
            onQuitQuery();
        return UIA::Application::onEvent(event, data);
    }
};

class DemoModule : public UIA::AppModule {
public:
    bool init() override
    {
        if (!UIA::Lib::init(UIA::Lib::kCompiledVersion, UIA::Lib::kCompiledFlavour))
            return false;
        if (!Lib::init(Lib::kCompiledVersion, Lib::kCompiledFlavour))
            return false;
        registerStandardControls();
        Control::useDefaultAutomationDrawCallback(true);
        ButtonMenuControl::setDefaultPopupLocation(1);
        return attachApplication(new DemoApplication);
    }
    void deInit(bool) override
    {
        destroyApplication();
        Lib::deInit();
        UIA::Lib::deInit();
    }
};

// The stand-alone window, which tells whether it has been drawn.
class DemoWindow : public Window<UIA::StandaloneWindow> {
public:
    bool onEvent(uint32_t event, UIA::EventData* data) override
    {
        const bool handled = Window<UIA::StandaloneWindow>::onEvent(event, data);
        if (event == UIA::eEvtPaint)
            m_bPainted = true;
        return handled;
    }
    bool hasPainted() const { return m_bPainted; }

private:
    bool m_bPainted = false;
};

using korvane_tools::parseArguments;
using korvane_tools::tDemoArguments;

// The headless session, one step every 50 ms: the knob dragged up by 31
// pixels (to its last frame) and the toggle clicked; then `atEnd` runs and
// the application quits.
void playScript(UIA::DETAIL::WindowSystemHeadless& system, UIA::WindowBase& window, UIA::Application& app,
                const std::function<void()>& atEnd)
{
    using UIA::DETAIL::NativeEvent;
    struct tStep {
        NativeEvent::eKind kind;
        Point at;
    };
    const tStep steps[] = {
        {NativeEvent::eMouseMoved, {36, 60}}, {NativeEvent::eMouseDown, {36, 60}},
        {NativeEvent::eMouseDragged, {36, 45}}, {NativeEvent::eMouseDragged, {36, 29}},
        {NativeEvent::eMouseUp, {36, 29}},     {NativeEvent::eMouseMoved, {130, 50}},
        {NativeEvent::eMouseDown, {130, 50}},  {NativeEvent::eMouseUp, {130, 50}},
    };
    uint64_t delay = 0;
    for (const tStep& step : steps) {
        delay += 50000000;
        UIA::DETAIL::MainLoopPosix::getMain().addTimer(delay, 0, [&system, &window, step] {
            NativeEvent event(step.kind);
            void* handle = window.getOSHandle();
            const Rect client = system.findWindow(handle)->clientRect;
            event.position = step.at;
            event.screenPosition = Point(client.x1 + step.at.x, client.y1 + step.at.y);
            system.inject(handle, event);
        });
    }
    UIA::DETAIL::MainLoopPosix::getMain().addTimer(delay + 150000000, 0, [&app, atEnd] {
        if (atEnd)
            atEnd();
        app.quit();
    });
}

// Copies what the window shows into a picture.
bool writeScreenshot(UIA::WindowBase& window, const std::string& path)
{
    UIA::DeviceContext* dc = window.getDC();
    UIA::Picture* surface = dc ? dc->getSurface() : nullptr;
    bool written = false;
    if (surface) {
        UIA::Picture sheet;
        sheet.setSize(surface->getWidth(), surface->getHeight(), true);
        sheet.copyArea(0, 0, surface->getWidth(), surface->getHeight(), *surface, 0, 0);
        written = korvane_tools::writePicturePng(sheet, path);
    }
    window.releaseDC(dc);
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    tDemoArguments arguments;
    if (!parseArguments(argc, argv, arguments)) {
        std::fprintf(stderr, "usage: xgl-demo [--headless] [--screenshot FILE.png [--until-closed]]\n");
        return 2;
    }
    UIA::DETAIL::WindowSystem::request(arguments.headless ? UIA::DETAIL::WindowSystem::eHeadless
                                                          : UIA::DETAIL::WindowSystem::eAutomatic);
    DemoModule module;
    if (!module.create())
        return 1;
    auto& app = static_cast<DemoApplication&>(*module.getApplication());
    int status = 0;
    {
        // The form goes before the window whose form manager it reports to.
        DemoWindow window;
        DemoForm demo;
        UIA::WindowBase::CreateData data;
        data.m_uFlags |= UIA::WindowBase::CreateData::eSizeGiven | UIA::WindowBase::CreateData::ePositionGiven |
                         UIA::WindowBase::CreateData::eClientSize | UIA::WindowBase::CreateData::eClientPosition;
        data.m_rect = Rect(40, 60, 40 + kFormSize.x, 60 + kFormSize.y);
        data.setTitle("xgl-demo");
        if (!window.create(data)) {
            std::fprintf(stderr, "xgl-demo: the window cannot be made\n");
            status = 1;
        } else {
            window.getFormManager()->addForm(&demo.getForm(), true);
            bool written = arguments.screenshot.empty();
            const auto screenshot = [&] { written = writeScreenshot(window, arguments.screenshot); };
            if (!arguments.screenshot.empty())
                app.onQuitQuery = screenshot;
            window.show(true);
            window.activate();
            std::printf("ready window=%#lx\n", uintptr_t(window.getOSHandle()));
            std::fflush(stdout);
            UIA::DETAIL::MainLoopPosix::Id drawn = 0;
            if (UIA::DETAIL::WindowSystemHeadless* headless = UIA::DETAIL::WindowSystemHeadless::getHeadless()) {
                app.onQuitQuery = nullptr;
                playScript(*headless, window, app,
                           arguments.screenshot.empty() ? std::function<void()>() : screenshot);
            } else if (!arguments.screenshot.empty() && !arguments.untilClosed) {
                app.onQuitQuery = nullptr;
                drawn = korvane_tools::quitOnceDrawn(app, [&] { return window.hasPainted(); }, screenshot);
            }
            app.run();
            if (drawn != 0)
                UIA::DETAIL::MainLoopPosix::getMain().removeTimer(drawn);
            if (!written) {
                std::fprintf(stderr, "xgl-demo: %s cannot be written\n", arguments.screenshot.c_str());
                status = 1;
            }
            window.getFormManager()->resetForms();
        }
        app.setMainWindow(nullptr);
        app.onQuitQuery = nullptr;
    }
    module.destroy();
    return status;
}
