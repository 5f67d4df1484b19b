// The form: its record in every version, reading that fails half-way,
// writing, control lookup, layers, routing of every kind of event, hover
// notices, walks that survive list changes, timers, opaque layers, anchored
// layout and drawing.
#include "XglTestSupport.h"

#include "xgl/src/Controls/ToolkitEventData_XGL.h"
#include "xgl/src/Init_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <map>
#include <memory>

namespace Form_test {

using namespace xgl_test;
using QZ::GP::MemoryStream;
namespace UIA = QZ::UIA;

namespace {

// Serves one "FRM " record from memory.
struct MemoryResources : ResourceManager {
    // Any other ID or type gives null, which is how a missing resource looks to the form. The
    // stream is newly allocated and not kept here, so the caller has to delete it.
    QZ::GP::Stream* getResource(uint32_t id, const char* type) const override
    {
        if (id != formID || std::string(type) != "FRM ")
            return nullptr;
        auto* stream = new MemoryStream;
        // The stream is opened for reading only, so the const_cast does not lead to a write into
        // the bytes.
        stream->init(QZ::GP::IStorage::eRead, const_cast<uint8_t*>(bytes.data()), bytes.size());
        return stream;
    }
    uint32_t formID = 0;
    std::vector<uint8_t> bytes;
};

// Writes form records with controls of the registered class "Test".
struct FormRecords : RegionPool {
    // Reading creates controls by class name, so the class must be registered before any record is
    // read.
    FormRecords() { Control::addControlClass("Test", [] { return static_cast<Control*>(new TestControl); }); }
    ~FormRecords() override
    {
        // The class registry and the write version are global, so both are put back for the tests
        // that follow.
        Control::unregisterAllControlClasses();
        Lib::setWriteVersion(Lib::eWriteVersionNewest);
    }

    // The header of a form record up to and including the control count.
    static void writeHeader(QZ::GP::Stream& s, uint32_t version, int32_t count)
    {
        // The layout depends on the version. Version 1 has a picture ID where the others have a
        // panel item, the size comes in with version 3, and the resizable flag with the minimum
        // size is written for version 5. The control count is last in each of them.
        s.writeU32(version);
        if (version == 1) {
            s.writeU32(7); // background picture
        } else {
            s.writeU32(1);          // panel item version
            s.writeU32(eDrawColor); // draw mode
            s.writeU32(0xFF102030); // colour
            s.writeU32(1);
            s.writeU32(0);
        }
        // Older records carry no size, so a form read from them keeps its default of 300 x 200.
        if (version >= 3) {
            s.writeS32(120);
            s.writeS32(90);
        }
        if (version == 5) {
            s.writeU8(1);
            s.writeS32(100);
            s.writeS32(50);
        }
        s.writeS32(count);
    }
    // An entry of the newer layout with a version 6 control record.
    static void writeEntry(QZ::GP::Stream& s, uint32_t id, const char* className, const char* alt, const Rect& r)
    {
        s.writeU32(1);
        s.writeU32(id);
        s.writeString(className);
        s.writeString(alt);
        // A temporary control writes its own record, so the entry has the format that TestControl
        // itself reads back.
        TestControl control(r);
        control.write(s);
    }
    // An entry of the old layout: ID, rectangle, then a version 2 control
    // record that names its class by a legacy path.
    static void writeOldEntry(QZ::GP::Stream& s, uint32_t id, const char* path, const Rect& r)
    {
        s.writeU32(id);
        for (int32_t v : {r.x1, r.y1, r.x2, r.y2})
            s.writeU32(uint32_t(v));
        s.writeU32(2);
        s.writeShortCString(path);
        s.writeU32(0);
        s.writeU32(0);
    }
};

using FormRouting = RegionPool;

// A form with controls placed in it; the form owns them.
TestControl* place(Form& form, const Rect& r, uint32_t id = 0, uint32_t layer = 3)
{
    // The colour follows from the ID, which lets a test tell controls apart in a picture: ID 1
    // gives 0xFF101010 and ID 2 gives 0xFF202020.
    auto* c = new TestControl(r, 0xFF000000 | (id * 0x101010), id);
    // Set before the control is added, so that it is inserted straight into its layer.
    c->setFormLayer(layer);
    form.addControl(c);
    return c;
}

// Sends any mouse event with the same kind of record, so button and action are filled in even for
// a move. The result is the form's answer.
bool mouse(Form& form, uint32_t event, int32_t x, int32_t y)
{
    UIA::MouseButtonEventData data;
    data.x = x;
    data.y = y;
    data.button = 1;
    data.action = 1;
    return form.sendEvent(event, &data);
}

} // namespace

TEST(Form, Defaults)
{
    Form form;
    // This size shows up again when records older than version 3 are read, because they do not
    // store one.
    EXPECT_EQ(form.getVisibleSize(), Point(300, 200));
    EXPECT_EQ(form.getBackgroundDrawMode(), eDrawColor);
    EXPECT_EQ(form.getBackgroundColor(), 0xFFB0B0B0u);
    EXPECT_EQ(form.getID(), Form::kNoID);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.isResizable());
    EXPECT_FALSE(form.isInitialized());
    EXPECT_EQ(form.getORBMode(), Form::eORBNone);
}

