// The switch: states from its strip, the frame for value, press, hot spot
// and disabled state, the six behaviours, links and their lost captures,
// auto-repeat, and every record version.
#include "ControlTestKit.h"

#include "xgl/src/Controls/GenericControl_XGL.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"

namespace SwitchControl_test {

using namespace xgl_test;
using Behaviour = SwitchControl::eBehaviour;

namespace {

// A switch that counts the URLs it was asked to open.
struct LinkSwitch : SwitchControl {
    // Records the address in place of opening it and reports success, so no test leaves the
    // program.
    bool openURL(const std::string& url) override
    {
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

struct Switch : FormSurface {
    // A two-state switch at (10, 10), 20 x 10, on the form.
    template <class T = SwitchControl>
    T* makeSwitch(Behaviour behaviour, uint32_t frames = 2, bool clicked = false)
    {
        // The switch is handed only a plain pointer to its picture, so the fixture keeps the strip
        // for as long as the test runs.
        strips.push_back(makeStrip(20, 10, frames));
        auto* s = place(new T);
        s->setPosition(Rect(10, 10, 30, 20));
        s->setBehaviour(behaviour);
        s->setHasClickedState(clicked);
        s->setDrawMode(eDrawPicture);
        s->setExternalPicture(strips.back().get());
        // All switches of a test report to the same log, which is why tests that loop over cases
        // clear it first when they compare its contents.
        s->addEventListener(&log);
        return s;
    }
    // Gives the reported values in the order they arrived, so a test can compare both their number
    // and their sequence.
    std::vector<uint32_t> values() const
    {
        std::vector<uint32_t> out;
        for (const SwitchEventData& r : log.reports())
            out.push_back(r.value);
        return out;
    }
    std::vector<std::unique_ptr<Picture>> strips;
    ReportLog<SwitchEventData> log;
};

} // namespace

TEST_F(Switch, TheStripGivesTheStatesAndNeverFewerThanOne)
{
    // The disabled state takes one frame off the strip, and the rest is shared by the normal,
    // pressed and hot-spot sets in use. Seven frames with pressed and disabled give (7 - 1) / 2 =
    // 3 states; two frames with everything on give (2 - 1) / 3 = 0, which is raised to 1.
    const struct {
        uint32_t frames;
        bool clicked, hotspot, disabled;
        uint32_t states;
    } cases[] = {
        {7, true, false, true, 3}, {6, false, true, false, 3}, {1, true, true, true, 1},
        {2, true, true, true, 1},  {4, false, false, false, 4}, {7, true, true, true, 2},
    };
    for (const auto& c : cases) {
        auto strip = makeStrip(20, 10, c.frames);
        SwitchControl s;
        s.setDrawMode(eDrawPicture);
        s.setExternalPicture(strip.get());
        s.setHasClickedState(c.clicked);
        s.setHasHotspotState(c.hotspot);
        s.setHasDisabledState(c.disabled);
        EXPECT_EQ(s.getNumStates(), c.states) << c.frames << c.clicked << c.hotspot << c.disabled;
    }
}

TEST_F(Switch, TheFrameShownFollowsValuePressHotSpotAndDisabledState)
{
    // 3 states, pressed frames 3-5, hot-spot frames 6-8, disabled frame 9.
    SwitchControl* s = makeSwitch(Behaviour::eActOnPress, 10);
    s->setHasClickedState(true);
    s->setHasHotspotState(true);
    s->setHasDisabledState(true);
    // With auto on/off a click would change the value; switched off, the value stays 1 and the
    // frames below differ only by set.
    s->setAutoOnOff(false);
    // A value above the states is accepted but shown as the last one, frame 2.
    s->setValue(5);
    // The steps build on each other. For value 1 the hot-spot frame is 6 + 1 = 7 and the pressed
    // one 3 + 1 = 4. Pressed wins over hot spot, so the release with the pointer still there
    // returns to 7. The disabled frame is the same for every value.
    const struct {
        const char* what;
        std::function<void()> gesture;
        uint32_t frame;
    } steps[] = {
        {"value above the states", [] {}, 2},
        {"value 1", [&] { s->setValue(1); }, 1},
        {"mouse over", [&] { QZ::UIA::MouseEventData m; m.x = 15; m.y = 15; form.sendEvent(QZ::UIA::eEvtMouseMove, &m); }, 7},
        {"pressed", [&] { click(form, 15, 15, kPress); }, 4},
        {"released", [&] { click(form, 15, 15, kRelease); }, 7},
        {"mouse gone", [&] { QZ::UIA::MouseEventData m; m.x = 150; m.y = 100; form.sendEvent(QZ::UIA::eEvtMouseMove, &m); }, 1},
        {"disabled", [&] { s->setEnable(false); }, 9},
    };
    for (const auto& step : steps) {
        step.gesture();
        EXPECT_EQ(s->getShowPicture(), step.frame) << step.what;
        draw();
        // The point lies inside the switch, whose corner is at (10, 10), so its colour tells which
        // frame was really drawn and not just chosen.
        EXPECT_EQ(pixel(12, 12), frameColor(step.frame)) << step.what;
    }
}

// A switch under the pointer loses its hot-spot face when it can no longer
// be reached there (its form hidden, the switch hidden or disabled, the
// form's controls re-read): shown again, it looks as it does without the
// pointer over it.
TEST_F(Switch, TheHotSpotFaceGoesWhenTheSwitchOrItsFormGoes)
{
    SwitchControl* s = makeSwitch(Behaviour::eActOnPress, 10);
    s->setHasClickedState(true);
    s->setHasHotspotState(true);
    s->setHasDisabledState(true);
    s->setAutoOnOff(false);
    s->setValue(1);
    // Each pair takes the switch out of reach and brings it back without any mouse event between,
    // so the hot spot has to be dropped by the change itself.
    const struct {
        const char* what;
        std::function<void()> away;
        std::function<void()> back;
    } cases[] = {
        {"form hidden", [&] { form.setVisible(false); }, [&] { form.setVisible(true); }},
        {"switch hidden", [&] { s->setVisible(false); }, [&] { s->setVisible(true); }},
        {"switch disabled", [&] { s->setEnable(false); }, [&] { s->setEnable(true); }},
        {"form re-initialised", [&] { form.deInit(); }, [&] { form.init(); }},
    };
    for (const auto& c : cases) {
        QZ::UIA::MouseEventData over;
        over.x = 15;
        over.y = 15;
        form.sendEvent(QZ::UIA::eEvtMouseMove, &over);
        // Makes sure the hot spot is on at the start of each case; otherwise the check after back
        // would pass without proving anything.
        ASSERT_EQ(s->getShowPicture(), 7u) << c.what;
        c.away();
        c.back();
        EXPECT_EQ(s->getShowPicture(), 1u) << c.what;
        draw();
        EXPECT_EQ(pixel(12, 12), frameColor(1)) << c.what;
        // The pointer moving on over the switch shows the hot spot again.
        form.sendEvent(QZ::UIA::eEvtMouseMove, &over);
        EXPECT_EQ(s->getShowPicture(), 7u) << c.what;
        // Moves the pointer off the switch, so that the next case starts with a fresh entry.
        QZ::UIA::MouseEventData gone;
        gone.x = 150;
        gone.y = 100;
        form.sendEvent(QZ::UIA::eEvtMouseMove, &gone);
        EXPECT_EQ(s->getShowPicture(), 1u) << c.what;
    }
}

TEST_F(Switch, EachBehaviourReportsAtItsOwnMoments)
{
    // These switches have no pressed frame. eActOnRelease then changes the value at the press and
    // reports it at the release, so letting go outside leaves the value at 1 with nothing
    // reported. eReportOnly reports both moments and leaves the value at 0.
    const struct {
        Behaviour behaviour;
        bool releaseInside;
        std::vector<uint32_t> reported;
        uint32_t valueAfter;
    } cases[] = {
        {Behaviour::eActOnPress, true, {1}, 1},
        {Behaviour::ePressAndRelease, true, {1, 1}, 1},
        {Behaviour::ePressAndRelease, false, {1}, 1},
        {Behaviour::eAutoRepeat, true, {1}, 1},
        {Behaviour::eReportOnly, true, {0, 0}, 0},
        {Behaviour::eActOnRelease, true, {1}, 1},
        {Behaviour::eActOnRelease, false, {}, 1},
        {Behaviour::eLink, true, {1, 1}, 1},
    };
    for (const auto& c : cases) {
        log.log.clear();
        SwitchControl* s = makeSwitch(c.behaviour);
        // The events go straight to the switch and not through the form, so a release at x = 50,
        // outside its 10 to 30, arrives whether or not it holds the capture.
        EXPECT_TRUE(click(*s, 15, 15, kPress));
        click(*s, c.releaseInside ? 15 : 50, 15, kRelease);
        EXPECT_EQ(values(), c.reported) << int(c.behaviour) << c.releaseInside;
        EXPECT_EQ(s->getValue(), c.valueAfter) << int(c.behaviour);
        EXPECT_FALSE(s->isPressed());
        // Each edit begun at the press must be ended by the release, inside or outside; a count
        // left above zero would mean an edit that never closes.
        EXPECT_EQ(s->getEditCount(), 0);
        form.removeControl(1);
    }
}

TEST_F(Switch, WithAPressedFrameReleaseTogglesAndAnOutsideReleaseChangesNothing)
{
    const struct {
        Behaviour behaviour;
        int32_t releaseX;
        std::vector<uint32_t> reported;
        uint32_t valueAfter;
    } cases[] = {
        {Behaviour::eActOnRelease, 50, {}, 0},
        {Behaviour::eActOnRelease, 15, {1}, 1},
        {Behaviour::ePressAndRelease, 15, {1, 0}, 0}, // momentary: on while held
    };
    for (const auto& c : cases) {
        log.log.clear();
        // Four frames with a pressed set make two states: frames 0 and 1 are normal, 2 and 3
        // pressed.
        SwitchControl* s = makeSwitch(c.behaviour, 4, true);
        click(form, 15, 15, kPress);
        draw();
        // While held, eActOnRelease still has value 0 and shows 2 + 0 = 2, whereas
        // ePressAndRelease has already switched to 1 and shows 2 + 1 = 3.
        EXPECT_EQ(pixel(12, 12), frameColor(c.behaviour == Behaviour::eActOnRelease ? 2 : 3));
        // This release goes through the form, so at x = 50 it reaches the switch only because the
        // press captured the mouse.
        click(form, c.releaseX, 15, kRelease);
        EXPECT_EQ(values(), c.reported) << int(c.behaviour) << c.releaseX;
        EXPECT_EQ(s->getValue(), c.valueAfter);
        // Each value change must name the mouse-button event as its cause; entries of other kinds
        // are passed over.
        for (const auto& entry : log.log)
            EXPECT_TRUE(entry.event != eCtlValueChanged || entry.uiaEvent == QZ::UIA::eEvtMouseButton);
        form.removeControl(1);
    }
}

TEST_F(Switch, AutoOnOffFlipsToZeroFromAnyOtherValue)
{
    // Three frames give three states, which separates flipping from stepping: a step would take 1
    // to 2, but 0 is expected.
    SwitchControl* s = makeSwitch(Behaviour::eActOnPress, 3);
    for (const auto& [before, after] : {std::pair{2u, 0u}, {0u, 1u}, {1u, 0u}}) {
        s->setValue(before);
        click(form, 15, 15, kPress);
        click(form, 15, 15, kRelease);
        EXPECT_EQ(s->getValue(), after) << before;
    }
}

TEST_F(Switch, AutoRepeatSwallowsTheDelayThenReportsEachTickUntilRelease)
{
    SwitchControl* s = makeSwitch(Behaviour::eAutoRepeat);
    // One tick is swallowed after the press. The press reports at once, the first tick is silent,
    // the second and third report, and the two ticks after the release add nothing, which makes
    // three reports.
    s->setSpinDelay(1);
    click(form, 15, 15, kPress);
    for (int i = 0; i < 3; ++i)
        tick(form);
    click(form, 15, 15, kRelease);
    tick(form);
    tick(form);
    // The value flips to 1 at the press and stays there; the repeats report it again without
    // flipping it.
    EXPECT_EQ(values(), (std::vector<uint32_t>{1, 1, 1}));
    std::vector<uint32_t> causes;
    for (const auto& entry : log.log)
        if (entry.event == eCtlValueChanged)
            causes.push_back(entry.uiaEvent);
    // The first cause belongs to the press, the other two to the ticks.
    EXPECT_EQ(causes, (std::vector<uint32_t>{1000, 2, 2}));
}

TEST_F(Switch, DisablingDuringAutoRepeatStopsIt)
{
    SwitchControl* s = makeSwitch(Behaviour::eAutoRepeat);
    // Without a delay the first tick already reports, so the press and that tick make the two
    // reports expected below. The ticks after disabling must add none.
    s->setSpinDelay(0);
    click(form, 15, 15, kPress);
    tick(form);
    s->setEnable(false);
    tick(form);
    tick(form);
    EXPECT_EQ(values().size(), 2u);
    EXPECT_FALSE(s->isPressed());
}

TEST_F(Switch, ButtonsAndDoubleClicksAreFiltered)
{
    // Button 2 is turned away while only the left button counts and acts like a press otherwise. A
    // double click counts as a press only when it is set to; if not, it is unhandled and the value
    // stays 0.
    const struct {
        uint32_t button, action;
        bool leftOnly, doubleToClick;
        bool handled;
        uint32_t valueAfter;
    } cases[] = {
        {2, kPress, true, true, false, 0},
        {2, kPress, false, true, true, 1},
        {1, kDoubleClick, true, true, true, 1},
        {1, kDoubleClick, true, false, false, 0},
    };
    for (const auto& c : cases) {
        SwitchControl s;
        s.setLeftButtonOnly(c.leftOnly);
        s.setDblClickToClick(c.doubleToClick);
        EXPECT_EQ(click(s, 0, 0, c.action, c.button), c.handled) << c.button << c.action;
        EXPECT_EQ(s.getValue(), c.valueAfter) << c.button << c.action;
        EXPECT_FALSE(s.isPressed());
    }
}

TEST_F(Switch, ALinkOpensOnlyWhenNoListenerTookARealRelease)
{
    const struct {
        const char* what;
        bool listenerTakes;
        bool loseCapture;
        size_t opened;
    } cases[] = {
        {"nobody takes it", false, false, 1},
        {"a listener takes it", true, false, 0},
        {"capture lost", false, true, 0},
    };
    for (const auto& c : cases) {
        // What the listener returns when it is told of an event; true means it took the event, and
        // the link then leaves the address alone.
        log.answer = c.listenerTakes;
        // The pressed frame makes the link hold the capture while pressed.
        auto* link = makeSwitch<LinkSwitch>(Behaviour::eLink, 4, true);
        link->setURL("https://example.invalid/manual");
        click(form, 15, 15, kPress);
        if (c.loseCapture) {
            // Losing the capture ends the press and closes the edit just as a release does, but it
            // must not count as one, so nothing is opened.
            QZ::UIA::EventData lost;
            form.sendEvent(eTkCaptureLost, &lost);
        } else {
            click(form, 15, 15, kRelease);
        }
        EXPECT_EQ(link->opened.size(), c.opened) << c.what;
        EXPECT_FALSE(link->isPressed()) << c.what;
        EXPECT_EQ(link->getEditCount(), 0) << c.what;
        EXPECT_FALSE(link->hasMouseCapture()) << c.what;
        form.removeControl(1);
    }
}

TEST_F(Switch, EnterAndLeaveMoveTheHotSpotCountOnlyWithAHotSpotFrame)
{
    for (bool hotspot : {true, false}) {
        SwitchControl s;
        s.setHasHotspotState(hotspot);
        QZ::UIA::MouseEventData m;
        // Entering and leaving are handled with or without a hot-spot frame; what differs is
        // whether the switch then needs drawing again.
        EXPECT_TRUE(s.sendEvent(QZ::UIA::eEvtMouseEnter, &m));
        EXPECT_EQ(s.getAndClearInvalidAspects() != 0, hotspot);
        EXPECT_TRUE(s.sendEvent(QZ::UIA::eEvtMouseLeave, &m));
        EXPECT_TRUE(s.sendEvent(QZ::UIA::eEvtMouseLeave, &m)); // never below 0
        s.setHasClickedState(false);
    }
}

TEST_F(Switch, TheNewestRecordKeepsEveryField)
{
    // The clicked state is left off between a hot-spot and a disabled state that are both on, so
    // flags read back in the wrong order would show.
    SwitchControl out;
    out.setText("Bypass");
    out.setValue(2);
    out.setAutoOnOff(false);
    out.setHasHotspotState(true);
    out.setHasDisabledState(true);
    out.setLeftButtonOnly(false);
    out.setBehaviour(Behaviour::eLink);
    out.setSpinSpeed(4);
    out.setSpinDelay(6);
    out.setDblClickToClick(false);
    out.setURL("https://example.invalid/");
    Record record;
    ASSERT_TRUE(out.write(record.out));
    SwitchControl in;
    ASSERT_TRUE(in.read(record.in()));
    EXPECT_EQ(in.getText(), "Bypass");
    EXPECT_EQ(in.getValue(), 2u);
    EXPECT_FALSE(in.getAutoOnOff());
    EXPECT_TRUE(in.getHasHotspotState());
    EXPECT_FALSE(in.getHasClickedState());
    EXPECT_TRUE(in.getHasDisabledState());
    EXPECT_FALSE(in.getLeftButtonOnly());
    EXPECT_EQ(in.getBehaviour(), Behaviour::eLink);
    EXPECT_EQ(in.getSpinSpeed(), 4u);
    EXPECT_EQ(in.getSpinDelay(), 6u);
    EXPECT_FALSE(in.getDblClickToClick());
    EXPECT_EQ(in.getURL(), "https://example.invalid/");
}

// Older records written field by field: value 1, picture 77, auto on/off
// off, clicked state on, behaviour 4, speed 3, delay 2.
TEST_F(Switch, OlderRecordsReadIntoThePictureAndFlags)
{
    using QZ::GP::MemoryStream;
    // Writes the flags in the layout of the given version. Up to version 6 each takes a 32-bit
    // word, later a single boolean. Version 7 has one extra flag in front, and versions up to 7
    // have one that is ignored before the last.
    const auto flags = [](MemoryStream& s, uint32_t version) {
        const bool words = version <= 6;
        const auto put = [&](bool b) { words ? void(s.writeU32(b)) : void(s.writeBoolean(b)); };
        if (version == 7)
            put(false);
        put(false); // auto on/off
        put(false); // hot spot
        put(true);  // clicked
        put(false); // disabled
        if (version <= 7)
            put(false); // ignored
        put(true);      // left button only
    };
    // Each pass writes the whole record by hand in reading order: generic part, version, look and
    // value, flags, behaviour and timing. One field too many or too few would shift all those
    // after it.
    for (uint32_t version : {5u, 6u, 7u, 8u, 9u}) {
        Record record;
        GenericControl().write(record.out);
        MemoryStream& s = record.out;
        s.writeU32(version);
        // Version 9 stores a text panel item, here that of a default switch, where the older ones
        // store a picture ID and a run of words.
        if (version == 9) {
            SwitchControl().getTextPanelItem().write(s);
            s.writeU32(1);
        } else {
            // Version 5 alone has one more word ahead of the value.
            if (version == 5)
                s.writeU32(0);
            s.writeU32(1);
            s.writeU32(77);
            // Words of zero between the picture ID and the flags: four in versions 5 and 6, three
            // in version 7, none in version 8.
            for (int i = 0; i < (version <= 6 ? 4 : version == 7 ? 3 : 0); ++i)
                s.writeU32(0);
        }
        flags(s, version);
        s.writeU32(4);
        s.writeU32(3);
        s.writeU32(2);
        // The double-click setting came in with version 7. It is written as false, so a record
        // without it can be told apart: there the switch keeps its default of true.
        if (version >= 7)
            s.writeBoolean(false);
        SwitchControl in;
        ASSERT_TRUE(in.read(record.in())) << version;
        EXPECT_EQ(in.getValue(), 1u) << version;
        EXPECT_FALSE(in.getAutoOnOff()) << version;
        EXPECT_TRUE(in.getHasClickedState()) << version;
        EXPECT_EQ(in.getBehaviour(), Behaviour::eActOnRelease) << version;
        EXPECT_EQ(in.getSpinSpeed(), 3u) << version;
        EXPECT_EQ(in.getSpinDelay(), 2u) << version;
        EXPECT_EQ(in.getDblClickToClick(), version < 7) << version;
        // Up to version 8 the picture ID also turns on picture drawing. In version 9 both come
        // from the text panel item, which has no picture and draws a colour.
        EXPECT_EQ(in.getPictureID(), version == 9 ? 0u : 77u) << version;
        EXPECT_EQ(in.getDrawMode(), version == 9 ? eDrawColor : eDrawPicture) << version;
    }
}

TEST_F(Switch, RecordsOutsideTheKnownVersionsAreRefused)
{
    // Version 4 lies just below the oldest record read above and 11 beyond the newest; read has to
    // refuse both instead of guessing at a layout.
    for (uint32_t version : {4u, 11u}) {
        Record record;
        GenericControl().write(record.out);
        record.out.writeU32(version);
        SwitchControl in;
        EXPECT_FALSE(in.read(record.in())) << version;
    }
}

}  // namespace SwitchControl_test
