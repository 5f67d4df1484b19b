// The equalisers' curve controls on a form over the product's engine: handle
// geometry, hit boxes, drags as one undo step, resets, hints, curve refresh,
// automation strips, the graphic curve's bands, and their pixels.
#include "../ProductEngine.h"
#include "xgl/ControlTestKit.h"

#include "src/components/EQ_Graphic/EQ_GraphicAU_COMP.h"
#include "src/components/EQ_Graphic/EQ_Graphic_COMP.h"
#include "src/components/EQ_Param/EQ_ParamAU_COMP.h"
#include "src/components/EQ_Param/EQ_Param_COMP.h"
#include "src/components/EQ_Shelf/EQ_ShelfAU_COMP.h"
#include "src/components/EQ_Shelf/EQ_Shelf_COMP.h"
#include "src/gui/EQ/EQ_GraphicControl_COMP.h"
#include "src/gui/EQ/EQ_ParamControl_COMP.h"
#include "src/gui/EQ/EQ_ShelfControl_COMP.h"
#include "src/gui/EQ/RegisterEQControls_GUI.h"
#include "src/database/HostAutomationDB_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/pm/Undo/UndoBuffer_PM.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/PixelBlend_UIA.h"

#include <cmath>

namespace EQCurveControls_test {

using namespace korvane_test;
using namespace xgl_test;
using namespace QZ::VANE::COMP;
using QZ::XGL::Control;

namespace {

constexpr uint32_t kOption = QZ::UIA::eModOption;
// The curve's rectangle on the 200 x 150 form: 160 x 100.
const Rect kCurve(20, 20, 180, 120);

struct CurveTest : FormSurface {
    // The form belongs to the base class and outlives db, a member of this one. Removing the
    // controls here, while db still exists, keeps them from outliving the components they point
    // to. The automation callback is a static setting, so it is switched off again lest it carry
    // over into the next test.
    ~CurveTest() override
    {
        form.removeAllControls();
        Control::useDefaultAutomationDrawCallback(false);
    }
    // Gives the control its rectangle, puts it on the form as control 41 and only then connects it
    // to the component's audio unit. The static_cast is unchecked, so AU must be the unit type
    // that belongs to the component passed in.
    template <class C, class AU>
    C* placeOn(Component* component, const Rect& rect = kCurve)
    {
        auto* control = new C;
        control->setPosition(rect);
        place(control, 41);
        control->setComponent(static_cast<AU*>(component->getAudio()), nullptr);
        return control;
    }
    ParameterBase* param(Component* c, const char* name) { return c->getAudio()->findParameterByName(name); }
    float normed(Component* c, const char* name) { return param(c, name)->getNormedValue(); }
    QZ::PM::UndoBuffer& undo() { return *db.getUndoBuffer(); }
    // The undo buffer's critical section is held around the command, and the command's result is
    // kept until the lock is released.
    bool undoOnce()
    {
        undo().lockCriticalSection();
        const bool done = undo().undoCommand();
        undo().unlockCriticalSection();
        return done;
    }
    // Two frame ticks: the controls' timer fires on the second.
    bool ticks(Control* control) { return tick(*control) | tick(*control); }

    ProductDatabase db;
};

// One equaliser's parameter names for its two bands, so that the same tests run on both. The label
// begins the undo step's name, and its first five characters name the test instance.
struct HandleCase {
    const char* label;
    unsigned long tableID;
    const char* gain1;
    const char* freq1;
    const char* gain2;
    const char* freq2;
};

const HandleCase kHandleCases[] = {
    {"Shelf EQ", EQ_Shelf::kTableID, "Lo Gain", "Lo Freq", "Hi Gain", "Hi Freq"},
    {"Param EQ", EQ_Param::kTableID, "Gain 1", "Freq 1", "Gain 2", "Freq 2"},
};

struct HandleControls : CurveTest, ::testing::WithParamInterface<HandleCase> {
    // The control and unit types must be known at compile time, so the table ID picks the template
    // instance. Both controls are then held through their common handle interface.
    void SetUp() override
    {
        const HandleCase& c = GetParam();
        eq = db.getComponentsDatabase()->createComponent(int(c.tableID));
        insertIntoRack(db, eq);
        if (c.tableID == EQ_Shelf::kTableID)
            control = placeOn<EQ_ShelfControl, EQ_ShelfAU>(eq);
        else
            control = placeOn<EQ_ParamControl, EQ_ParamAU>(eq);
    }
    // Writes the parameter directly, in normalised units from 0 to 1, without going through the
    // control's mouse handling.
    void set(const char* name, float v) { param(eq, name)->setValue(v); }
    Component* eq = nullptr;
    EQHandleControl* control = nullptr;
};

} // namespace

TEST_P(HandleControls, HandlesSitAtTheRoundedNormalisedPositions)
{
    const HandleCase& c = GetParam();
    const struct {
        float f, g;
    } cases[] = {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.4f, 0.5f}, {0.333f, 0.777f}};
    for (const auto& v : cases) {
        set(c.freq2, v.f);
        set(c.gain2, v.g);
        // Y grows downwards, so gain is subtracted from the bottom edge at 120 while frequency is
        // added to the left edge at 20. For 0.333 and 0.777 that gives 73.28 and 42.3, rounded to
        // the point (73, 42).
        const QZ::GP::Point p = control->getHandleCentre(1);
        EXPECT_EQ(p.x, std::lround(20.0f + 160.0f * v.f)) << v.f;
        EXPECT_EQ(p.y, std::lround(120.0f - 100.0f * v.g)) << v.g;
    }
}