TEST_F(FormRecords, EveryVersionReads)
{
    struct Case {
        uint32_t version;
        eDrawMode mode;
        Point size;
        bool resizable;
    };
    // Each row gives a version, then the background mode, the size and the resizable flag that
    // reading must produce. Version 1 is the only one with a picture background, and version 5 the
    // only resizable one.
    const Case cases[] = {
        {0, eDrawColor, {300, 200}, false}, {1, eDrawPicture, {300, 200}, false}, {2, eDrawColor, {300, 200}, false},
        {3, eDrawColor, {120, 90}, false},  {4, eDrawColor, {120, 90}, false},    {5, eDrawColor, {120, 90}, true},
    };
    for (const Case& k : cases) {
        Record record;
        writeHeader(record.out, k.version, 1);
        // Up to version 3 the entries use the old layout, where the class comes from the path:
        // "Plug-Ins:Test" has to lead to "Test".
        if (k.version <= 3)
            writeOldEntry(record.out, 11, "Plug-Ins:Test", Rect(1, 2, 30, 40));
        else
            writeEntry(record.out, 11, "Test", "", Rect(1, 2, 30, 40));
        Form form;
        ASSERT_TRUE(form.read(record.in())) << k.version;
        EXPECT_EQ(form.getBackgroundDrawMode(), k.mode) << k.version;
        EXPECT_EQ(form.getVisibleSize(), k.size) << k.version;
        EXPECT_EQ(form.isResizable(), k.resizable) << k.version;
        ASSERT_EQ(form.getControls().size(), 1u) << k.version;
        EXPECT_EQ(form.getControl(11)->getPosition(), Rect(1, 2, 30, 40)) << k.version;
        if (k.version == 1) {
            EXPECT_EQ(form.getBackgroundPictureID(), 7u);
        }
        if (k.version == 5) {
            EXPECT_EQ(form.getMinimumSize(), Point(100, 50));
            // The stored form size also becomes the optimal size, while the minimum comes from its
            // own two fields.
            EXPECT_EQ(form.getOptimalSize(), Point(120, 90));
        }
    }
}

TEST_F(FormRecords, OldEntriesTakeTheClassFromTheLegacyPath)
{
    Control::addControlClass("switch.dll", [] { return static_cast<Control*>(new TestControl); });
    Record record;
    writeHeader(record.out, 3, 1);
    // The part after the last colon names the class, however many folders come before it.
    writeOldEntry(record.out, 4, "HD:Plug-Ins:switch.dll", Rect(0, 0, 5, 5));
    Form form;
    ASSERT_TRUE(form.read(record.in()));
    EXPECT_EQ(form.getControl(4)->getObjectClassID(), "switch.dll");
}

