// The about box and the splash, on the headless window system with forms
// built here: the processor text, the labels they fill, the close switch,
// controls of another class skipped, the splash's window, centring,
// progress and its immediate repaint that dispatches only what waits.
#include "XglTestSupport.h"

#include "platform/resources/ResourceMapImplPosix.h"
#include "uia/HeadlessLayer.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "uia/src/Services/Window_UIA.h"
#include "xgl/src/Controls/LabelControl_XGL.h"
#include "xgl/src/Controls/LevelMonitorControl_XGL.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"
#include "xgl/src/Windows/StandardAboutDialog2_XGL.h"
#include "xgl/src/Windows/StandardSplashDialog2_XGL.h"

#include "gp/src/Common/SystemInfo_GP.h"

namespace AboutSplashDialogs_test {

using namespace xgl_test;
using uia_test::HeadlessLayer;
using uia_test::NativeEvent;
namespace UIA = QZ::UIA;
using Spec = UIA::DETAIL::NativeWindowSpec;

namespace {

// Runs the about box and the splash against a resource map that the tests fill by hand. formRecord
// writes a form to bytes, DialogSkin::add enters them under a type and an id, and the dialogs take
// their forms from there, 10000 for the about box and 10001 for the splash. Clicks go in as native
// events and pump runs the loop afterwards; results are read back from labels, the headless
// window's record and its pixels. The resource map and the control classes are shared by the whole
// process, so the fixture sets them up before a test and clears them after it.
struct tControlSpec {
    uint32_t id;
    const char* className;
    Rect rect;
};

// A form record of that size with controls of the registered classes.
std::vector<uint8_t> formRecord(const Point& size, const std::vector<tControlSpec>& controls)
{
    Form form;
    form.resize(size);
    form.setBackgroundColor(0xFF204060);
    for (const tControlSpec& spec : controls) {
        // Controls are made by class name, so the classes must be registered before formRecord
        // runs; DialogSkin's constructor sees to that.
        Control* control = Control::createObject(spec.className);
        control->setID(spec.id);
        control->setPosition(spec.rect);
        // The form takes over the control, so nothing is deleted here.
        form.addControl(control);
    }
    Record record;
    EXPECT_TRUE(form.write(record.out));
    record.in();
    return record.bytes;
}

// The standard controls and resources that a test enters into the process's
// resource map.
struct DialogSkin : HeadlessLayer<> {
    // Clearing the map first keeps resources entered earlier in the process out of this test.
    DialogSkin()
    {
        registerStandardControls();
        UIA::s_theResourceMap.clear();
    }
    // Runs before the base class takes the application down, so app can still be used here.
    ~DialogSkin() override
    {
        UIA::s_theResourceMap.clear();
        Control::unregisterAllControlClasses();
        app->setMainWindow(nullptr);
    }
    // A failed ASSERT leaves only this function, not the test that called it. Type codes have four
    // characters, hence the padding blanks in "PM  " and "FM  ".
    void add(const char* type, uint32_t id, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(UIA::s_theResourceMap.addResource(QZ::GP::ResourceMapImplPosix::typeCode(type), id,
                                                      bytes.data(), uint32_t(bytes.size())));
    }
    // Empty picture and font lists, so that the resource manager starts.
    void addEmptyLists(uint32_t id)
    {
        Record list;
        list.out.writeU32(3);
        list.out.writeS32(0);
        list.in();
        add("PM  ", id, list.bytes);
        add("FM  ", id, list.bytes);
    }
    // A missing control and one of another class both give "(none)", because the cast yields null
    // for either. An empty result therefore means that the label exists and has no text.
    static std::string labelText(const Form& form, uint32_t id)
    {
        auto* label = dynamic_cast<LabelControl*>(form.getControl(id));
        return label ? label->getText() : "(none)";
    }
    // The lookup is dereferenced unchecked, so the window must be open, and the reference is of
    // use only until it closes.
    uia_test::WindowSystemHeadless::tWindow& record(const UIA::WindowBase& window)
    {
        return *system->findWindow(window.getOSHandle());
    }
    void click(UIA::WindowBase& window, int32_t x, int32_t y)
    {
        inject(window, mouse(NativeEvent::eMouseDown, window.getOSHandle(), x, y, 1000));
        // The release reads the window's handle again, which needs a window that is still there.
        if (!window.isNull()) // a switch may end its dialog on the press
            inject(window, mouse(NativeEvent::eMouseUp, window.getOSHandle(), x, y, 1010));
        pump();
    }
};

// Form and clicks share these rectangles, so a click at the corner plus 5, here (205, 155), lands
// inside the switch.
const Rect kCloseSwitch(200, 150, 260, 170);
const Rect kOtherSwitch(20, 150, 80, 170);

} // namespace

TEST(AboutDialog2, ProcessorModeTexts)
{
    using SI = QZ::GP::SystemInfo;
    // The names are joined by commas and followed by "enabled"; MMX and the AMD extensions add no
    // name, so flags with nothing else give "None".
    const std::pair<uint32_t, const char*> cases[] = {
        {SI::eSSE | SI::eSSE2 | SI::eSSE3, "SSE, SSE2, SSE3 enabled"},
        {SI::eMMX | SI::eSSE, "SSE enabled"},
        {0, "None"},
        {SI::eMMX | SI::eAMDMultimediaExtensions, "None"},
        {SI::eSSE2 | SI::eAltiVec, "SSE2, AltiVec enabled"},
    };
    for (const auto& [flags, text] : cases)
        EXPECT_EQ(AboutDialog2::getProcessorModeText(flags), text) << std::hex << flags;
}

TEST_F(DialogSkin, TheAboutBoxFillsItsLabelsAndClosesOnlyOnItsCloseSwitch)
{
    // Id 4 takes the version, 9 the processor text and 3 is the close switch; 5 is a second switch
    // that must not close the box.
    add("FRM ", 10000,
        formRecord(Point(280, 180), {{4, "Label", Rect(10, 10, 200, 30)},
                                     {9, "Label", Rect(10, 40, 200, 60)},
                                     {3, "Switch", kCloseSwitch},
                                     {5, "Switch", kOtherSwitch}}));
    ResourceManager resources;
    StandardAboutDialog2 about;
    // init fills the labels, so they are checked before any window exists.
    about.init(&resources);

    std::string version;
    module.getVersionInfo(version);
    EXPECT_EQ(labelText(about.getForm(), 4), version);
    EXPECT_EQ(labelText(about.getForm(), 9), AboutDialog2::getProcessorModeText(QZ::GP::SystemInfo::s_eSIMDSupport));

    ASSERT_TRUE(about.doDialog(UIA::WindowBase::CreateData(), UIA::Dialog::eModeless));
    EXPECT_EQ(about.getSize(true), Point(280, 180));
    pump();
    // (25, 155) hits switch 5, which shows that the id decides and not the class alone.
    click(about, kOtherSwitch.x1 + 5, kOtherSwitch.y1 + 5);
    ASSERT_FALSE(about.isNull());
    click(about, 50, 20); // a label
    ASSERT_FALSE(about.isNull());
    click(about, kCloseSwitch.x1 + 5, kCloseSwitch.y1 + 5);
    EXPECT_TRUE(about.isNull());
}

TEST_F(DialogSkin, ControlsOfAnotherClassOrMissingAreSkipped)
{
    // The version "label" is a switch, the processor label is missing and
    // the close switch is a label.
    add("FRM ", 10000, formRecord(Point(280, 180), {{4, "Switch", kOtherSwitch}, {3, "Label", kCloseSwitch}}));
    ResourceManager resources;
    StandardAboutDialog2 about;
    about.init(&resources);
    // The empty text shows that init wrote nothing into the label standing in for the close
    // switch.
    EXPECT_EQ(labelText(about.getForm(), 3), "");
    ASSERT_TRUE(about.doDialog(UIA::WindowBase::CreateData(), UIA::Dialog::eModeless));
    pump();
    // The first click meets a label with the close switch's id, the second a switch with the
    // version's id; neither may end the dialog.
    click(about, kCloseSwitch.x1 + 5, kCloseSwitch.y1 + 5);
    click(about, kOtherSwitch.x1 + 5, kOtherSwitch.y1 + 5);
    EXPECT_FALSE(about.isNull());
    // No click closed the box, so the test does.
    about.destroy();
}

namespace {

// The base constructor has already registered the classes and emptied the map when this one adds
// the form. The splash member is destroyed before the base destructor clears both again.
struct Splash : DialogSkin {
    Splash()
    {
        add("FRM ", 10001,
            formRecord(kSize, {{2, "Label", Rect(10, 10, 150, 30)},
                               {3, "Label", Rect(10, 40, 150, 60)},
                               {4, "LevelMonitor", Rect(10, 70, 150, 80)}}));
    }
    static constexpr Point kSize{240, 100};
    StandardSplashDialog2 splash;
};

} // namespace

TEST_F(Splash, AFramelessPopupOfTheFormsSizeCentredOnTheScreenAndPaintedAtOnce)
{
    addEmptyLists(10000);
    splash.show(nullptr);
    SplashWindow2& window = splash.getWindow();
    ASSERT_FALSE(window.isNull());
    const auto& native = record(window);
    EXPECT_EQ(native.spec.type, Spec::eFloating);
    EXPECT_EQ(native.spec.decorations, 0u);
    EXPECT_TRUE(native.shown);
    EXPECT_EQ(window.getSize(true), kSize);
    const Point screen = UIA::Window::getMaxClientRectSize();
    // Centring uses whole numbers: on a screen 1000 wide, the 240 wide splash would start at (1000
    // - 240) / 2 = 380.
    EXPECT_EQ(window.getPosition(true), Point((screen.x - kSize.x) / 2, (screen.y - kSize.y) / 2));
    // Painted before the main loop ran on its own.
    EXPECT_EQ(native.surface.getPixel(200, 90), 0xFF204060u);

    std::string version;
    module.getVersionInfo(version);
    EXPECT_EQ(labelText(*splash.getForm(), 2), version);

    splash.hide();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(splash.getForm(), nullptr);
}

TEST_F(Splash, ProgressFillsTheBarByPercent)
{
    splash.show(nullptr); // no picture or font lists: the form shows what it can
    auto* bar = dynamic_cast<LevelMonitorControl*>(splash.getForm()->getControl(4));
    ASSERT_NE(bar, nullptr);
    // A range of 200 keeps percent and level apart: 33 percent gives 66, and 250 percent stops at
    // the full 200.
    bar->setRange(200);
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 0}, {100, 200}, {33, 66}, {250, 200}};
    for (const auto& [percent, level] : cases) {
        splash.updateProgress(percent, "Loading " + std::to_string(percent));
        EXPECT_EQ(bar->getLevel(), level) << percent;
        EXPECT_EQ(labelText(*splash.getForm(), 3), "Loading " + std::to_string(percent));
    }
    splash.hide();
}