TEST_P(HandleControls, HitBoxesReachSixteenPixelsAndBandOneWins)
{
    const HandleCase& c = GetParam();
    set(c.freq1, 0.5f);
    set(c.gain1, 0.5f);
    set(c.freq2, 0.55f); // 8 px to the right: the boxes overlap
    set(c.gain2, 0.5f);
    // Band 1's centre is at x 100 and band 2's at x 108, both at y 70. Their boxes cover x 84 to
    // 115 and x 92 to 123.
    const QZ::GP::Point h = control->getHandleCentre(0);
    // This point lies in both boxes, so the result shows that the first band is preferred.
    EXPECT_EQ(control->findHandle(h.x, h.y), 0);
    EXPECT_EQ(control->findHandle(h.x - 16, h.y - 16), 0);
    // X 120 is past the end of band 1's box but still inside band 2's.
    EXPECT_EQ(control->findHandle(h.x + 20, h.y), 1);
    EXPECT_EQ(control->findHandle(h.x - 17, h.y), -1);
    // The box includes its edge at -16 but not the one at +16, so it is 32 pixels wide and high
    // and neither band claims y 86.
    EXPECT_EQ(control->findHandle(h.x, h.y + 16), -1);
}

TEST_P(HandleControls, ADragIsOneUndoStepClampedAtTheEdges)
{
    const HandleCase& c = GetParam();
    // The starting values are kept because the single undo at the end has to bring back both of
    // them.
    const float f0 = normed(eq, c.freq1);
    const float g0 = normed(eq, c.gain1);
    const int32_t before = undo().getNumUndos();
    const QZ::GP::Point h = control->getHandleCentre(0);
    EXPECT_TRUE(click(form, h.x, h.y, kPress));
    EXPECT_EQ(control->getActiveHandle(), 0);
    // The moves run past the curve's right edge at 180 and the form's at 200, so the drag has to
    // go on outside the control.
    for (int32_t x = h.x; x < 260; x += 30)
        moveTo(form, x, h.y - 10);
    // Far to the left of and below the curve: frequency and gain are both clamped to 0 instead of
    // going negative.
    moveTo(form, -40, 400);
    click(form, -40, 400, kRelease);
    EXPECT_FLOAT_EQ(normed(eq, c.freq1), 0.0f);
    EXPECT_FLOAT_EQ(normed(eq, c.gain1), 0.0f);
    // All the moves between press and release, on two parameters, add a single step.
    ASSERT_EQ(undo().getNumUndos(), before + 1);
    // For the shelf equaliser this reads "Shelf EQ Lo Freq/Lo Gain".
    EXPECT_EQ(undo().getCurrentUndoName(), std::string(c.label) + " " + c.freq1 + "/" + c.gain1);
    moveTo(form, 300, -50); // no capture: nothing is recorded
    EXPECT_EQ(undo().getNumUndos(), before + 1);
    ASSERT_TRUE(undoOnce());
    EXPECT_FLOAT_EQ(normed(eq, c.freq1), f0);
    EXPECT_FLOAT_EQ(normed(eq, c.gain1), g0);
}