TEST_F(FormRecords, AnAlternativeClassIsTriedFirstAndKept)
{
    Record record;
    writeHeader(record.out, 5, 1);
    // "VaneSelector" is not registered, so creating it fails and the form falls back to "Test".
    // The name is still kept in the control.
    writeEntry(record.out, 3, "Test", "VaneSelector", Rect(0, 0, 5, 5));
    Form form;
    ASSERT_TRUE(form.read(record.in()));
    Control* c = form.getControl(3);
    EXPECT_EQ(c->getObjectClassID(), "Test");
    EXPECT_EQ(c->getAlternateClassID(), "VaneSelector");

    // Writing the form and reading it back shows that the alternative name goes into the record
    // too, even though the control was made from the other class.
    Record again;
    ASSERT_TRUE(form.write(again.out));
    Form copy;
    ASSERT_TRUE(copy.read(again.in()));
    EXPECT_EQ(copy.getControl(3)->getAlternateClassID(), "VaneSelector");
}

TEST_F(FormRecords, ANewerVersionIsRefusedWithoutEndingTheProcess)
{
    Record record;
    // Version 5 is the newest that can be read, so 6 has to make read() return false.
    writeHeader(record.out, 6, 0);
    Form form;
    EXPECT_FALSE(form.read(record.in()));
}

TEST_F(FormRecords, WritesControlsWithIDsFromZeroUpInTheVersionAsked)
{
    struct Case {
        Lib::eWriteVersion asked;
        uint32_t written;
    };
    // The two older targets produce form version 4, while 3000005 and the newest produce version
    // 5.
    const Case cases[] = {{Lib::eWriteVersionNewest, 5}, {Lib::eWriteVersion3000000, 4}, {Lib::eWriteVersion3000004, 4},
                          {Lib::eWriteVersion3000005, 5}};
    for (const Case& k : cases) {
        Lib::setWriteVersion(k.asked);
        Form form;
        // The middle ID is -1 when taken as a signed number. Only IDs from zero up are written, so
        // the copy has just 5 and 7, still in their order.
        for (uint32_t id : {5u, 0xFFFFFFFFu, 7u}) {
            Control* c = Control::createObject("Test");
            c->setID(id);
            form.addControl(c);
        }
        Record record;
        ASSERT_TRUE(form.write(record.out));
        MemoryStream& in = record.in();
        EXPECT_EQ(in.readU32(), k.written);
        Form copy;
        // The check above has read the version already, so the stream goes back to the start for
        // the full read.
        in.getStorage()->seek(0, QZ::GP::IStorage::eFromBegin);
        ASSERT_TRUE(copy.read(in));
        ASSERT_EQ(copy.getControls().size(), 2u);
        EXPECT_EQ(copy.getControls()[0]->getID(), 5u);
        EXPECT_EQ(copy.getControls()[1]->getID(), 7u);
    }
}

TEST_F(FormRecords, ARecordEndingEarlyKeepsTheControlsReadSoFar)
{
    MemoryResources resources;
    resources.formID = 42;
    Record record;
    // Announces five controls while only three follow, so the stream ends in the middle of the
    // list.
    writeHeader(record.out, 5, 5);
    for (uint32_t id = 1; id <= 3; ++id)
        writeEntry(record.out, id, "Test", "", Rect(0, 0, 5, 5));
    // Called for its effect and not for its result, since record.bytes is copied right after it.
    record.in();
    resources.bytes = record.bytes;
    Form form;
    form.setResourceManager(&resources);
    // A record that runs out still counts as created, with the controls found so far. An unknown
    // class is different: there read() answers false. A successful create() also sets the ID and
    // initialises the form.
    ASSERT_TRUE(form.create(42));
    EXPECT_EQ(form.getControls().size(), 3u);
    EXPECT_EQ(form.getID(), 42u);
    EXPECT_TRUE(form.isInitialized());
    // No resource has this ID. The failed create() does not keep the old contents: the form ends
    // up without controls and without an ID.
    EXPECT_FALSE(form.create(43));
    EXPECT_EQ(form.getID(), Form::kNoID);
    EXPECT_TRUE(form.getControls().empty());
}

