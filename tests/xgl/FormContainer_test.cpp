// Forms side by side in a container: stacking, extent, mouse routing with
// enter and leave notices, capture, key routing, frame ticks and removal.
#include "XglTestSupport.h"

#include "xgl/src/Forms/FormContainer_XGL.h"

#include <memory>

namespace FormContainer_test {

using namespace xgl_test;
using QZ::UIA::MouseButtonEventData;
using QZ::UIA::MouseMoveEventData;

namespace {

// The container alone: its reports and window translations do nothing.
struct TestContainer : FormContainer {
    void onControlEnableChanged(const Control&) override {}
    void onControlVisibleChanged(const Control&) override {}
    void onControlSelected(const Control&, const Form&, bool) override {}
    void onControlKeyFocusChanged(const Control&, bool) override {}
    // The four translations succeed and leave their argument as it was, so form coordinates pass
    // for window and screen coordinates here.
    bool translateRectFormToScreen(const Form&, Rect&) override { return true; }
    bool translateRectFormToWindow(const Form&, Rect&) override { return true; }
    bool translatePointFormToScreen(const Form&, Point&) override { return true; }
    bool translatePointFormToWindow(const Form&, Point&) override { return true; }
};

struct Container : RegionPool {
    // Forms of the given heights, 300 wide, added with addForm(form, visible).
    void addForms(std::initializer_list<int32_t> heights)
    {
        for (int32_t h : heights) {
            // The fixture owns the forms and the container gets bare pointers. A test that calls
            // setOwnsForms(true) must therefore not use forms made here, or they would be deleted
            // twice.
            forms.push_back(std::make_unique<RecordingForm>(Point(300, h)));
            container.addForm(forms.back().get(), true);
        }
    }
    RecordingForm& form(size_t i) { return *forms[i]; }
    // Works only for a form that is still in the container, since getFormLayout answers null once
    // the form has been removed.
    int32_t topOf(size_t i) const { return container.getFormLayout(forms[i].get())->layout.y1; }
    // Sends one move in container coordinates. While a form handles it, the record holds
    // coordinates relative to that form, hence the check that the old values are back afterwards.
    bool move(int32_t x, int32_t y)
    {
        MouseMoveEventData move;
        move.x = x;
        move.y = y;
        const bool handled = container.sendEvent(QZ::UIA::eEvtMouseMove, &move);
        EXPECT_EQ(Point(move.x, move.y), Point(x, y)); // the caller's record is put back
        return handled;
    }