TEST_P(HandleControls, DoubleClickResetsTheBandUnderTheMouseAndOptionBoth)
{
    const HandleCase& c = GetParam();
    for (const char* name : {c.freq1, c.gain1, c.freq2, c.gain2})
        set(name, 0.9f);
    set(c.freq1, 0.1f);
    // Band 1 is now at x 36 and band 2 at x 164, both at y 30, so their boxes are apart and (100,
    // 70) is in neither. The count is taken after the direct writes, so only the clicks are
    // measured.
    const int32_t before = undo().getNumUndos();
    click(form, 100, 70, kDoubleClick); // beside both handles
    EXPECT_EQ(undo().getNumUndos(), before);
    const QZ::GP::Point h = control->getHandleCentre(1);
    click(form, h.x, h.y, kDoubleClick);
    EXPECT_FLOAT_EQ(normed(eq, c.freq2), 0.5f);
    EXPECT_FLOAT_EQ(normed(eq, c.gain2), 0.5f);
    // Band 1 keeps its gain, since a plain double click resets just the band whose handle was hit.
    EXPECT_FLOAT_EQ(normed(eq, c.gain1), 0.9f);
    EXPECT_EQ(undo().getNumUndos(), before + 1);
    click(form, 100, 70, kDoubleClick, 1, kOption);
    for (const char* name : {c.freq1, c.gain1, c.freq2, c.gain2})
        EXPECT_FLOAT_EQ(normed(eq, name), 0.5f) << name;
    // The first reset added one step and the Option reset adds one for each band, even though band
    // 2 was already at its middle values.
    EXPECT_EQ(undo().getNumUndos(), before + 3); // two records
}

TEST_P(HandleControls, HintsShowTheActiveBandOrBoth)
{
    const HandleCase& c = GetParam();
    std::string text;
    QZ::UIA::MouseMoveEventData away; // beside both handles
    away.x = 1000;
    away.y = 1000;
    // The event goes straight to the control, since the point is far off the form. It is needed
    // because band 1 is active from the start, and only with no active handle does the hint show
    // both bands.
    control->onEvent(QZ::UIA::eEvtMouseMove, &away);
    ASSERT_EQ(control->getActiveHandle(), -1);
    ASSERT_TRUE(control->getHintText(text));
    const size_t lf = text.find('\n');
    ASSERT_NE(lf, std::string::npos);
    // Searching backwards from position 0 can match only at the start of the text, so this tests a
    // prefix.
    EXPECT_EQ(text.rfind(std::string(c.freq1) + ": ", 0), 0u) << text;
    EXPECT_NE(text.find(std::string(" / ") + c.gain1 + ":  +0.0dB"), std::string::npos) << text;
    // The second line must begin right after the line feed with the second band's frequency name.
    EXPECT_EQ(text.compare(lf + 1, std::string(c.freq2).size(), c.freq2), 0) << text;
    const QZ::GP::Point h = control->getHandleCentre(1);
    moveTo(form, h.x, h.y);
    ASSERT_EQ(control->getActiveHandle(), 1);
    control->getHintText(text);
    // With one handle active the hint shrinks to a single line, for that band alone.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.rfind(std::string(c.freq2) + ": ", 0), 0u) << text;
}

TEST_P(HandleControls, TheCurveIsRedrawnWithinTwoTicksOfAChangeButNotForVolume)
{
    const HandleCase& c = GetParam();
    // Lets any refresh still due from placing the control happen first. The invalid aspects are
    // then cleared, so whatever shows up afterwards comes from the change under test.
    ticks(control);
    control->getAndClearInvalidAspects();
    set("Volume", 0.9f);
    // Volume does not alter the curve's shape, so the timer has to leave the control alone.
    EXPECT_FALSE(ticks(control));
    EXPECT_EQ(control->getInvalidAspects(), 0u);
    // A copy, since the control's own data is replaced by the next refresh. Each entry is a
    // column's height counted up from the curve's bottom edge, so on this rectangle values near
    // 100 are close to the top.
    const std::vector<int32_t> flat = control->getData();
    set(c.gain1, 1.0f);
    EXPECT_TRUE(ticks(control));
    EXPECT_NE(control->getInvalidAspects(), 0u);
    EXPECT_NE(control->getData(), flat);
    // +20 dB: the curve rises towards the top row.
    EXPECT_GT(*std::max_element(control->getData().begin(), control->getData().end()), 90);
}