TEST_F(FormRecords, AnUnknownClassEndsTheReadAndKeepsWhatCameBefore)
{
    Record record;
    writeHeader(record.out, 5, 3);
    writeEntry(record.out, 1, "Test", "", Rect(0, 0, 5, 5));
    writeEntry(record.out, 2, "Nobody", "", Rect(0, 0, 5, 5));
    writeEntry(record.out, 3, "Test", "", Rect(0, 0, 5, 5));
    Form form;
    EXPECT_FALSE(form.read(record.in()));
    // The third entry has a known class but is not read, because reading stops at the one that
    // cannot be created.
    ASSERT_EQ(form.getControls().size(), 1u);
    EXPECT_EQ(form.getControls()[0]->getID(), 1u);
}

TEST_F(FormRouting, LookupFindsTheFrontMostAndRemovalTakesTheBackMost)
{
    Form form;
    TestControl* back = place(form, Rect(0, 0, 5, 5), 3);
    TestControl* front = place(form, Rect(0, 0, 5, 5), 3);
    // Both controls have ID 3. Lookup searches from the front while removal searches from the
    // back, so removeControl(3) does not delete the control that getControl(3) returned.
    EXPECT_EQ(form.getControl(3), front);
    form.removeControl(3);
    ASSERT_EQ(form.getControls().size(), 1u);
    EXPECT_EQ(form.getControls()[0], front);
    EXPECT_NE(front, back);
}

TEST_F(FormRouting, ControlsAreOrderedByLayerAndMoveToTheFrontOfTheirLayer)
{
    Form form;
    form.init();
    TestControl* a = place(form, Rect(), 1, 5);
    TestControl* b = place(form, Rect(), 2, 3);
    TestControl* c = place(form, Rect(), 3, 3);
    TestControl* d = place(form, Rect(), 4, 0);
    // The list runs from back to front, sorted by layer. Within layer 3 the control added later
    // stands nearer to the front.
    EXPECT_EQ(form.getControls(), (std::vector<Control*>{d, b, c, a}));
    b->frontOfLayer();
    EXPECT_EQ(form.getControls(), (std::vector<Control*>{d, c, b, a}));
    // The layer is limited to 6, which still puts the control in front of the one in layer 5.
    d->setFormLayer(9); // becomes 6
    EXPECT_EQ(form.getControls(), (std::vector<Control*>{c, b, a, d}));
}

TEST_F(FormRouting, EventsReachTheControlsTheRoutingTableNames)
{
    Form form;
    form.init();
    TestControl* hidden = place(form, Rect(0, 0, 50, 50), 1);
    TestControl* disabled = place(form, Rect(0, 0, 50, 50), 2);
    TestControl* plain = place(form, Rect(60, 0, 100, 50), 3);
    hidden->setVisible(false);
    disabled->setEnable(false);

    mouse(form, UIA::eEvtMouseButton, 10, 10);
    // The press arrives first and the enter notice 1003 after it. A control that is hidden but
    // enabled still takes part in both.
    EXPECT_EQ(hidden->seen(), (std::vector<uint32_t>{1000, 1003})); // hidden but enabled: mouse
    EXPECT_TRUE(disabled->seen().empty());

    UIA::KeyDownEventData key;
    form.sendEvent(UIA::eEvtKeyDown, &key);
    UIA::DragDropRequestEventData drag;
    drag.x = 70;
    drag.y = 10;
    form.sendEvent(UIA::eEvtDragOver, &drag);
    HintQueryEventData hint;
    hint.x = 10;
    hint.y = 10;
    // Point (10, 10) is covered only by the hidden and the disabled control, and neither of them
    // is asked for a hint.
    form.sendEvent(eTkHintQuery, &hint);
    UIA::DragDropReceiveEventData drop;
    EXPECT_FALSE(form.sendEvent(UIA::eEvtDrop, &drop));
    SelectedControlEventData none;
    EXPECT_TRUE(form.sendEvent(eTkSelectedChanged, &none)); // the base answers true

    EXPECT_EQ(hidden->seen(), (std::vector<uint32_t>{1000, 1003}));   // no keys, drags or hints
    EXPECT_EQ(disabled->seen(), (std::vector<uint32_t>{100004}));     // others go to every visible one
    EXPECT_EQ(plain->seen(), (std::vector<uint32_t>{1100, 1300, 100004}));
}

