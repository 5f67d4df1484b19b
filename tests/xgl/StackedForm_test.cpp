/*
 * Exercises a stack that shows one of its forms at a time, using a fixture that owns three
 * recording forms and lends the stack plain pointers to them. Tests add the forms, then drive
 * selection, removal, visibility, resizing, drawing and mouse events, and read the outcome from
 * the stack's getters and from what the forms recorded. The current selection and the remembered
 * previous form carry over from call to call, so the order of steps inside a test matters. The
 * last test puts the stack inside a parent container and checks that captures, selection notices
 * and point translation are passed upward.
 */
#include "XglTestSupport.h"

#include "ParentContainer.h"
#include "xgl/src/Forms/StackedForm_XGL.h"

#include <memory>

namespace StackedForm_test {

namespace {

using namespace xgl_test;
using QZ::UIA::MouseButtonEventData;

struct Stack : RegionPool {
    Stack()
    {
        stacked.setVisible(true);
        // forms[0] to forms[2] carry IDs 11 to 13, so a test can name a form to the stack by ID
        // and check it by index.
        for (uint32_t id : {11u, 12u, 13u}) {
            forms.push_back(std::make_unique<RecordingForm>(Point(200, 80)));
            forms.back()->setID(id);
        }
    }
    void addAll()
    {
        for (auto& f : forms)
            stacked.addForm(f.get(), true);
    }
    Form* selected() const { return stacked.getSelectedForm(); }
    // Sends one mouse-button event straight to the stack and returns whether it was handled, which
    // needs a selected form that takes it.
    bool click(int x, int y)
    {
        MouseButtonEventData e;
        e.x = x;
        e.y = y;
        e.button = 1;
        e.action = 1;
        return static_cast<Form&>(stacked).sendEvent(QZ::UIA::eEvtMouseButton, &e);
    }