TEST_P(HandleControls, AutomationStatesAndStrips)
{
    const HandleCase& c = GetParam();
    // Without the host editor the control shows no automation.
    EXPECT_EQ(control->getAutomationID(0u), -1);
    QZ::VANE::DB::HostAutomationDB* host = db.getRealTimeControlDB()->getHostAutomationDB();
    // The parameters get their automation slots here, and the connections are refreshed before the
    // IDs are read below.
    host->setupHostAutomatableParameters();
    host->refreshHostAutomationConnections();
    // The order matters: the control numbers its slots gain 1, frequency 1, gain 2, frequency 2,
    // and the checks below use the same indices.
    const int32_t ids[4] = {EQCurveControl::automationIDOf(param(eq, c.gain1)),
                            EQCurveControl::automationIDOf(param(eq, c.freq1)),
                            EQCurveControl::automationIDOf(param(eq, c.gain2)),
                            EQCurveControl::automationIDOf(param(eq, c.freq2))};
    // A parameter without a slot would give a negative ID, and -1 means the control as a whole in
    // the state queries below.
    for (int32_t id : ids)
        ASSERT_GE(id, 0);
    // The control is handed only the first ID, yet it then answers for the other three parameters
    // as well.
    control->setAutomationID(ids[0]);
    EXPECT_EQ(control->getAutomationID(3u), ids[3]);
    EXPECT_TRUE(control->getSupportsAutomationID(ids[2]));
    // Asking for -1 gives the state of the whole control, which is the highest among its four
    // parameters.
    EXPECT_EQ(control->getAutomationState(-1), Control::eAutomationNone);
    control->setAutomationState(ids[1], Control::eAutomationGreen);
    control->setAutomationState(ids[3], Control::eAutomationYellow);
    EXPECT_EQ(control->getAutomationState(-1), Control::eAutomationYellow); // (0, 2, 0, 4) gives 4
    EXPECT_EQ(control->getAutomationState(ids[1]), Control::eAutomationGreen);
    // An ID that belongs to none of the four parameters reports no automation.
    EXPECT_EQ(control->getAutomationState(-2), Control::eAutomationNone);

    // Drawing of the strips is off by default in these tests and has to be switched on before
    // draw.
    Control::useDefaultAutomationDrawCallback(true);
    draw();
    // Freq 1's strip: top, y 25 to 36; Freq 2's: bottom, y 104 to 115; both
    // outlines blended over the curve's background.
    const uint32_t plain = pixel(60, 60);
    EXPECT_NE(pixel(60, 25), plain);
    EXPECT_NE(pixel(60, 114), plain);
    EXPECT_EQ(pixel(25, 60), plain); // Gain 1's strip: state 0, not drawn
    // Taking the ID away clears the states set earlier, so the next draw leaves the strips out.
    control->setAutomationID(-1);
    EXPECT_EQ(control->getAutomationState(-1), Control::eAutomationNone);
    draw();
    EXPECT_EQ(pixel(60, 25), plain);
}

// Test names must not contain spaces, so the label is cut to "Shelf" or "Param".
INSTANTIATE_TEST_SUITE_P(Equalisers, HandleControls, ::testing::ValuesIn(kHandleCases),
                         [](const auto& info) { return std::string(info.param.label).substr(0, 5); });

TEST_F(CurveTest, CurvePixelsTintedGreyTracedWhiteHandlesFilledOnlyWhenActive)
{
    Component* eq = db.getComponentsDatabase()->createComponent(int(EQ_Param::kTableID));
    insertIntoRack(db, eq);
    auto* control = placeOn<EQ_ParamControl, EQ_ParamAU>(eq);
    draw();
    // Flat at 0 dB: the tint reaches half the height (row 120 - 1 - 50) and
    // lets what lies under it show through (the display's grid and scale),
    // the white line lies on top of it, nothing above.
    const int32_t x = 40;
    EXPECT_EQ(pixel(x, 110), QZ::UIA::DETAIL::blendColour(kSurfaceColor, EQCurveControl::kAreaColor));
    EXPECT_EQ(pixel(x, 69), EQCurveControl::kLineColor);
    // Row 60 is above the line, where neither tint nor line may touch the surface.
    EXPECT_EQ(pixel(x, 60), kSurfaceColor);
    // Band 1 is active from the start: filled; band 2 open (its centre shows
    // the curve's line, which runs through it).
    const QZ::GP::Point a = control->getHandleCentre(0);
    const QZ::GP::Point b = control->getHandleCentre(1);
    EXPECT_EQ(pixel(a.x - 3, a.y - 3), EQCurveControl::kLineColor);
    // Both handles are centred on row 70 while the flat line runs on row 69. The sample at row 68
    // is inside the handle but clear of the line, so it shows whether the handle is filled.
    EXPECT_EQ(pixel(a.x - 1, a.y - 2), EQCurveControl::kFillColor);
    EXPECT_EQ(pixel(b.x - 3, b.y - 3), EQCurveControl::kLineColor);
    EXPECT_EQ(pixel(b.x - 1, b.y - 2), kSurfaceColor);
}