TEST_F(FormRouting, BothOverlappingControlsGetAnUnhandledClickFrontFirst)
{
    Form form;
    form.init();
    TestControl* back = place(form, Rect(0, 0, 50, 50), 1);
    TestControl* front = place(form, Rect(0, 0, 50, 50), 2);
    std::vector<uint32_t> order;
    // Packs the event and the control into one number, with a last digit of 1 for the back control
    // and 2 for the front one.
    back->onSeen = [&](uint32_t e, EventData*) { order.push_back(e * 10 + 1); };
    front->onSeen = [&](uint32_t e, EventData*) { order.push_back(e * 10 + 2); };
    mouse(form, UIA::eEvtMouseButton, 10, 10);
    // The press goes to the front control (10002) and then, unhandled, to the back one (10001).
    // Only the front control gets the enter notice (10032), as it alone becomes the hovered
    // control.
    EXPECT_EQ(order, (std::vector<uint32_t>{10002, 10001, 10032}));
    EXPECT_EQ(form.getMouseOverControl(), front);
}

TEST_F(FormRouting, MovingFromOneControlToAnotherLeavesThenEnters)
{
    Form form;
    form.init();
    TestControl* a = place(form, Rect(0, 0, 50, 50), 1);
    TestControl* b = place(form, Rect(60, 0, 100, 50), 2);
    mouse(form, UIA::eEvtMouseMove, 10, 10);
    mouse(form, UIA::eEvtMouseMove, 70, 10);
    // A control hears the first move before its enter notice. In the container it is the other way
    // round: a form gets the enter first.
    EXPECT_EQ(a->seen(), (std::vector<uint32_t>{1001, 1003, 1004}));
    EXPECT_EQ(b->seen(), (std::vector<uint32_t>{1001, 1003}));
    UIA::MouseEventData leave;
    // When the pointer leaves the form, the hovered control is told as well and the form forgets
    // it.
    form.sendEvent(UIA::eEvtMouseLeave, &leave);
    EXPECT_EQ(b->seen().back(), 1004u);
    EXPECT_EQ(form.getMouseOverControl(), nullptr);
}

// A disabled control (a lamp that only shows a state) is hovered for its
// hint: it hears the pointer enter and leave, but no move, button or wheel.
TEST_F(FormRouting, ADisabledControlHearsThePointerComeAndGoOnly)
{
    Form form;
    form.init();
    TestControl* lamp = place(form, Rect(0, 0, 50, 50), 1);
    TestControl* other = place(form, Rect(60, 0, 100, 50), 2);
    lamp->setEnable(false);
    mouse(form, UIA::eEvtMouseMove, 10, 10);
    // A second move within the lamp sends it nothing, since it is already the hovered control.
    mouse(form, UIA::eEvtMouseMove, 12, 10);
    mouse(form, UIA::eEvtMouseButton, 12, 10);
    EXPECT_EQ(form.getMouseOverControl(), lamp);
    mouse(form, UIA::eEvtMouseMove, 70, 10);
    EXPECT_EQ(lamp->seen(), (std::vector<uint32_t>{1003, 1004}));
    EXPECT_EQ(other->seen(), (std::vector<uint32_t>{1001, 1003}));
}

