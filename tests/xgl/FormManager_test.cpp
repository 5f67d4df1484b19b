// The form manager without a window: the invalid-region pass with a
// recording action, painting for an update region, layout, selection and
// key focus, hints and the overlay.
#include "XglTestSupport.h"

#include "uia/src/Events/DragDropManager_UIA.h"
#include "uia/src/Services/CGPicture_UIA.h"
#include "uia/src/Services/DeviceContext_UIA.h"
#include "xgl/src/Controls/ToolkitEventData_XGL.h"
#include "xgl/src/Forms/FormManager_XGL.h"

#include <algorithm>
#include <memory>

namespace FormManager_test {

using namespace xgl_test;
namespace UIA = QZ::UIA;

namespace {

// Records the rectangles the pass hands out.
struct RecordRects {
    // A pointer rather than a vector, so that the const call operator can append, and a copy of
    // this action still fills the caller's list.
    std::vector<Rect>* out;
    void operator()(const Rect& r) const { out->push_back(r); }
};

// Records the hint calls instead of opening a window, and gives the tests access to the layout
// guard. Each raise needs its lower, because onDrawImpl refuses to run while the guard is up.
struct TestManager : FormManager {
    void raiseLayoutGuard() { ++m_iLayoutGuard; }
    void lowerLayoutGuard() { --m_iLayoutGuard; }
    void showHint(const Point& position, const std::string& text, bool firstShow) override
    {
        shown.push_back({position, text, firstShow});
    }
    void hideHint() override { ++hides; }
    struct Shown {
        Point position;
        std::string text;
        bool first;
    };
    std::vector<Shown> shown;
    int hides = 0;
};

// Answers every hint query with its text.
struct HintControl : TestControl {
    using TestControl::TestControl;
    bool onEvent(uint32_t event, EventData* data) override
    {
        // Returning true marks the query as answered. Every other event goes on to TestControl,
        // which records it.
        if (event == eTkHintQuery) {
            static_cast<HintQueryEventData*>(data)->text = "gain";
            return true;
        }
        return TestControl::onEvent(event, data);
    }
};

struct Manager : RegionPool {
    // A visible form of that height (300 wide), already initialised.
    RecordingForm& addForm(int32_t height)
    {
        forms.push_back(std::make_unique<RecordingForm>(Point(300, height)));
        forms.back()->init();
        manager.addForm(forms.back().get(), true);
        return *forms.back();
    }
    // Runs one invalid-region pass and returns its rectangles. It expects the pass to run, so a
    // test that holds the layout guard calls onDrawImpl itself. An incremental pass consumes what
    // was invalid, which is why many tests first call this just to start from a settled state.
    std::vector<Rect> pass(bool incremental)
    {
        std::vector<Rect> rects;
        EXPECT_TRUE(manager.onDrawImpl(incremental, RecordRects{&rects}));
        return rects;
    }
    // Empties the manager while the forms are still alive.
    ~Manager() override { manager.resetForms(); }