    // Declared before the container, so that the container is destroyed first, while the forms it
    // points to still exist.
    std::vector<std::unique_ptr<RecordingForm>> forms;
    TestContainer container;
};

} // namespace

TEST_F(Container, AddedFormsStackBelowTheVisibleOnes)
{
    addForms({100, 50, 20});
    EXPECT_EQ(topOf(0), 0);
    EXPECT_EQ(topOf(1), 100);
    EXPECT_EQ(topOf(2), 150);
    container.setVisible(form(1), false);
    addForms({10});
    // The new form goes below the lowest visible bottom edge, 150 + 20 = 170. Hiding the form of
    // height 50 does not close its gap in a plain container; otherwise the answer would be 120.
    EXPECT_EQ(topOf(3), 170);
    EXPECT_EQ(container.getFormCount(), 4u);
}

TEST_F(Container, SizeCoversTheVisibleFormsOnly)
{
    EXPECT_EQ(container.getSize(), Point(0, 0));
    RecordingForm a, b;
    container.addForm(&a, Rect(0, 0, 300, 200), true);
    container.addForm(&b, Rect(0, 200, 500, 400), false);
    EXPECT_EQ(container.getSize(), Point(300, 200));
}

TEST_F(Container, MouseMovesBetweenFormsLeaveThenEnterThenMove)
{
    addForms({100, 50});
    move(10, 20);
    move(30, 120);
    // Each entry is an event ID with the position the form saw: 1003 enter, 1001 move, 1004 leave.
    // The leave carries the new pointer position (30, 120). The second form lies at y 100, so it
    // sees the same point as (30, 20).
    const std::vector<SeenFormEvent> a = {{1003, {10, 20}}, {1001, {10, 20}}, {1004, {30, 120}}};
    const std::vector<SeenFormEvent> b = {{1003, {30, 20}}, {1001, {30, 20}}};
    EXPECT_EQ(form(0).seen, a);
    EXPECT_EQ(form(1).seen, b);
    EXPECT_EQ(container.getHoverForm(), &form(1));
}

// A form moved away from under a still pointer hears the pointer leave (so
// its control there drops its hover face); the next move enters what is
// under the pointer now. A place set again unchanged sends nothing.
TEST_F(Container, AFormMovedFromUnderThePointerIsLeft)
{
    addForms({100, 50});
    move(10, 20);
    container.setFormPosition(form(0), Point(0, 0));
    EXPECT_EQ(form(0).events(), (std::vector<uint32_t>{1003, 1001}));
    // The pointer at (10, 20) is no longer over the form once it covers y 300 to 400, so the leave
    // comes from the move of the form itself, without any mouse event.
    container.setFormPosition(form(0), Point(0, 300));
    EXPECT_EQ(form(0).events(), (std::vector<uint32_t>{1003, 1001, 1004}));
    EXPECT_EQ(container.getHoverForm(), nullptr);
    move(10, 320);
    EXPECT_EQ(form(0).events(), (std::vector<uint32_t>{1003, 1001, 1004, 1003, 1001}));
    EXPECT_EQ(container.getHoverForm(), &form(0));
}

TEST_F(Container, OverlappingFormsTheFirstAddedGetsTheMouse)
{
    RecordingForm a, b;
    container.addForm(&a, Rect(0, 0, 100, 100), true);
    container.addForm(&b, Rect(50, 50, 150, 150), true);
    MouseButtonEventData press;
    // The point (60, 60) lies in both rectangles. A press alone sends no enter notice, so the
    // first form sees just 1000.
    press.x = 60;
    press.y = 60;
    press.button = 1;
    press.action = 1;
    container.sendEvent(QZ::UIA::eEvtMouseButton, &press);
    EXPECT_EQ(a.events(), std::vector<uint32_t>{1000});
    EXPECT_TRUE(b.seen.empty());
}

TEST_F(Container, TheCaptureFormGetsEveryMouseEventWithoutNotices)
{
    addForms({100, 50});
    move(10, 10);
    // Drops the enter and the move from above, so that the comparison below covers only what
    // arrives under capture.
    form(0).seen.clear();
    ASSERT_TRUE(container.setMouseCapture(form(0)));
    EXPECT_FALSE(container.setMouseCapture(form(0)));
    // Without the capture this point would fall on the second form, which covers y 100 to 150. The
    // capturing form gets it in its own coordinates, even though y 130 is beyond its height of
    // 100.
    move(20, 130);
    EXPECT_EQ(form(0).seen, (std::vector<SeenFormEvent>{{1001, {20, 130}}}));
    EXPECT_TRUE(form(1).seen.empty());
    EXPECT_TRUE(container.releaseMouseCapture());
    EXPECT_FALSE(container.releaseMouseCapture());
}

// A form whose capturing control goes with all the others (the controls
// removed, the form de-initialised) gives the container's capture back:
// the next press over the other form reaches that form.
TEST_F(Container, AFormThatDropsItsCapturingControlGivesTheCaptureBack)
{
    const struct {
        const char* name;
        void (*drop)(Form&);
    } ways[] = {{"removeAllControls", [](Form& f) { f.removeAllControls(); }},
                {"deInit", [](Form& f) { f.deInit(); }}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        forms.clear();
        addForms({100, 50});
        auto* control = new TestControl(Rect(0, 0, 50, 50));
        form(0).addControl(control);
        form(0).init();
        control->setMouseCapture();
        ASSERT_TRUE(control->hasMouseCapture());
        // The form owns the control and may delete it here, so the pointer is not used again after
        // this call.
        way.drop(form(0));
        form(1).seen.clear();
        MouseButtonEventData press;
        press.x = 20;
        press.y = 130;
        press.button = 1;
        press.action = 1;
        // The press at y 130 lies on the second form. A capture left behind would send it to the
        // first one instead.
        container.sendEvent(QZ::UIA::eEvtMouseButton, &press);
        EXPECT_EQ(form(1).events(), std::vector<uint32_t>{1000}) << "the other form gets the press";
        EXPECT_FALSE(container.releaseMouseCapture()) << "no capture left in the container";
        // Both forms leave the container before the next round destroys them. The new pair then
        // stacks from y 0 again, and y 130 hits the second form once more.
        container.removeForm(&form(0));
        container.removeForm(&form(1));
    }
}

TEST_F(Container, AKeyHandledByTheFirstFormIsNotOfferedToTheNext)
{
    addForms({100, 50});
    form(0).handled = {QZ::UIA::eEvtKeyDown};
    QZ::UIA::KeyDownEventData key;
    EXPECT_TRUE(container.sendEvent(QZ::UIA::eEvtKeyDown, &key));
    EXPECT_TRUE(form(1).seen.empty());
    form(0).handled.clear();
    // With no form claiming the key, it travels through both, and the container reports it as
    // unhandled.
    EXPECT_FALSE(container.sendEvent(QZ::UIA::eEvtKeyDown, &key));
    EXPECT_EQ(form(1).events(), std::vector<uint32_t>{QZ::UIA::eEvtKeyDown});
}

TEST_F(Container, AFrameTickDuringATickIsIgnored)
{
    addForms({100, 50});
    int reentries = 0;
    form(0).onSeen = [&](uint32_t event, EventData* data) {
        // The counter limits the nested send to one. A container that let it through would show
        // two ticks in each form below, not an endless recursion.
        if (event == QZ::UIA::eEvtTimer && reentries++ == 0)
            container.sendEvent(QZ::UIA::eEvtTimer, data);
    };
    QZ::UIA::TimerEventData tick;
    EXPECT_TRUE(container.sendEvent(QZ::UIA::eEvtTimer, &tick));
    EXPECT_EQ(form(0).seen.size(), 1u);
    EXPECT_EQ(form(1).seen.size(), 1u);
}

TEST_F(Container, RemovalKeepsTheOrderOfTheOthers)
{
    addForms({100, 50, 20});
    container.removeForm(&form(1));
    ASSERT_EQ(container.getFormCount(), 2u);
    EXPECT_EQ(container.getFormAtIndex(0), &form(0));
    EXPECT_EQ(container.getFormAtIndex(1), &form(2));
    // Removal also hides the form and drops its layout entry, so a removed form cannot be asked
    // for its place any more.
    EXPECT_FALSE(form(1).isVisible());
    EXPECT_EQ(container.getFormLayout(&form(1)), nullptr);
}

TEST_F(Container, AFullTableRefusesTheNextForm)
{
    std::vector<std::unique_ptr<Form>> many;
    for (uint32_t i = 0; i < FormContainer::kMaxForms; ++i) {
        many.push_back(std::make_unique<Form>());
        // The return value is the number of forms after the call, here the index plus one.
        EXPECT_EQ(container.addForm(many.back().get(), Rect(0, 0, 1, 1), false), i + 1);
    }
    Form extra;
    // A refused form leaves the count unchanged and gets no container, so the return value alone
    // looks just like that of the last successful add.
    EXPECT_EQ(container.addForm(&extra, Rect(0, 0, 1, 1), true), FormContainer::kMaxForms);
    EXPECT_EQ(extra.getFormContainer(), nullptr);
    // The forms are locals and die before the fixture's container, so it has to let go of them
    // here.
    container.resetForms();
}

TEST_F(Container, AnOwningContainerDeletesWhatItRemoves)
{
    // Counts destructor calls in a variable outside the object, which can still be read after the
    // form is gone.
    struct Counted : Form {
        explicit Counted(int& deaths) : deaths(deaths) {}
        ~Counted() override { ++deaths; }
        int& deaths;
    };
    int deaths = 0;
    container.setOwnsForms(true);
    auto* a = new Counted(deaths);
    container.addForm(a, true);
    container.addForm(new Counted(deaths), true);
    // Deletes the form, so the pointer is dead from here on. The reset below deletes the other
    // one, which brings the count to two.
    container.removeForm(a);
    EXPECT_EQ(deaths, 1);
    container.resetForms();
    EXPECT_EQ(deaths, 2);
}

TEST_F(Container, ResizingAFormChangesItsLayout)
{
    addForms({100});
    // The new size reaches both the container's layout rectangle and the form's own visible size.
    container.resizeForm(form(0), 250, 80);
    EXPECT_EQ(container.getFormLayout(&form(0))->layout, Rect(0, 0, 250, 80));
    EXPECT_EQ(form(0).getVisibleSize(), Point(250, 80));
    Point p(5, 5);
    container.setFormPosition(form(0), Point(10, 20));
    // Adds the form's origin to the point: 5 + 10 = 15 and 5 + 20 = 25.
    container.translatePointFormToContainer(form(0), p);
    EXPECT_EQ(p, Point(15, 25));
}

}  // namespace FormContainer_test