TEST_F(FormRouting, AHandlerRemovingItsControlLetsTheWalkGoOn)
{
    Form form;
    form.init();
    TestControl* last = place(form, Rect(), 1);
    place(form, Rect(), 2);
    // Removes itself and touches nothing of itself afterwards.
    struct SelfRemoving : Control {
        explicit SelfRemoving(Form& f) : form(f) { setID(3); }
        bool onEvent(uint32_t, EventData*) override
        {
            // This deletes the object whose method is running, so nothing after it may touch a
            // member. The return value is a constant for that reason.
            form.removeControl(3);
            return false;
        }
        Form& form;
    };
    // Added last and therefore front-most, so it gets the key first and is gone before the walk
    // reaches the other two.
    form.addControl(new SelfRemoving(form));
    UIA::KeyDownEventData key;
    form.sendEvent(UIA::eEvtKeyDown, &key);
    EXPECT_EQ(form.getControls().size(), 2u);
    EXPECT_EQ(last->seen(), std::vector<uint32_t>{1100});
    EXPECT_EQ(static_cast<TestControl*>(form.getControl(2))->seen(), std::vector<uint32_t>{1100});
}

TEST(FormInit, EveryControlIsInitialisedOnceWhileOnInitAddsAndRemovesControls)
{
    // Counts its onInit calls; on its first one it may add a helper control
    // in a given layer (behind or in front of itself in the list) and remove
    // another control.
    struct Counting : Control {
        // The counts live outside the controls, so the count of a removed control can still be
        // checked at the end.
        Counting(uint32_t id, std::map<uint32_t, int>& counts, uint32_t layer) : counts(counts)
        {
            setID(id);
            setFormLayer(layer);
        }
        void onInit(Form* form) override
        {
            Control::onInit(form);
            // A control initialised twice stops here, so the error shows as a count of 2 and no
            // second helper is added.
            if (++counts[getID()] > 1)
                return;
            // The new control has no helper of its own, so the chain ends after one step.
            if (helper)
                form->addControl(new Counting(helper, counts, helperLayer));
            if (victim)
                form->removeControl(victim);
        }
        std::map<uint32_t, int>& counts;
        uint32_t helper = 0, helperLayer = 0, victim = 0;
    };
    std::map<uint32_t, int> counts;
    Form form;
    Counting* controls[5];
    for (uint32_t id = 1; id <= 5; ++id)
        form.addControl(controls[id - 1] = new Counting(id, counts, 5));
    // The insertion turns 1 2 3 4 5 into 10 1 2 3 4 5. Control 2 moves from index 1 to index 2, so
    // a walk that just counted its index up would initialise it a second time.
    controls[1]->helper = 10; // behind everything: shifts the later ones
    controls[1]->helperLayer = 1;
    // The removal shortens the list to 10 2 3 4 5 while control 3 is being initialised. It moves
    // from index 3 to index 2, and a plain index would skip control 4.
    controls[2]->victim = 1; // already initialised, earlier in the list
    controls[3]->helper = 11; // in front of everything
    controls[3]->helperLayer = 9;
    form.init();
    EXPECT_EQ(counts, (std::map<uint32_t, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {10, 1}, {11, 1}}));
    // Five controls, plus two helpers, minus the one removed.
    EXPECT_EQ(form.getControls().size(), 6u);
}

TEST_F(FormRouting, TimersFireEveryPeriodPlusOneTicks)
{
    Form form;
    form.init();
    TestControl* every = place(form, Rect(), 1);
    TestControl* third = place(form, Rect(), 2);
    every->setTimer(0, 0);
    // The period is the number of ticks left out between two calls: 0 fires on each tick and 2 on
    // every third one.
    third->setTimer(0, 2);
    std::vector<int> fired;
    third->onSeen = [&](uint32_t e, EventData*) {
        if (e == UIA::eEvtTimer)
            fired.push_back(0);
    };
    UIA::TimerEventData tick;
    std::vector<int> ticks;
    for (int t = 1; t <= 9; ++t) {
        // Comparing the length before and after the tick shows whether the timer fired in exactly
        // that tick.
        const size_t before = fired.size();
        form.sendEvent(UIA::eEvtTimer, &tick);
        if (fired.size() > before)
            ticks.push_back(t);
    }
    EXPECT_EQ(ticks, (std::vector<int>{3, 6, 9}));
    EXPECT_EQ(every->events.size(), 9u);
}

