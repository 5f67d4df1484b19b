// The sub-form: points moved into the embedded form and back, a fixed form
// that sizes the control and a resizable one that follows it, drops kept
// out, timers once per parent tick, capture through the parent, drawing at
// the control's place, and its record.
#include "ControlTestKit.h"

#include "xgl/src/Controls/GenericControl_XGL.h"
#include "xgl/src/Controls/SubFormControl_XGL.h"
#include "xgl/src/Controls/ToolkitEventData_XGL.h"
#include "xgl/src/Forms/FormManager_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

namespace SubFormControl_test {

using namespace xgl_test;

namespace {

// Serves one form record of the given size as "FRM " 7.
struct OneFormResource : ResourceManager {
    // Builds the record by writing out a real form of 300 x 120, so the bytes follow whatever
    // layout Form::write uses.
    explicit OneFormResource(bool resizable)
    {
        Form form;
        form.resize(Point(300, 120));
        if (resizable)
            form.setResizable(true, Point(10, 10));
        Record record;
        form.write(record.out);
        // Called before bytes is copied; the stream it returns is not needed here.
        record.in();
        bytes = record.bytes;
    }
    QZ::GP::Stream* getResource(uint32_t id, const char* type) const override
    {
        if (id != 7 || std::string(type) != "FRM ")
            return nullptr;
        // A new stream is made for each request and not kept here, so it is the caller's to
        // release.
        auto* stream = new QZ::GP::MemoryStream;
        stream->init(QZ::GP::IStorage::eRead, const_cast<uint8_t*>(bytes.data()), bytes.size());
        return stream;
    }
    std::vector<uint8_t> bytes;
};

// Embeds a recording form.
struct RecordingSubForm : SubFormControl {
    // Stands in for loading a form by resource ID. The pointer is kept so that tests can look
    // inside, and it stays null when the sub-form never asks for a form.
    Form* onCreateEmbeddedForm() override { return inner = new RecordingForm; }
    RecordingForm* inner = nullptr;
};

struct SubForm : FormSurface {
    SubForm() { form.setResourceManager(&resources); }
    // The form gives its resources back before the manager goes.
    ~SubForm() override
    {
        // resources is a member of this struct while form belongs to the base, so resources is
        // destroyed first. Without these steps the form would be left with a pointer to a manager
        // that is gone.
        form.removeAllControls();
        form.deInit();
        form.setResourceManager(nullptr);
    }
    // A sub-form at (100, 100) of 80 x 40 on the parent form.
    RecordingSubForm* make()
    {
        auto* sub = new RecordingSubForm;
        sub->setPosition(Rect(100, 100, 180, 140));
        return place(sub);
    }
    ResourceManager resources;
};

} // namespace

TEST_F(SubForm, MouseAndHintPointsArriveInFormCoordinatesAndAreRestored)
{
    RecordingSubForm* sub = make();
    QZ::UIA::MouseButtonEventData press = mouseButton(105, 107, kPress);
    sub->sendEvent(QZ::UIA::eEvtMouseButton, &press);
    ASSERT_FALSE(sub->inner->seen.empty());
    // The sub-form's corner is at (100, 100), so (105, 107) becomes (5, 7) inside.
    EXPECT_EQ(sub->inner->seen.back(), (SeenFormEvent{QZ::UIA::eEvtMouseButton, Point(5, 7)}));
    // The event still belongs to the sender, so its point has to read as before once the call
    // returns.
    EXPECT_EQ(press.x, 105);
    EXPECT_EQ(press.y, 107);

    HintQueryEventData hint;
    hint.x = 130;
    hint.y = 120;
    Point seen;
    // The moved point exists only while the event is being handled, so it is copied here and not
    // read from hint afterwards. The cast relies on the hint query being the one event sent after
    // this hook is set.
    sub->inner->onSeen = [&](uint32_t, EventData* data) {
        seen = Point(static_cast<HintQueryEventData*>(data)->x, static_cast<HintQueryEventData*>(data)->y);
    };
    sub->sendEvent(eTkHintQuery, &hint);
    EXPECT_EQ(seen, Point(30, 20));
    EXPECT_EQ(hint.x, 130);
}

TEST_F(SubForm, DropsStayOutsideAndOtherEventsPassUnchanged)
{
    RecordingSubForm* sub = make();
    // Drops whatever the form recorded while it was being created and placed, so that the final
    // list holds just what this test sends.
    sub->inner->seen.clear();
    QZ::UIA::DragDropReceiveEventData drop;
    EXPECT_FALSE(sub->sendEvent(QZ::UIA::eEvtDrop, &drop));
    QZ::UIA::KeyDownEventData key;
    sub->sendEvent(QZ::UIA::eEvtKeyDown, &key);
    EXPECT_EQ(sub->inner->events(), std::vector<uint32_t>{QZ::UIA::eEvtKeyDown});
}

TEST_F(SubForm, AFixedFormSizesTheControlAndAResizableOneFollowsIt)
{
    // The fixed form is 300 x 120, so the control grows to 100 + 300 = 400 and 100 + 120 = 220.
    // The resizable one takes on the control's 80 x 40 instead.
    const struct {
        bool resizable;
        Rect after;
    } cases[] = {{false, Rect(100, 100, 400, 220)}, {true, Rect(100, 100, 180, 140)}};
    for (const auto& c : cases) {
        OneFormResource stored(c.resizable);
        // Set before the control is placed, because that is when the embedded form is loaded.
        form.setResourceManager(&stored);
        auto* sub = new SubFormControl;
        sub->setFormResourceID(7);
        sub->setPosition(Rect(100, 100, 180, 140));
        place(sub);
        EXPECT_EQ(sub->getPosition(), c.after) << c.resizable;
        const Point size = sub->getEmbeddedForm()->getVisibleSize();
        EXPECT_EQ(size, Point(c.after.getWidth(), c.after.getHeight())) << c.resizable;
        // The control goes and the old manager comes back before stored, which lives for one pass
        // of the loop, is destroyed.
        form.removeControl(1);
        form.setResourceManager(&resources);
    }
}

TEST_F(SubForm, MovingWithoutResizingKeepsTheFormSize)
{
    RecordingSubForm* sub = make();
    // Starts from an empty region, so that what is found below can only come from the move.
    sub->inner->resetInvalidRegion();
    // Still 80 x 40 at another place. The form keeps its size but must be drawn again in full, and
    // its region is in its own coordinates, hence the origin at (0, 0).
    sub->setPosition(Rect(10, 10, 90, 50));
    EXPECT_EQ(sub->inner->getVisibleSize(), Point(80, 40));
    Region invalid;
    EXPECT_TRUE(sub->inner->getInvalidRegion(invalid, 0));
    EXPECT_EQ(invalid.getBounds(), Rect(0, 0, 80, 40));
}

TEST_F(SubForm, TimersInsideTickOncePerParentTick)
{
    RecordingSubForm* sub = make();
    auto* inner = new TestControl(Rect(0, 0, 10, 10));
    sub->inner->addControl(inner);
    inner->setTimer(3, 0);
    for (int i = 0; i < 3; ++i)
        tick(form);
    // Three parent ticks give exactly three events; a tick passed on twice would give six.
    EXPECT_EQ(std::count(inner->events.begin(), inner->events.end(), uint32_t(QZ::UIA::eEvtTimer)), 3);
}

TEST_F(SubForm, ACaptureInsideIsHeldByTheSubFormOnItsParent)
{
    RecordingSubForm* sub = make();
    auto* inner = new TestControl(Rect(0, 0, 10, 10));
    sub->inner->addControl(inner);
    // The request climbs from the control to the embedded form, then to the sub-form as that
    // form's container, which takes the capture on the parent form in its own name.
    inner->setMouseCapture();
    EXPECT_EQ(form.getCaptureControl(), sub);
    EXPECT_EQ(sub->getCaptureForm(), sub->inner);
    QZ::UIA::EventData lost;
    // The loss has to travel the same way down, or the inner control would go on believing it
    // holds the mouse.
    form.sendEvent(eTkCaptureLost, &lost);
    EXPECT_FALSE(inner->hasMouseCapture());
    EXPECT_EQ(form.getCaptureControl(), nullptr);
}

TEST_F(SubForm, TheEmbeddedFormDrawsAtTheControlsPlace)
{
    RecordingSubForm* sub = make();
    sub->inner->setBackgroundDrawMode(eDrawColor);
    sub->inner->setBackgroundColor(0xFF0000FF);
    sub->inner->addControl(new TestControl(Rect(5, 5, 15, 15), 0xFF00FF00));
    draw();
    // The control covers x from 100 to 179 and y from 100 to 139, as right and bottom are
    // exclusive. The inner control at (5, 5) therefore starts at (105, 105), while 99 and 180
    // still show the surface.
    EXPECT_EQ(pixel(99, 99), kSurfaceColor);
    EXPECT_EQ(pixel(100, 100), 0xFF0000FFu);
    EXPECT_EQ(pixel(105, 105), 0xFF00FF00u);
    EXPECT_EQ(pixel(179, 139), 0xFF0000FFu);
    EXPECT_EQ(pixel(180, 139), kSurfaceColor);
}

TEST_F(SubForm, WithoutAResourceManagerItStaysAPlainControl)
{
    // Cleared before the sub-form is placed, since no form is created without a manager; with
    // nothing inside, the press goes unhandled.
    form.setResourceManager(nullptr);
    RecordingSubForm* sub = make();
    EXPECT_EQ(sub->getEmbeddedForm(), nullptr);
    EXPECT_FALSE(click(*sub, 105, 105, kPress));
}

TEST_F(SubForm, RecordVersion1AndNothingElse)
{
    SubFormControl out;
    out.setFormClassName("Pedal");
    out.setFormResourceID(12);
    Record record;
    ASSERT_TRUE(out.write(record.out));
    SubFormControl in;
    ASSERT_TRUE(in.read(record.in()));
    EXPECT_EQ(in.getFormClassName(), "Pedal");
    EXPECT_EQ(in.getFormResourceID(), 12u);
    // Both records hold the same fields, the generic part, the version, the class name and the
    // form ID, so they differ in the version alone.
    for (uint32_t version : {0u, 2u}) {
        Record other;
        GenericControl().write(other.out);
        other.out.writeU32(version);
        other.out.writeString("Pedal");
        other.out.writeU32(12);
        SubFormControl refused;
        EXPECT_FALSE(refused.read(other.in())) << version;
    }
}

TEST(SubFormLife, AFormManagerGoneBeforeTheParentFormLeavesNothingPointingAtIt)
{
    ResourceManager resources;
    // Plain pointers are used because the order of destruction is what is being tested, and the
    // manager has to go first.
    auto* manager = new FormManager;
    auto* parent = new Form;
    parent->setResourceManager(&resources);
    parent->resize(Point(300, 200));
    manager->addForm(parent, true);
    auto* sub = new RecordingSubForm;
    sub->setPosition(Rect(100, 100, 180, 140));
    parent->addControl(sub);
    parent->init();
    ASSERT_NE(sub->inner, nullptr);
    // The sub-form takes its parent form's container as its own parent, so it too has a pointer to
    // clear when the manager goes.
    ASSERT_EQ(sub->getParent(), manager);
    sub->inner->addControl(new TestControl(Rect(0, 0, 10, 10)));

    delete manager;
    EXPECT_EQ(parent->getFormContainer(), nullptr);
    EXPECT_EQ(sub->getParent(), nullptr);
    // Destroying the form destroys the sub-form's inner controls, which report
    // their going to the sub-form's parent: it must not be the manager.
    parent->removeAllControls();
    // Same order as in the fixture: controls, then deInit, then the resource manager. The form is
    // deleted here because the manager did not delete it.
    parent->deInit();
    parent->setResourceManager(nullptr);
    delete parent;
}

}  // namespace SubFormControl_test