TEST_F(CurveTest, AControlWithoutSizeOrUnitNeverDividesByZero)
{
    Component* eq = db.getComponentsDatabase()->createComponent(int(EQ_Shelf::kTableID));
    insertIntoRack(db, eq);
    // Left equals right and top equals bottom, so turning a mouse position into a normalised value
    // would divide by zero.
    auto* control = placeOn<EQ_ShelfControl, EQ_ShelfAU>(eq, Rect(30, 30, 30, 30));
    EXPECT_EQ(control->getHandleCentre(0), QZ::GP::Point(30, 30));
    // The events go directly to the control rather than through the form, as a rectangle without
    // area covers no point.
    click(*control, 30, 30, kPress);
    ASSERT_TRUE(control->hasMouseCapture());
    moveTo(*control, 90, 10);
    click(*control, 90, 10, kRelease);
    // With no width or height to measure against, both values come out as 0.
    EXPECT_FLOAT_EQ(normed(eq, "Lo Freq"), 0.0f);
    EXPECT_FLOAT_EQ(normed(eq, "Lo Gain"), 0.0f);
    draw(); // nothing to draw, nothing to fetch

    // Without an audio unit the graphic control's bands are the even split.
    auto* lone = new EQ_GraphicControl;
    // Every edge is still the same, so no band can contain x 0.
    EXPECT_EQ(lone->findParamFromX(0), -1); // before placing: an empty split
    lone->setPosition(Rect(0, 0, 80, 40));
    place(lone, 42);
    EXPECT_FALSE(tick(*lone));
    EXPECT_EQ(lone->getEdge(0), 0);
    // Eight bands over 80 pixels are 10 wide each, which puts edge 4 at 40 and makes x 39 the last
    // column of band index 3.
    EXPECT_EQ(lone->getEdge(4), 40);
    EXPECT_EQ(lone->getEdge(8), 80);
    EXPECT_EQ(lone->findParamFromX(39), 3);
}

TEST_F(CurveTest, GraphicBandsPressDragResetAndHints)
{
    Component* eq = db.getComponentsDatabase()->createComponent(int(EQ_Graphic::kTableID));
    insertIntoRack(db, eq);
    // 80 high: y 50 is 0.625 of the height, +0.25 of the gain range.
    auto* control = placeOn<EQ_GraphicControl, EQ_GraphicAU>(eq, Rect(20, 20, 180, 100));
    // Bands by x between the kernel's nine edges.
    for (int32_t k = 0; k < 8; ++k) {
        // A band owns its left edge but not its right one, so neighbouring bands share no column
        // and leave no gap.
        EXPECT_EQ(control->findParamFromX(control->getEdge(k)), k);
        EXPECT_EQ(control->findParamFromX(control->getEdge(k + 1) - 1), k);
    }
    // The ninth edge only closes the last band and is itself outside.
    EXPECT_EQ(control->findParamFromX(control->getEdge(8)), -1);
    EXPECT_EQ(control->findParamFromX(control->getEdge(0) - 1), -1);

    const int32_t before = undo().getNumUndos();
    const int32_t x3 = control->getMiddleColumn(2);
    click(form, x3, 20, kPress); // the top row: full boost
    EXPECT_FLOAT_EQ(normed(eq, "Band 3"), 1.0f);
    // The press chooses the band and later moves change only its gain. The pointer ends over band
    // 7, which must keep its 0.5, while y 200 is below the curve and clamps band 3 to 0.
    moveTo(form, control->getMiddleColumn(6), 200); // sideways: still band 3
    click(form, control->getMiddleColumn(6), 200, kRelease);
    EXPECT_FLOAT_EQ(normed(eq, "Band 3"), 0.0f);
    EXPECT_FLOAT_EQ(normed(eq, "Band 7"), 0.5f);
    EXPECT_EQ(undo().getNumUndos(), before + 1);
    EXPECT_EQ(undo().getCurrentUndoName(), "Graphic EQ Band 3");

    click(form, x3, 60, kPress);
    // Y 50 is 50 of 80 pixels above the bottom at 100, or 0.625, and 2 * 0.625 - 1 gives the
    // hint's +0.25.
    moveTo(form, x3, 50);
    click(form, x3, 50, kRelease);
    std::string hint;
    control->getHintText(hint);
    EXPECT_EQ(hint, "Band 3: +0.25");
    EXPECT_TRUE(control->canShowHint());

    param(eq, "Band 5")->setValue(0.9f);
    // Guards the click below: x 22 must lie left of the first band for it to show that Option
    // resets without a band under the mouse.
    ASSERT_GT(control->getEdge(0), 22);
    click(form, 22, 70, kDoubleClick, 1, kOption); // left of the bands: all eight
    for (const char* band : {"Band 1", "Band 3", "Band 5", "Band 8"})
        EXPECT_FLOAT_EQ(normed(eq, band), 0.5f) << band;

    // "Min Freq" moves the columns at the next timer firing.
    const int32_t edge0 = control->getEdge(0);
    param(eq, "Min Freq")->setValue(0.0f);
    // The edges are kept between refreshes, so a changed parameter does not move them until the
    // timer has fired.
    EXPECT_EQ(control->getEdge(0), edge0);
    ticks(control);
    EXPECT_NE(control->getEdge(0), edge0);
}