TEST_F(FormRouting, ATimerHandlerChangingListenersNeverBreaksTheWalk)
{
    Form form;
    form.init();
    TestControl* a = place(form, Rect(), 1);
    TestControl* b = place(form, Rect(), 2);
    TestControl* c = place(form, Rect(), 3);
    for (TestControl* t : {a, b, c})
        t->setTimer(7, 0);
    // a removes b's timer and its own, and subscribes c once more.
    a->onSeen = [&](uint32_t, EventData*) {
        // The first control runs first and cancels the timer of the second before its turn, so the
        // second hears nothing, not even in the current tick.
        b->deleteTimer(7);
        a->deleteTimer(7);
        // A timer added during a tick does not fire until the next one. The first control has also
        // cancelled its own timer, so this line runs only once.
        c->setTimer(8, 0);
    };
    UIA::TimerEventData tick;
    form.sendEvent(UIA::eEvtTimer, &tick);
    form.sendEvent(UIA::eEvtTimer, &tick);
    EXPECT_EQ(a->events.size(), 1u);
    EXPECT_EQ(b->events.size(), 0u);
    EXPECT_EQ(c->events.size(), 3u); // once on the first tick, twice on the second
}

TEST_F(FormRouting, OpaqueLayersHideWhatLiesBelowThemOnly)
{
    // The covered control is in layer 3. A cover in layer 5 hides it completely, while one in the
    // same layer does not, even though it was added later and lies in front.
    for (const uint32_t coverLayer : {5u, 3u}) {
        Form form;
        form.setORBMode(Form::eORBCached);
        form.init();
        TestControl* below = place(form, Rect(10, 10, 20, 20), 1, 3);
        TestControl* cover = place(form, Rect(0, 0, 30, 30), 2, coverLayer);
        cover->makeOpaque();
        // The form caches its opaque areas in this mode, so it has to be told to compute them
        // again after a control has become opaque.
        form.setOptDataDirty();
        Picture picture;
        picture.setSize(40, 40, true);
        form.onDraw(picture, Region(Rect(0, 0, 40, 40)));
        // The covered control collects a clip each time it is drawn, so an empty list means that
        // it was skipped.
        EXPECT_EQ(below->clips.empty(), coverLayer == 5) << coverLayer;
    }
}

TEST_F(FormRouting, AnchorsMoveAndStretchControlsOfAResizableForm)
{
    struct Case {
        uint32_t mode;
        Rect before;
        Rect after;
    };
    // The form grows from 300 x 200 to 400 x 250, by 100 and 50. The low digit of the mode acts
    // across and the high one down: 1 stretches the far edge, 2 moves the control by the full
    // growth, 3 by half of it (50 and 25), while 0 and 4 change nothing.
    const Case cases[] = {
        {0x02, {250, 10, 290, 30}, {350, 10, 390, 30}},
        {0x10, {10, 150, 50, 190}, {10, 150, 50, 240}},
        {0x33, {100, 50, 200, 150}, {150, 75, 250, 175}},
        {0x01, {10, 10, 20, 20}, {10, 10, 120, 20}},
        {0x44, {10, 10, 20, 20}, {10, 10, 20, 20}},
    };
    for (const Case& k : cases) {
        Form form;
        // Only a resizable form moves its controls. The minimum of 10 x 10 is far below the new
        // size, so it does not interfere.
        form.setResizable(true, Point(10, 10));
        TestControl* c = place(form, k.before);
        c->setLayoutMode(k.mode);
        form.resize(Point(400, 250));
        EXPECT_EQ(c->getPosition(), k.after) << k.mode;
    }
}