    StackedForm stacked;
    std::vector<std::unique_ptr<RecordingForm>> forms;
};

TEST_F(Stack, AddingWithShowSelectsTheLastAndHidesTheOthers)
{
    addAll();
    EXPECT_EQ(selected(), forms[2].get());
    EXPECT_FALSE(forms[0]->isVisible());
    EXPECT_FALSE(forms[1]->isVisible());
    EXPECT_TRUE(forms[2]->isVisible());
    // Adding records no previous form although 13 took over from the forms before it; a later
    // selectForm is what fills it in.
    EXPECT_EQ(stacked.getPreviousFormID(), Form::kNoID);
    EXPECT_EQ(stacked.getVisibleSize(), Point(200, 80)) << "the first fixed-size form sets the stack's size";
}

TEST_F(Stack, SelectionSequence)
{
    addAll();
    struct Step {
        enum { kSelect, kRemove } op;
        uint32_t id;
        uint32_t selectedID;
        uint32_t previousID;
    };
    // All steps run on the same stack, so each expected pair builds on the step before. Going back
    // uses up the previous form: after 11 is removed, 13 is selected again and the previous ID
    // reads as none.
    const Step steps[] = {
        {Step::kSelect, 11, 11, 13},            // the third is hidden, the first shown
        {Step::kSelect, 99, 11, 13},            // no such form: nothing changes
        {Step::kSelect, 11, 11, 13},            // already selected: nothing changes
        {Step::kRemove, 11, 13, Form::kNoID},   // back to the previous form
        {Step::kSelect, 12, 12, 13},
        {Step::kRemove, 12, 13, Form::kNoID},
        {Step::kRemove, 13, Form::kNoID, Form::kNoID}, // the last one: nothing selected
    };
    for (const Step& s : steps) {
        if (s.op == Step::kSelect) {
            stacked.selectForm(s.id);
        } else {
            // The fixture still owns a removed form, so later steps can go on asking it for its
            // ID.
            for (auto& f : forms)
                if (f->getID() == s.id)
                    stacked.removeForm(f.get());
        }
        EXPECT_EQ(selected() ? selected()->getID() : Form::kNoID, s.selectedID) << "after " << s.id;
        EXPECT_EQ(stacked.getPreviousFormID(), s.previousID) << "after " << s.id;
        for (auto& f : forms) {
            // A removed form has no layout in the stack and is skipped; of those remaining, just
            // the selected one may be visible.
            if (stacked.getFormLayout(f.get())) {
                EXPECT_EQ(f->isVisible(), f.get() == selected()) << "form " << f->getID();
            }
        }
    }
    EXPECT_EQ(stacked.getFormCount(), 0u);
    EXPECT_FALSE(click(5, 5)) << "nothing selected: events are not handled";
}

TEST_F(Stack, PreviousFormRemovedMeanwhileFallsBackToTheFirstOther)
{
    addAll();
    stacked.selectForm(12); // previous: 13
    // This takes away the form that 12 would have gone back to, so removing 12 next has to pick
    // another one: 11, the last left.
    stacked.removeForm(forms[2].get());
    stacked.removeForm(forms[1].get());
    EXPECT_EQ(selected(), forms[0].get());
    EXPECT_TRUE(forms[0]->isVisible());
}

TEST_F(Stack, HiddenStackOnlyChangesTheSelectionAndRoutesToIt)
{
    addAll();
    stacked.setVisible(false);
    stacked.selectForm(11);
    EXPECT_EQ(selected(), forms[0].get());
    EXPECT_FALSE(forms[0]->isVisible());
    // Makes the form answer that it took the event, an answer that the stack passes back to click.
    forms[0]->handled.insert(QZ::UIA::eEvtMouseButton);
    EXPECT_TRUE(click(7, 9));
    ASSERT_FALSE(forms[0]->seen.empty());
    EXPECT_EQ(forms[0]->seen.back().point, Point(7, 9)) << "coordinates unchanged";
    EXPECT_TRUE(forms[2]->seen.empty());
}

TEST_F(Stack, ResizeGivesEveryFormTheSize)
{
    addAll();
    // Forms that are not shown get the size as well, so one selected later already fits.
    stacked.resize(Point(300, 100));
    for (auto& f : forms)
        EXPECT_EQ(f->getVisibleSize(), Point(300, 100));
}

TEST_F(Stack, InvalidRegionComesFromTheSelectedForm)
{
    addAll();
    Region out;
    stacked.getInvalidRegion(out, 0);
    EXPECT_EQ(out.getBounds(), Rect(0, 0, 200, 80)) << "a new form is wholly invalid";
    // The stack's own region and the selected form's are both cleared, so that only the rectangles
    // invalidated below can be collected.
    stacked.resetInvalidRegion();
    forms[2]->resetInvalidRegion();
    forms[0]->invalidateRect(Rect(1, 1, 5, 5)); // not selected: not collected
    forms[2]->invalidateRect(Rect(10, 10, 20, 20));
    stacked.invalidateRect(Rect(30, 30, 40, 40));
    ASSERT_TRUE(stacked.getInvalidRegion(out, 0));
    // The bounds join 10..20 from the form with 30..40 from the stack. Had forms[0] been collected
    // they would start at 1, and had the earlier contents of out been kept they would reach 200 x
    // 80.
    EXPECT_EQ(out.getBounds(), Rect(10, 10, 40, 40));
    EXPECT_FALSE(stacked.getInvalidRegion(out, 0)) << "taken once";
}

TEST_F(Stack, DrawsTheSelectedFormClippedToTheStack)
{
    addAll();
    // The control is larger than the stack and the region passed to onDraw covers the whole
    // picture, so only the stack's own clip can stop the colour at x = 200.
    auto* control = new TestControl(Rect(0, 0, 500, 500), 0xFF00FF00);
    control->setVisible(true);
    forms[2]->addControl(control);
    Picture picture;
    picture.setSize(300, 100, false);
    picture.clear(0xFF000000);
    stacked.onDraw(picture, Region(Rect(0, 0, 300, 100)));
    EXPECT_EQ(picture.getPixel(100, 40), 0xFF00FF00u);
    EXPECT_EQ(picture.getPixel(250, 40), 0xFF000000u) << "outside the stack's 200 × 80";
    EXPECT_FALSE(picture.isClipping()) << "clip restored";
}

TEST_F(Stack, CaptureSelectionAndTranslationsGoThroughTheParent)
{
    addAll();
    ParentContainer parent;
    parent.addForm(&stacked, true);
    Form& inner = *forms[2];
    EXPECT_TRUE(static_cast<FormContainer&>(stacked).setMouseCapture(inner));
    EXPECT_EQ(stacked.getCaptureForm(), &inner);
    EXPECT_EQ(parent.getCaptureForm(), &stacked) << "the parent captures for the stacked form";
    EXPECT_TRUE(static_cast<FormContainer&>(stacked).releaseMouseCapture());
    EXPECT_EQ(parent.getCaptureForm(), nullptr);

    TestControl control;
    stacked.onControlSelected(control, inner, true);
    EXPECT_EQ(parent.selectedOn, std::vector<const Form*>{&stacked});

    Point p(5, 6);
    EXPECT_TRUE(stacked.translatePointFormToWindow(inner, p));
    // Forms share the stack's origin, so the shift of 1000 in x shows that the call went on past
    // the stack.
    EXPECT_EQ(p, Point(1005, 6));
    // The parent is a local and goes before the fixture's stack does, so the two are separated
    // while both exist.
    parent.removeForm(&stacked);
}

} // namespace

}  // namespace StackedForm_test
