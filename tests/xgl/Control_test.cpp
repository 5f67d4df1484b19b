// The control base: defaults, layers, aspects, placement, drawing clipped
// per region rectangle, listeners, edit gestures, selection, automation
// frames and the base record; the toolkit library's start.
#include "XglTestSupport.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "uia/src/Services/PixelBlend_UIA.h"
#include "xgl/src/Forms/FormManager_XGL.h"
#include "xgl/src/Init_XGL.h"

namespace Control_test {

using namespace xgl_test;

namespace {

using ControlBase = RegionPool;

// A form that counts the layer reports it gets.
struct LayerCountingForm : Form {
    // Counts first and then passes the call on, so the form still does its own work for the
    // change.
    void onControlLayerChanged(const Control& control) override
    {
        ++layerReports;
        Form::onControlLayerChanged(control);
    }
    int layerReports = 0;
};

} // namespace

// The order matters: a second start is tried while the library runs, and the wrong versions and
// flavours only after it has ended, so that each death has one possible cause.
TEST(XglLib, StartsOnceWithTheRightVersionAndFlavour)
{
    ASSERT_TRUE(Lib::init(0x3040000, 69));
    EXPECT_TRUE(Lib::isInitialized());
    EXPECT_EQ(Lib::getWriteVersion(), Lib::eWriteVersionNewest);
    // A death test runs its statement in a child process, so the library is still initialised here
    // afterwards and deInit below has something to end.
    EXPECT_DEATH(Lib::init(0x3040000, 69), "");
    Lib::deInit();
    EXPECT_FALSE(Lib::isInitialized());
    EXPECT_DEATH(Lib::init(0x3040001, 69), "");
    // Equal to 69 in the low 16 bits but still refused, so the flavour has to be compared in full
    // width.
    EXPECT_DEATH(Lib::init(0x3040000, 69 + 0x10000), "");
    EXPECT_DEATH(Lib::init(0x3040000, 70), "");
}

TEST(XglLib, EndingEmptiesTheClassRegistries)
{
    ASSERT_TRUE(Lib::init(0x3040000, 69));
    // The cast gives the lambda the return type Control*, the type in which createObject hands out
    // its objects.
    Control::addControlClass("Test", [] { return static_cast<Control*>(new TestControl); });
    Form::addFormClass("TestForm", [] { return new Form; });
    Lib::deInit();
    EXPECT_EQ(Control::createObject("Test"), nullptr);
    EXPECT_EQ(Form::createObject("TestForm"), nullptr);
}

TEST_F(ControlBase, Defaults)
{
    TestControl c;
    EXPECT_EQ(c.getID(), 0u);
    // Layer 3 is the starting point for other tests here: setting it again counts as no change,
    // and records without a layer leave it in place.
    EXPECT_EQ(c.getFormLayer(), 3u);
    EXPECT_TRUE(c.isTransparent());
    EXPECT_EQ(c.getLayoutMode(), 0u);
    EXPECT_FALSE(c.isSelectable());
    EXPECT_FALSE(c.isEnabled());
    EXPECT_FALSE(c.isVisible());
    // Minus one stands for no automation ID at that index.
    EXPECT_EQ(c.getAutomationID(uint32_t(0)), -1);
    EXPECT_FALSE(c.getAutomatable());
    EXPECT_EQ(c.getAutomationState(0), Control::eAutomationNone);
    EXPECT_EQ(c.getEditCount(), 0);
    EXPECT_EQ(c.getForm(), nullptr);
    EXPECT_EQ(c.castToFormContainer(), nullptr);
    EXPECT_TRUE(c.getObjectClassID().empty());
}

// Layers up to 7 are kept, but 8 and above become 6, not 7. The case {3, 3, 0} sets the default
// layer again and expects no report, which also shows that adding the control makes none.
TEST_F(ControlBase, FormLayerIsClampedAndOnlyAChangeReachesTheForm)
{
    struct Case {
        uint32_t layer;
        uint32_t stored;
        int reports;
    };
    const Case cases[] = {{7, 7, 1}, {8, 6, 1}, {0xFFFFFFFF, 6, 1}, {3, 3, 0}, {0, 0, 1}};
    for (const Case& k : cases) {
        // A fresh form for each case starts the report count at zero and the control at its
        // default layer.
        LayerCountingForm form;
        form.init();
        auto* c = new TestControl(Rect(0, 0, 10, 10));
        form.addControl(c);
        c->setFormLayer(k.layer);
        EXPECT_EQ(c->getFormLayer(), k.stored) << k.layer;
        EXPECT_EQ(form.layerReports, k.reports) << k.layer;
    }
}

// Aspect 0 is shorthand for the low 16 bits, 0xFFFF. Other values are combined bit by bit, so
// 0x10000 and 2 are taken together as 0x10002, and taking them clears the store.
TEST_F(ControlBase, InvalidAspectsAccumulateUntilTaken)
{
    TestControl c;
    c.invalidate(0);
    EXPECT_EQ(c.getAndClearInvalidAspects(), 0xFFFFu);
    EXPECT_EQ(c.getAndClearInvalidAspects(), 0u);
    c.invalidate(0x10000);
    c.invalidate(2);
    EXPECT_EQ(c.getAndClearInvalidAspects(), 0x10002u);
}

TEST_F(ControlBase, InvalidRegionIsTheWholeRectangleForAnyAspect)
{
    TestControl c(Rect(5, 6, 25, 16));
    Region region(Rect(1, 1, 2, 2));
    // With no aspect set the answer is false and the caller's region must stay as it was. With one
    // set, the control's rectangle replaces the region and is not added to it.
    EXPECT_FALSE(c.getInvalidRegion(region, 0));
    EXPECT_EQ(rectsOf(region), std::vector<Rect>{Rect(1, 1, 2, 2)});
    EXPECT_TRUE(c.getInvalidRegion(region, 0x8000));
    EXPECT_EQ(rectsOf(region), std::vector<Rect>{Rect(5, 6, 25, 16)});
}

TEST_F(ControlBase, OnlyOpaqueControlsHaveAnOpaqueRegion)
{
    TestControl c(Rect(0, 0, 8, 8));
    Region region(Rect(1, 1, 2, 2));
    // The false answer leaves the caller's region untouched, so a caller must look at the result
    // before using the region as the control's own.
    EXPECT_FALSE(c.getOpaqueRegion(region));
    EXPECT_EQ(rectsOf(region), std::vector<Rect>{Rect(1, 1, 2, 2)});
    c.makeOpaque();
    EXPECT_TRUE(c.getOpaqueRegion(region));
    EXPECT_EQ(rectsOf(region), std::vector<Rect>{Rect(0, 0, 8, 8)});
}

TEST_F(ControlBase, MovingOnAFormInvalidatesTheUncoveredPartAndTheControl)
{
    Form form;
    form.init();
    auto* c = new TestControl(Rect(0, 0, 20, 10));
    form.addControl(c);
    Region region;
    form.getInvalidRegion(region, 0);            // consumes the whole-form invalidation
    c->setPosition(Rect(0, 0, 20, 10));          // unchanged: nothing
    EXPECT_FALSE(form.getInvalidRegion(region, 0));
    c->setPosition(Rect(10, 0, 30, 10));
    ASSERT_TRUE(form.getInvalidRegion(region, 0));
    Region expected(Rect(0, 0, 30, 10));         // old left part plus the new rectangle
    EXPECT_TRUE(region.equals(expected));
    // The uncovered part is 10 x 10 and the new rectangle 20 x 10, which makes 300. Adding up the
    // old and new rectangles whole would count the overlap twice and give 400.
    EXPECT_EQ(region.getArea(), 300);
}

TEST_F(ControlBase, DrawsOncePerRegionRectangleClippedAndRestoresTheClip)
{
    Picture picture;
    picture.setSize(40, 30, true);
    // This clip is narrower than the picture, so the test can tell whether the control cuts its
    // own clips to it and puts it back afterwards.
    picture.setClipRect(Rect(0, 0, 35, 30));
    TestControl c(Rect(0, 0, 40, 30));
    Region region;
    Region::add(region, Region(Rect(0, 0, 10, 5)), Region(Rect(30, 20, 40, 30)));
    EXPECT_TRUE(c.onDraw(picture, region));
    // One draw for each rectangle of the region, in order. The second, from x 30 to 40, is cut at
    // 35 by the clip that was already set.
    EXPECT_EQ(c.clips, (std::vector<Rect>{Rect(0, 0, 10, 5), Rect(30, 20, 35, 30)}));
    EXPECT_TRUE(picture.isClipping());
    EXPECT_EQ(picture.getClipRect(), Rect(0, 0, 35, 30));
    EXPECT_EQ(picture.getPixel(9, 4), c.colour);
    // The right edge of a rectangle is exclusive: x 9 belongs to the first one and x 10 does not,
    // so this pixel keeps its initial 0.
    EXPECT_EQ(picture.getPixel(10, 4), 0u);
    EXPECT_EQ(picture.getPixel(36, 25), 0u); // outside the clip that was set
}

// Listener a answers false and b true, so b is the first that can end the walk. When stopping is
// not asked for, c is called too, and the result is still true.
TEST_F(ControlBase, ListenersStopAtTheFirstTrueOnlyWhenAsked)
{
    for (const bool stop : {true, false}) {
        RecordingListener a(false), b(true), c(true);
        // The last argument is the control's ID; the listeners see it as 9 below.
        TestControl control(Rect(), 0, 9);
        for (RecordingListener* l : {&a, &b, &c})
            control.addEventListener(l);
        ControlEventData data{2, nullptr};
        EXPECT_TRUE(control.notifyListeners(eCtlValueChanged, &data, stop));
        EXPECT_EQ(a.seen.size(), 1u);
        EXPECT_EQ(b.seen.size(), 1u);
        EXPECT_EQ(c.seen.size(), stop ? 0u : 1u);
        EXPECT_EQ(b.seen[0].id, 9u);
        EXPECT_EQ(b.seen[0].uiaEvent, 2u);
    }
}

TEST_F(ControlBase, ListenersRemovedOrAddedDuringAWalkAreNotCalled)
{
    TestControl control;
    RecordingListener a, b, c, late;
    for (RecordingListener* l : {&a, &b, &c})
        control.addEventListener(l);
    // a removes itself and c, and adds a latecomer: b is still called once,
    // c and the latecomer not at all.
    a.onSeen = [&] {
        control.removeEventListener(&a);
        control.removeEventListener(&c);
        control.addEventListener(&late);
    };
    ControlEventData data;
    // The walk has to cope with its list changing under it: removing a must not make it skip b,
    // and an entry removed before its turn must not be called.
    control.notifyListeners(eCtlValueChanged, &data, false);
    EXPECT_EQ(a.seen.size(), 1u);
    EXPECT_EQ(b.seen.size(), 1u);
    EXPECT_EQ(c.seen.size(), 0u);
    EXPECT_EQ(late.seen.size(), 0u);
    // The second walk shows the list as the first one left it: a is gone, b is called again and
    // the latecomer for the first time.
    control.notifyListeners(eCtlValueChanged, &data, false);
    EXPECT_EQ(a.seen.size(), 1u);
    EXPECT_EQ(b.seen.size(), 2u);
    EXPECT_EQ(late.seen.size(), 1u);
}

// The list does not filter duplicates, so code that adds a listener twice has to remove it twice
// before the listener may go away.
TEST_F(ControlBase, AListenerAddedTwiceIsCalledTwiceAndRemovedOnceAtATime)
{
    TestControl control;
    RecordingListener a;
    control.addEventListener(&a);
    control.addEventListener(&a);
    ControlEventData data;
    control.notifyListeners(eCtlValueChanged, &data, false);
    EXPECT_EQ(a.seen.size(), 2u);
    control.removeEventListener(&a);
    EXPECT_EQ(control.getListenerCount(), 1u);
}

// Nested starts and ends are counted, and only the outermost pair reaches the listeners. In "ssee"
// the count goes 1, 2, 1, 0, with a begin at the first step and an end at the last.
TEST_F(ControlBase, EditGesturesBracketNestedCalls)
{
    struct Case {
        const char* ops; // s start, e end, c cancel
        std::vector<uint32_t> events;
        int32_t count;
    };
    // A cancel closes the whole gesture at once: "ssc" goes from 2 to 0 with a single end event.
    // An end or cancel without a start sends nothing and leaves the count at 0 instead of below
    // it.
    const Case cases[] = {
        {"ssee", {eCtlEditBegin, eCtlEditEnd}, 0},
        {"e", {}, 0},
        {"ssc", {eCtlEditBegin, eCtlEditEnd}, 0},
        {"sse", {eCtlEditBegin}, 1},
        {"c", {}, 0},
    };
    for (const Case& k : cases) {
        TestControl control;
        RecordingListener l;
        control.addEventListener(&l);
        for (const char* op = k.ops; *op; ++op) {
            if (*op == 's')
                control.startEdit(1000, nullptr);
            else if (*op == 'e')
                control.endEdit(1000, nullptr);
            else
                control.cancelEdit(1000, nullptr);
        }
        EXPECT_EQ(l.events(), k.events) << k.ops;
        EXPECT_EQ(control.getEditCount(), k.count) << k.ops;
    }
}

TEST_F(ControlBase, SelectionOnlyForSelectableControlsAndAlwaysReported)
{
    TestControl plain;
    RecordingListener l;
    plain.addEventListener(&l);
    plain.setSelected(true);
    EXPECT_FALSE(plain.isSelected());
    // The refused selection must not be reported. This also leaves the shared listener empty for
    // the second half of the test.
    EXPECT_TRUE(l.seen.empty());

    TestControl selectable;
    selectable.makeSelectable();
    selectable.addEventListener(&l);
    selectable.setSelected(true);
    // Selecting an already selected control changes nothing but is still reported, so listeners
    // must not take the event as proof of a change.
    selectable.setSelected(true);
    ASSERT_EQ(l.seen.size(), 2u);
    EXPECT_EQ(l.seen[1].event, eCtlSelectionChanged);
    EXPECT_TRUE(l.seen[1].selected);
    EXPECT_TRUE(selectable.isSelected());
}

TEST_F(ControlBase, AutomationFramesHaveTheColourOfTheirState)
{
    const uint32_t background = 0xFF202020;
    // Indexed by state. An entry of 0 means that no frame is drawn, as for states 0 and 6, and
    // states 1 and 3 share one red. The other entries are translucent, so the frame mixes with
    // what lies under it.
    const uint32_t colours[] = {0, 0x99FF0000, 0x9900FF00, 0x99FF0000, 0x99FFFF00, 0x990000FF, 0};
    // The switch is static and holds for controls beyond this test, so it is turned off again at
    // the end.
    Control::useDefaultAutomationDrawCallback(true);
    for (int32_t state = 0; state <= 6; ++state) {
        Picture picture;
        picture.setSize(30, 20, true);
        picture.fillArea(0, 0, 30, 20, background);
        TestControl c(Rect(5, 5, 25, 15), background);
        c.setAutomationID(5);
        // The state is given together with the automation ID it belongs to, here the 5 set just
        // before.
        c.setAutomationState(5, Control::eAutomationState(state));
        c.onDraw(picture, Region(Rect(0, 0, 30, 20)));
        const uint32_t expected =
            colours[state] ? QZ::UIA::DETAIL::blendColour(background, colours[state]) : background;
        // The control covers (5, 5) to (25, 15) with exclusive far edges, so (5, 5) and (24, 14)
        // are its first and last pixels, both on the outline.
        EXPECT_EQ(picture.getPixel(5, 5), expected) << state;
        EXPECT_EQ(picture.getPixel(24, 14), expected) << state;
        EXPECT_EQ(picture.getPixel(10, 10), background) << state; // inside the outline
    }
    Control::useDefaultAutomationDrawCallback(false);
}

TEST_F(ControlBase, NoAutomationFrameWithoutAnIDOrWithTheCallbackOff)
{
    const uint32_t background = 0xFF000000;
    for (const bool withID : {false, true}) {
        // The two conditions are crossed so that one is missing each time: without an ID the
        // callback is on, and with an ID it is off.
        Control::useDefaultAutomationDrawCallback(!withID);
        Picture picture;
        picture.setSize(20, 20, true);
        TestControl c(Rect(0, 0, 20, 20), background);
        if (withID)
            c.setAutomationID(5);
        c.setAutomationState(5, Control::eAutomationYellow);
        c.onDraw(picture, Region(Rect(0, 0, 20, 20)));
        EXPECT_EQ(picture.getPixel(0, 0), background);
    }
    Control::useDefaultAutomationDrawCallback(false);
}

// Setting the state it already has leaves the control clean. A real change marks the same 0xFFFF
// that invalidate(0) does.
TEST_F(ControlBase, AutomationStateChangeInvalidates)
{
    TestControl c;
    c.setAutomationState(0, Control::eAutomationNone);
    EXPECT_EQ(c.getAndClearInvalidAspects(), 0u);
    c.setAutomationState(0, Control::eAutomationBlue);
    EXPECT_EQ(c.getAndClearInvalidAspects(), 0xFFFFu);
    c.setAutomationID(4);
    EXPECT_TRUE(c.getSupportsAutomationID(4));
    EXPECT_FALSE(c.getSupportsAutomationID(5));
    // Only index 0 holds an ID, so the next index answers -1 even though the control now supports
    // one.
    EXPECT_EQ(c.getAutomationID(uint32_t(1)), -1);
}

TEST_F(ControlBase, RecordVersion6RoundTrips)
{
    // The negative left edge checks that coordinates keep their sign. The other values set below
    // differ from the defaults, so a field lost on the way would show.
    TestControl out(Rect(-3, 4, 50, 60));
    out.makeOpaque();
    out.setLayoutMode(0x21);
    out.setFormLayer(5);
    Record record;
    ASSERT_TRUE(out.write(record.out));
    TestControl in;
    ASSERT_TRUE(in.read(record.in()));
    EXPECT_EQ(in.getPosition(), Rect(-3, 4, 50, 60));
    EXPECT_FALSE(in.isTransparent());
    EXPECT_EQ(in.getLayoutMode(), 0x21u);
    EXPECT_EQ(in.getFormLayer(), 5u);
}

TEST_F(ControlBase, RecordVersion6KeepsAnUnclampedLayer)
{
    Record record;
    // A version 6 record holds the version, four coordinates, a flag, the layout mode and last the
    // layer.
    record.out.writeU32(6);
    for (uint32_t v : {0u, 0u, 10u, 10u})
        record.out.writeU32(v);
    record.out.writeBoolean(true);
    record.out.writeU32(0);
    record.out.writeU32(9);
    
    TestControl in;
    ASSERT_TRUE(in.read(record.in()));
    // Reading stores the layer as it stands, while setFormLayer would turn 9 into 6. Code that
    // uses the layer of a loaded control can therefore meet values above 7.
    EXPECT_EQ(in.getFormLayer(), 9u);
}

// The name comes first in each of these versions. Version 2 adds a number after it, version 3 the
// transparency, and version 4 drops the trailing number; version 5 ends with the layout mode.
// Version 3 is thus name, 77, 0, 88, and version 5 is name, 77, 0, 0x21.
TEST_F(ControlBase, OlderRecordsKeepTransparencyAndTheLayoutModeOfVersion5)
{
    struct Case {
        uint32_t version;
        bool transparent;
        uint32_t layout;
    };
    const Case cases[] = {{1, true, 0}, {2, true, 0}, {3, false, 0}, {4, false, 0}, {5, false, 0x21}};
    for (const Case& k : cases) {
        Record record;
        record.out.writeU32(k.version);
        record.out.writeShortCString("Plug-Ins:switch.dll");
        if (k.version >= 2)
            record.out.writeU32(77);
        if (k.version >= 3)
            record.out.writeU32(0); // opaque
        if (k.version <= 3)
            record.out.writeU32(88);
        if (k.version == 5)
            record.out.writeU32(0x21);
        record.out.writeU32(0xABCDEF01); // what follows the record
        
        // These records hold no position and no layer, so the rectangle given here and the default
        // layer 3 have to survive the read.
        TestControl in(Rect(1, 2, 3, 4));
        ASSERT_TRUE(in.read(record.in())) << k.version;
        EXPECT_EQ(in.isTransparent(), k.transparent) << k.version;
        EXPECT_EQ(in.getLayoutMode(), k.layout) << k.version;
        EXPECT_EQ(in.getFormLayer(), 3u) << k.version;
        EXPECT_EQ(in.getPosition(), Rect(1, 2, 3, 4)) << k.version;
        // Reading one field too many or too few would shift whatever comes next in the stream, and
        // this marker would no longer match.
        EXPECT_EQ(record.reader.readU32(), 0xABCDEF01u) << k.version; // read exactly its record
    }
}

TEST_F(ControlBase, ANewerRecordIsRefusedWithoutEndingTheProcess)
{
    Record record;
    // Version 7 is one above the newest that is understood. The reader answers false, unlike
    // Lib::init, which dies on a version it does not accept.
    record.out.writeU32(7);
    
    TestControl in;
    EXPECT_FALSE(in.read(record.in()));
}

TEST_F(ControlBase, ACutRecordFails)
{
    Record record;
    record.out.writeU32(6);
    // The data ends after the first coordinate, so the read has to notice the missing rest and
    // report it.
    record.out.writeU32(1);
    
    TestControl in;
    EXPECT_FALSE(in.read(record.in()));
}

TEST(ControlRegistry, FirstRegistrationWinsNamesAreExactAndTheClassIDIsTheNameUsed)
{
    // Two separate types let the dynamic_cast below tell which of the registered creators made the
    // object.
    struct First : TestControl {};
    struct Second : TestControl {};
    Control::addControlClass("Switch", [] { return static_cast<Control*>(new First); });
    // The other overload takes a function that returns the name. It puts the same class under a
    // second name, which is not a duplicate.
    Control::addControlClass([] { return "switch.dll"; }, [] { return static_cast<Control*>(new First); });
    Control::addControlClass("Switch", [] { return static_cast<Control*>(new Second); });
    struct Case {
        const char* name;
        bool made;
    };
    // Lookups match the exact name: another case, a trailing space or an empty name finds nothing
    // and gives null.
    const Case cases[] = {{"Switch", true}, {"switch.dll", true}, {"switch", false}, {"", false}, {"Switch ", false}};
    for (const Case& k : cases) {
        std::unique_ptr<Control> c(Control::createObject(k.name));
        ASSERT_EQ(c != nullptr, k.made) << k.name;
        if (c) {
            EXPECT_NE(dynamic_cast<First*>(c.get()), nullptr) << k.name;
            // The object carries the name it was asked for, so one class can report either
            // "Switch" or "switch.dll".
            EXPECT_EQ(c->getObjectClassID(), k.name);
        }
    }
    // The registry is static, so classes left in it would still be found by tests that run later.
    Control::unregisterAllControlClasses();
    EXPECT_EQ(Control::createObject("Switch"), nullptr);
    EXPECT_EQ(Control::getControlClassCount(), 0u);
}

}  // namespace Control_test