TEST_F(FormRouting, AFixedFormKeepsItsControlsAndAResizableOneItsMinimum)
{
    Form fixed;
    TestControl* c = place(fixed, Rect(250, 10, 290, 30));
    c->setLayoutMode(0x02);
    // The form itself takes the new size, but its controls stay where they are whatever their
    // layout mode says.
    fixed.resize(Point(400, 250));
    EXPECT_EQ(fixed.getVisibleSize(), Point(400, 250));
    EXPECT_EQ(c->getPosition(), Rect(250, 10, 290, 30));

    Form resizable;
    resizable.setResizable(true, Point(320, 220));
    resizable.resize(Point(400, 300));
    // Both sides are below the minimum, so each is raised to it, which gives 320 x 220 and not 300
    // x 200.
    resizable.resize(Point(300, 200));
    EXPECT_EQ(resizable.getVisibleSize(), Point(320, 220));
}

TEST_F(FormRouting, AWholeInvalidFormOfNoWidthAnswersTrueAndEmpty)
{
    Form form;
    form.resize(Point(0, 100));
    form.invalidate(0);
    // Starts with a rectangle in it, to show that the call replaces the old content of the region
    // and does not merely add nothing.
    Region region(Rect(1, 1, 2, 2));
    // True says that the form was invalid, not that there is an area to paint, so a caller still
    // has to look at the region.
    EXPECT_TRUE(form.getInvalidRegion(region, 0));
    EXPECT_TRUE(region.isEmpty());
}

TEST_F(FormRouting, InvalidRegionsCollectVisibleControlsOnly)
{
    Form form;
    form.init();
    TestControl* shown = place(form, Rect(0, 0, 10, 10));
    TestControl* hidden = place(form, Rect(20, 0, 30, 10));
    Region region;
    form.getInvalidRegion(region, 0); // the whole form, first time
    hidden->setVisible(false);
    // Consumes whatever hiding the control has invalidated, so that only the two calls below are
    // left to collect.
    form.getInvalidRegion(region, 0);
    shown->invalidate(4);
    hidden->invalidate(4);
    ASSERT_TRUE(form.getInvalidRegion(region, 0));
    EXPECT_EQ(rectsOf(region), std::vector<Rect>{Rect(0, 0, 10, 10)});
    EXPECT_EQ(hidden->getInvalidAspects(), 4u); // kept until it shows
}

TEST_F(FormRouting, DrawsTheBackgroundThenTheControlsInLayerOrder)
{
    Form form;
    form.setBackgroundColor(0xFF0000AA);
    form.init();
    // The control in layer 4 is added before the one in layer 2, so the order of drawing can only
    // come from the layers.
    place(form, Rect(0, 0, 20, 20), 1, 4)->colour = 0xFF00AA00;
    place(form, Rect(10, 10, 30, 30), 2, 2)->colour = 0xFFAA0000;
    Picture picture;
    picture.setSize(40, 40, true);
    Region update;
    // Two separate rectangles that leave (25, 5) outside, while (12, 12) lies in the first and the
    // other two sampled points in the second.
    Region::add(update, Region(Rect(0, 0, 15, 15)), Region(Rect(15, 15, 40, 40)));
    form.onDraw(picture, update);
    // Both controls cover this point, from 0 to 20 and from 10 to 30, so its colour shows which
    // was drawn last.
    EXPECT_EQ(picture.getPixel(12, 12), 0xFF00AA00u); // layer 4 above layer 2
    EXPECT_EQ(picture.getPixel(25, 25), 0xFFAA0000u);
    EXPECT_EQ(picture.getPixel(35, 35), 0xFF0000AAu);
    EXPECT_EQ(picture.getPixel(25, 5), 0u); // outside the update region
}

}  // namespace Form_test