TEST_F(CurveTest, GraphicHandlesSitOnTheCurveAtEachMiddleColumn)
{
    Component* eq = db.getComponentsDatabase()->createComponent(int(EQ_Graphic::kTableID));
    insertIntoRack(db, eq);
    auto* control = placeOn<EQ_GraphicControl, EQ_GraphicAU>(eq);
    control->setColor(0xFF30C030); // the handles take the scope's drawing colour
    ticks(control);
    control->setColor(0xFF30C030);
    draw();
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t c = control->getMiddleColumn(k);
        // The data starts at the curve's left edge, hence the 20 taken off the column. The
        // handle's row is the bottom edge at 120 less that height.
        const int32_t v = control->getData()[size_t(c - 20)];
        EXPECT_EQ(pixel(c - 3, 120 - v - 3), 0xFF30C030u) << k;
        EXPECT_EQ(pixel(c + 1, 120 - v + 1), 0xFF30C030u) << k;
    }
}

TEST(EQControlRegistry, GraphicThenShelfThenParam)
{
    QZ::VANE::GUI::registerEQControls();
    for (const char* name : {"GraphicEQ", "ShelfEQ", "ParamEQ"}) {
        // These controls are never placed on a form, so the test owns them.
        std::unique_ptr<Control> c(Control::createObject(name));
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->getObjectClassID(), name);
    }
}

TEST_F(CurveTest, GraphicAutomationFollowsBandOnesSlotAndDrawsStripsAtTheBands)
{
    Component* eq = db.getComponentsDatabase()->createComponent(int(EQ_Graphic::kTableID));
    insertIntoRack(db, eq);
    QZ::VANE::DB::HostAutomationDB* host = db.getRealTimeControlDB()->getHostAutomationDB();
    host->setupHostAutomatableParameters();
    host->refreshHostAutomationConnections();
    auto* control = placeOn<EQ_GraphicControl, EQ_GraphicAU>(eq);
    const int32_t band3 = EQCurveControl::automationIDOf(param(eq, "Band 3"));
    ASSERT_GE(band3, 0);
    // Slots count from 0, so Band 3 is slot 2, and the ID must lead back to the same index.
    EXPECT_EQ(control->getAutomationID(2u), band3);
    EXPECT_EQ(control->findParamFromID(band3), 2);
    control->setAutomationState(band3, Control::eAutomationBlue);
    // Only one band has a state, so it becomes the state of the whole control.
    EXPECT_EQ(control->getAutomationState(-1), Control::eAutomationBlue);
    Control::useDefaultAutomationDrawCallback(true);
    draw();
    const int32_t c = control->getMiddleColumn(2);
    // Taken beside the strip at the same height, so that both samples would match if no strip were
    // drawn.
    const uint32_t plain = pixel(c + 20, 30);
    EXPECT_NE(pixel(c - 6, 30), plain); // the strip's left edge
    // Band 6 has no automation state, so its column must look like the plain background.
    EXPECT_EQ(pixel(control->getMiddleColumn(5), 30), plain);
}

}  // namespace EQCurveControls_test