TEST_F(Splash, AProgressReportDispatchesWhatWaitsAndNeverWaitsForMore)
{
    splash.show(nullptr);
    constexpr uint32_t kClass = 0x74657374; // 'test'
    int posted = 0, timed = 0;
    manual.loop.installHandler(kClass, 1, [&posted](const auto&) {
        ++posted;
        return true;
    });
    manual.loop.postEvent({kClass, 1, {}});
    // This timer is not yet due. A report that waited for the next thing to happen would run it
    // and make timed 1.
    manual.loop.addTimer(1'000'000'000, 0, [&timed] { ++timed; });
    splash.updateProgress(10, "Reading the skin");
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(timed, 0);
    splash.hide();
}

// Shown again without a hide, the splash replaces its form and window: the
// form manager holds only the new form, and one splash window is left.
TEST_F(Splash, ShownTwiceItKeepsOnlyTheNewFormAndWindow)
{
    addEmptyLists(10000);
    splash.show(nullptr);
    splash.show(nullptr);
    SplashWindow2& window = splash.getWindow();
    ASSERT_FALSE(window.isNull());
    // Fetched while the splash is up and asked again after hide, when the window is null but its
    // form manager can still be counted.
    FormManager* manager = window.getFormManager();
    // A first form left behind by the second show would make this 2.
    ASSERT_EQ(manager->getFormCount(), 1u);
    EXPECT_EQ(manager->getFormAtIndex(0), splash.getForm());
    EXPECT_TRUE(record(window).shown);
    splash.updateProgress(50, "Again");
    EXPECT_EQ(labelText(*splash.getForm(), 3), "Again");
    splash.hide();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(manager->getFormCount(), 0u);
}

}  // namespace AboutSplashDialogs_test