    std::vector<std::unique_ptr<RecordingForm>> forms;
    TestManager manager;
};

// N separate 1 x 1 rectangles in one row.
void invalidateDots(Form& form, int n)
{
    // A gap of one pixel stays between neighbours, so the region cannot merge them: three dots
    // cover x 0, 2 and 4.
    for (int i = 0; i < n; ++i)
        form.invalidateRect(Rect(2 * i, 0, 2 * i + 1, 1));
}

} // namespace

TEST_F(Manager, WorkedExampleOfThePass)
{
    RecordingForm& form = addForm(100);
    manager.setFormPosition(form, Point(100, 0));
    // Lives on the stack because the overlay does not own what it shows. It has to be hidden again
    // before it goes out of scope.
    TestControl popup(Rect(90, 0, 150, 40), 0xFF00FF00, 77);
    manager.showOverlayControl(popup);
    pass(true); // consumes the form's and the overlay's first invalidation
    auto* control = new TestControl(Rect(10, 10, 30, 20));
    form.addControl(control);
    // Consumes the invalidation that adding the control caused, so that only the two changes below
    // count.
    pass(true);
    manager.hideOverlayControl();
    control->invalidate(0);
    // Hiding the overlay uncovers (90, 0, 150, 40), which is cut to the form starting at x 100 and
    // gives (100, 0, 150, 40). The control at (10, 10, 30, 20) in the form is (110, 10, 130, 20)
    // in the manager. It lies inside that area, so a single rectangle is left.
    EXPECT_EQ(pass(true), std::vector<Rect>{Rect(100, 0, 150, 40)});
    EXPECT_EQ(popup.getForm(), nullptr); // handed back, not deleted
}

TEST_F(Manager, MoreRectanglesThanTheLimitBecomeTheBoundingBox)
{
    struct Case {
        int dots;
        size_t rects;
    };
    // The limit is 200 inclusive: 200 dots come out one by one, while 201 collapse into one
    // rectangle.
    for (const Case& k : {Case{201, 1}, Case{200, 200}}) {
        RecordingForm& form = addForm(50);
        pass(true);
        invalidateDots(form, k.dots);
        const std::vector<Rect> rects = pass(true);
        EXPECT_EQ(rects.size(), k.rects) << k.dots;
        if (k.rects == 1) {
            EXPECT_EQ(rects[0].x1, 0);
            // For 201 dots the last one has index 200 and covers x 400 to 401, so the box ends at
            // 2 * 201 - 1 = 401.
            EXPECT_EQ(rects[0].x2, 2 * k.dots - 1);
        }
        // The next round starts with an empty manager. The fixture keeps the form object itself
        // until the end.
        manager.removeForm(&form);
    }
}

TEST_F(Manager, NoPassDuringALayoutAndNothingIsLost)
{
    RecordingForm& form = addForm(50);
    pass(true);
    form.invalidateRect(Rect(1, 1, 5, 5));
    manager.raiseLayoutGuard();
    std::vector<Rect> rects;
    // The raised guard makes the pass return false without handing out or clearing anything. The
    // same rectangle therefore still comes out of the pass after the guard is lowered.
    EXPECT_FALSE(manager.onDrawImpl(true, RecordRects{&rects}));
    manager.lowerLayoutGuard();
    EXPECT_TRUE(rects.empty());
    EXPECT_EQ(pass(true), std::vector<Rect>{Rect(1, 1, 5, 5)});
}

TEST_F(Manager, TheWholeFormPassTakesEveryVisibleLayoutAndDropsWhatWasPending)
{
    RecordingForm& a = addForm(50);
    RecordingForm& b = addForm(30);
    RecordingForm& hidden = addForm(20);
    manager.setVisible(hidden, false);
    pass(true);
    a.invalidateRect(Rect(1, 1, 2, 2));
    // The full pass lists the layout of each visible form, stacked at 0 to 50 and 50 to 80. The
    // small pending rectangle is not listed separately, and it is gone afterwards, as the empty
    // incremental pass below shows.
    EXPECT_EQ(pass(false), (std::vector<Rect>{Rect(0, 0, 300, 50), Rect(0, 50, 300, 80)}));
    EXPECT_TRUE(pass(true).empty());
    // Width 0 makes the layout empty although the form is still visible.
    manager.resizeForm(b, 0, 30); // an empty layout adds nothing
    EXPECT_EQ(pass(false), (std::vector<Rect>{Rect(0, 0, 300, 50)}));
}

TEST_F(Manager, AVisibleOverlayRepaintsOverEverythingInvalidated)
{
    RecordingForm& form = addForm(100);
    TestControl popup(Rect(0, 0, 10, 10), 0xFF00FF00, 5);
    manager.showOverlayControl(popup);
    pass(true);
    form.invalidateRect(Rect(20, 20, 30, 30));
    // The same rectangle comes twice, first for the form and then for the overlay above it. This
    // happens even though the popup covers only (0, 0, 10, 10) and does not touch it.
    EXPECT_EQ(pass(true), (std::vector<Rect>{Rect(20, 20, 30, 30), Rect(20, 20, 30, 30)}));
    manager.hideOverlayControl();
}

TEST_F(Manager, VisibleFormsStackAndHidingOneMovesTheNextUp)
{
    RecordingForm& a = addForm(100);
    RecordingForm& b = addForm(80);
    manager.doLayout(nullptr);
    EXPECT_EQ(manager.getFormLayout(&a)->layout.y1, 0);
    EXPECT_EQ(manager.getFormLayout(&b)->layout.y1, 100);
    // The draw picture is as high as the stacked forms together, 100 + 80 = 180.
    EXPECT_EQ(manager.getDrawPicture()->getHeight(), 180);
    manager.setVisible(a, false);
    // The manager lays its forms out again when one is hidden, so the second form moves from 100
    // to 0. A plain FormContainer leaves the gap.
    EXPECT_EQ(manager.getFormLayout(&b)->layout.y1, 0);
    EXPECT_EQ(manager.getDrawPicture()->getHeight(), 80);
}

TEST_F(Manager, APaintDrawsOnlyTheUpdateRectanglesUpToTheLimit)
{
    RecordingForm& form = addForm(40);
    auto* control = new TestControl(Rect(0, 0, 300, 40), 0xFF00AA00);
    form.addControl(control);
    struct Case {
        int dots;
        bool everything;
    };
    // With 200 dots each rectangle is painted on its own, and with 201 the whole area is painted
    // at once. The case of 0 dots stands for a paint without an update region, which also covers
    // everything.
    for (const Case& k : {Case{200, false}, Case{201, true}, Case{0, true}}) {
        Picture surface;
        surface.setSize(300, 40, true);
        // Separate 1 x 1 dots, two pixels apart in rows of 150.
        Region update;
        for (int i = 0; i < k.dots; ++i) {
            // The first 150 dots fill row 0 and the others go to row 2. Dot 150 lies at (0, 2) and
            // dot 199 at (98, 2).
            const int32_t x = i % 150 * 2;
            const int32_t y = i / 150 * 2;
            Region::add(update, update, Region(Rect(x, y, x + 1, y + 1)));
        }
        UIA::DeviceContext dc(0, 0);
        dc.attachOSHandle(&surface);
        // A null region marks everything as invalid, which differs from passing an empty region.
        dc.markAreaInvalid(k.dots ? &update : nullptr);
        UIA::CGPicture& picture = *manager.getDrawPicture();
        // The picture borrows the device context, and the context borrows the surface. They are
        // therefore detached in the reverse order after the paint, before the locals go out of
        // scope.
        picture.attachDDContext(&dc, false);
        // Forgets the clips of the round before, so that the count below belongs to this paint
        // alone.
        control->clips.clear();
        manager.onDraw(picture, false);
        picture.detachDDContext();
        dc.detachOSHandle();
        // Pixel (1, 0) lies in the gap between the first two dots, so it has the control's colour
        // only if the whole area was painted.
        EXPECT_EQ(surface.getPixel(1, 0), k.everything ? control->colour : 0u) << k.dots;
        EXPECT_EQ(surface.getPixel(0, 0), control->colour) << k.dots;
        EXPECT_EQ(surface.getPixel(299, 39), k.everything ? control->colour : 0u) << k.dots;
        // The control is drawn once for each update rectangle, or just once when everything is
        // painted.
        EXPECT_EQ(control->clips.size(), k.everything ? 1u : size_t(k.dots)) << k.dots;
    }
}

TEST_F(Manager, APaintWithoutUpdateRegionDrawsTheOverlayToo)
{
    addForm(40);
    TestControl popup(Rect(5, 5, 10, 10), 0xFFFF00FF, 9);
    manager.showOverlayControl(popup);
    UIA::CGPicture& picture = *manager.getDrawPicture();
    // No device context is attached, so there is no update region to restrict the paint, and the
    // result can be read from the manager's own picture.
    manager.onDraw(picture, false);
    EXPECT_EQ(picture.getPixel(6, 6), 0xFFFF00FFu);
    EXPECT_EQ(picture.getPixel(20, 20), 0xFFB0B0B0u); // the form's background
    manager.hideOverlayControl();
}

TEST_F(Manager, ShowingASecondOverlayControlReplacesTheFirst)
{
    addForm(40);
    TestControl first(Rect(0, 0, 5, 5), 0, 1), second(Rect(0, 0, 5, 5), 0, 2);
    manager.showOverlayControl(first);
    manager.showOverlayControl(second);
    EXPECT_EQ(manager.getOverlayForm().getControls(), std::vector<Control*>{&second});
    // The first control is handed back without a form. It is a local of this test, so deleting it
    // would be wrong.
    EXPECT_EQ(first.getForm(), nullptr);
    // Empties the overlay form and hides it before the two locals are destroyed.
    manager.hideOverlayControl();
    EXPECT_TRUE(manager.getOverlayForm().getControls().empty());
    EXPECT_FALSE(manager.getOverlayForm().isVisible());
}

TEST_F(Manager, ClickingSelectsSelectableControlsAndClearsOnOthers)
{
    RecordingForm& form = addForm(100);
    auto* knob = new TestControl(Rect(0, 0, 50, 50), 0, 1);
    knob->makeSelectable();
    auto* label = new TestControl(Rect(60, 0, 100, 50), 0, 2);
    form.addControl(knob);
    form.addControl(label);
    RecordingListener listener;
    knob->addEventListener(&listener);
    UIA::MouseButtonEventData press;
    press.button = 1;
    press.action = 1;
    press.x = 10;
    press.y = 10;
    manager.sendEvent(UIA::eEvtMouseButton, &press);
    EXPECT_TRUE(knob->isSelected());
    EXPECT_EQ(manager.getSelectedControl(), knob);
    // Moves the press to x 70, on the label that covers x 60 to 100. The label cannot be selected,
    // so the press clears the selection instead of moving it.
    press.x = 70;
    manager.sendEvent(UIA::eEvtMouseButton, &press);
    EXPECT_FALSE(knob->isSelected());
    EXPECT_EQ(manager.getSelectedControl(), nullptr);
    // Two presses give two notices to the knob's listener, one for being selected and one for
    // losing the selection.
    ASSERT_EQ(listener.seen.size(), 2u);
    EXPECT_TRUE(listener.seen[0].selected);
    EXPECT_FALSE(listener.seen[1].selected);
}

TEST_F(Manager, AnUnhandledClickTakesTheKeyFocusAway)
{
    struct Field : TestControl {
        using TestControl::TestControl;
        // Counts the calls, so the test can tell a focus taken once from one taken twice.
        void onReleaseKeyFocus() override { ++releases; }
        int releases = 0;
    };
    RecordingForm& form = addForm(100);
    auto* field = new Field(Rect(0, 0, 50, 50), 0, 1);
    field->makeSelectable();
    form.addControl(field);
    field->setKeyFocus();
    EXPECT_EQ(manager.getKeyFocusControl(), field);
    UIA::KeyDownEventData key;
    manager.sendEvent(UIA::eEvtKeyDown, &key);
    EXPECT_EQ(field->seen().back(), UIA::eEvtKeyDown); // keys go to the focus first
    UIA::MouseButtonEventData press;
    press.button = 1;
    press.action = 1;
    press.x = 200;
    press.y = 80;
    // The press at (200, 80) lands on the form but outside the field, so no control handles it and
    // the manager gives up the focus.
    manager.sendEvent(UIA::eEvtMouseButton, &press);
    EXPECT_EQ(manager.getKeyFocusControl(), nullptr);
    EXPECT_EQ(field->releases, 2); // once through 100002, once by the reset
    EXPECT_EQ(field->seen().back(), eTkKeyFocusLost);
}

// A field that took the key focus (not selectable itself) keeps it through
// its own presses, as the second press of a double click while it edits;
// a press elsewhere still takes it.
TEST_F(Manager, APressOnTheFocusedFieldKeepsItsKeyFocus)
{
    struct Field : TestControl {
        using TestControl::TestControl;
        void onReleaseKeyFocus() override { ++releases; }
        int releases = 0;
    };
    RecordingForm& form = addForm(100);
    auto* field = new Field(Rect(0, 0, 50, 50), 0, 1);
    // Makes the field claim its own mouse buttons, so they do not count as unhandled clicks. The
    // field is not selectable, so keeping the focus does not come from being selected.
    field->handled.insert(UIA::eEvtMouseButton);
    form.addControl(field);
    field->setKeyFocus();
    UIA::MouseButtonEventData press;
    press.button = 1;
    press.x = 10;
    press.y = 10;
    for (const uint32_t action : {1u, 2u, 3u, 2u}) {
        press.action = action;
        manager.sendEvent(UIA::eEvtMouseButton, &press);
        // Checked after each action and not just at the end, because a focus that is lost and then
        // regained would otherwise go unnoticed.
        EXPECT_EQ(manager.getKeyFocusControl(), field) << action;
    }
    EXPECT_EQ(field->releases, 0);
    press.action = 1;
    press.x = 200;
    manager.sendEvent(UIA::eEvtMouseButton, &press);
    EXPECT_EQ(manager.getKeyFocusControl(), nullptr);
}

TEST_F(Manager, AHintShowsAfterTwelveTicksBesideTheMouseAndAPressHidesIt)
{
    RecordingForm& form = addForm(100);
    form.addControl(new HintControl(Rect(0, 0, 100, 100), 0, 1));
    manager.setHintsEnabled(true);
    UIA::MouseMoveEventData move;
    move.x = 40;
    move.y = 30;
    manager.sendEvent(UIA::eEvtMouseMove, &move);
    UIA::TimerEventData tick;
    // Eleven ticks are still too few. The twelfth, sent on its own below, shows the hint.
    for (int t = 1; t <= 11; ++t)
        manager.sendEvent(UIA::eEvtTimer, &tick);
    EXPECT_TRUE(manager.shown.empty());
    manager.sendEvent(UIA::eEvtTimer, &tick);
    ASSERT_EQ(manager.shown.size(), 1u);
    // The hint sits 10 to the right of and 10 above the mouse: (40 + 10, 30 - 10).
    EXPECT_EQ(manager.shown[0].position, Point(50, 20));
    EXPECT_EQ(manager.shown[0].text, "gain");
    EXPECT_TRUE(manager.shown[0].first);
    // Another twelve ticks with the mouse at rest ask for the hint again. That call carries false
    // for the first-show flag, so a refresh can be told from a new hint.
    for (int t = 1; t <= 12; ++t)
        manager.sendEvent(UIA::eEvtTimer, &tick);
    ASSERT_EQ(manager.shown.size(), 2u); // refreshed
    EXPECT_FALSE(manager.shown[1].first);
    // Earlier events may already have called hideHint, so the test measures the difference made by
    // the press.
    const int hidesBefore = manager.hides;
    UIA::MouseButtonEventData press;
    press.button = 1;
    press.action = 1;
    manager.sendEvent(UIA::eEvtMouseButton, &press);
    EXPECT_EQ(manager.hides, hidesBefore + 1);
    // A countdown of -1 means that no hint is waiting to be shown.
    EXPECT_EQ(manager.getHintShowCountdown(), -1);
}

// After two seconds of frame ticks with nothing invalidated and no input the
// manager rests: only every fourth tick reaches its forms. A control that
// invalidates, or any input, wakes it; an ambient display's invalidation
// is drawn but lets it rest.
TEST_F(Manager, AtRestOnlyEveryFourthTickReachesTheFormsUntilSomethingChanges)
{
    RecordingForm& form = addForm(100);
    auto* control = new TestControl(Rect(0, 0, 10, 10));
    auto* load = new TestControl(Rect(20, 0, 30, 10));
    load->setAmbient(true);
    form.addControl(control);
    form.addControl(load);
    UIA::TimerEventData tick;
    // Sends the given number of ticks and returns how many of them the form received. It clears
    // the record first, so each call counts on its own.
    const auto ticksReaching = [&](int sent) {
        form.seen.clear();
        for (int t = 0; t < sent; ++t)
            manager.sendEvent(UIA::eEvtTimer, &tick);
        return int(std::count_if(form.seen.begin(), form.seen.end(),
                                 [](const SeenFormEvent& e) { return e.event == UIA::eEvtTimer; }));
    };
    const int wake = int(FormManager::kRestAfterTicks) + 1; // the tick that sees the last change
    EXPECT_EQ(ticksReaching(wake), wake);
    // Any run of 40 ticks contains exactly ten fourth ones, so the result does not depend on the
    // tick at which the rest began.
    EXPECT_EQ(ticksReaching(40), 10) << "resting";
    load->invalidate(0);
    EXPECT_EQ(ticksReaching(40), 10) << "the ambient display lets it rest";
    // Nothing is left to clear, because the ticks above have already collected the ambient
    // control's invalidation.
    EXPECT_EQ(load->getAndClearInvalidAspects(), 0u) << "and is drawn all the same";
    control->invalidate(0);
    EXPECT_EQ(ticksReaching(wake), wake) << "a change wakes it";
    EXPECT_EQ(ticksReaching(40), 10);
    UIA::MouseMoveEventData move;
    manager.sendEvent(UIA::eEvtMouseMove, &move);
    // Input restarts the count at once, so this asks for kRestAfterTicks full ticks, without the
    // extra one that a change needs to be noticed.
    EXPECT_EQ(ticksReaching(int(FormManager::kRestAfterTicks)), int(FormManager::kRestAfterTicks)) << "input wakes it";
}

TEST_F(Manager, NoHintStartsDuringADrag)
{
    RecordingForm& form = addForm(100);
    form.addControl(new HintControl(Rect(0, 0, 100, 100), 0, 1));
    manager.setHintsEnabled(true);
    // The flag is static and shared by the whole process. It is put back before the check, or
    // later tests would run as if a drag were still going on.
    UIA::DragDropManager::s_bInProgress = true;
    UIA::MouseMoveEventData move;
    move.x = 40;
    move.y = 30;
    manager.sendEvent(UIA::eEvtMouseMove, &move);
    UIA::DragDropManager::s_bInProgress = false;
    EXPECT_EQ(manager.getHintShowCountdown(), -1);
}

TEST_F(Manager, AControlThatLeavesItsFormIsForgottenAsFocusAndSelection)
{
    RecordingForm& form = addForm(100);
    auto* plain = new TestControl(Rect(0, 0, 50, 50), 0, 1); // takes the focus without being selectable
    form.addControl(plain);
    plain->setKeyFocus();
    ASSERT_EQ(manager.getKeyFocusControl(), plain);
    // Taking the key focus also selects the control, although it was not made selectable. The
    // removal below therefore has two references to clear.
    ASSERT_EQ(manager.getSelectedControl(), plain);
    // Removes by ID and deletes the control, so neither the manager nor the test may use the
    // pointer afterwards.
    form.removeControl(1);
    EXPECT_EQ(manager.getKeyFocusControl(), nullptr);
    EXPECT_EQ(manager.getSelectedControl(), nullptr);
    UIA::KeyDownEventData key;
    manager.sendEvent(UIA::eEvtKeyDown, &key); // nothing reaches the deleted control
}

TEST_F(Manager, CancelledTrackingEndsTheCapturedGesture)
{
    RecordingForm& form = addForm(100);
    auto* knob = new TestControl(Rect(0, 0, 50, 50), 0, 1);
    form.addControl(knob);
    knob->setMouseCapture();
    ASSERT_TRUE(knob->hasMouseCapture());
    // A capture set by a control climbs to the manager, which then records the control's form as
    // the capturing one.
    EXPECT_EQ(manager.getCaptureForm(), &form);
    UIA::MouseMoveEventData move;
    move.x = 200; // outside the knob: the capture still gets it
    move.y = 90;
    manager.sendEvent(UIA::eEvtMouseMove, &move);
    EXPECT_EQ(knob->seen().back(), UIA::eEvtMouseMove);
    // The cancel carries no data. The control hears eTkCaptureLost, and the capture ends in both
    // the control and the manager.
    manager.sendEvent(UIA::eEvtCancelTracking, nullptr);
    EXPECT_EQ(knob->seen().back(), eTkCaptureLost);
    EXPECT_FALSE(knob->hasMouseCapture());
    EXPECT_EQ(manager.getCaptureForm(), nullptr);
}

TEST_F(Manager, LosingTheWindowFocusTakesItFromTheFocusedControl)
{
    RecordingForm& form = addForm(100);
    auto* field = new TestControl(Rect(0, 0, 50, 50), 0, 1);
    field->makeSelectable();
    form.addControl(field);
    field->setKeyFocus();
    // Comes from the window and carries no data. The manager passes it to the focused control as
    // eTkKeyFocusLost and forgets that control.
    manager.sendEvent(UIA::eEvtKeyFocusLost, nullptr);
    EXPECT_EQ(field->seen().back(), eTkKeyFocusLost);
    EXPECT_EQ(manager.getKeyFocusControl(), nullptr);
}

}  // namespace FormManager_test
