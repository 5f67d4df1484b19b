// The number field: its defaults and modes, texts, typed entry, drags
// (linear, by decades, fine with shift), stepping keys, the events around
// each gesture, drawing and the record in every version.
#include "EditFieldTestKit.h"
#include "SkinTestKit.h"

#include "gp/src/Common/Stream_GP.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Controls/ValueEditControl_XGL.h"
#include "xgl/src/Init_XGL.h"

namespace ValueEditControl_test {

using namespace xgl_test;

namespace {

using Report = ValueEditControl::ValueEditEventData;

// Shared fixture for the field tests. GoogleTest builds a fresh one for each test, so the event
// log starts empty per test but keeps growing across the rounds of a loop inside one.
struct ValueEdit : FormSurface {
    // Places a 60 by 20 field with its top left corner at (10, 10). The listener is added last,
    // after position and font are set. Table-driven tests call this once per round and take the
    // field off the form again by its ID.
    ValueEditControl* make()
    {
        auto* edit = place(new ValueEditControl);
        edit->setPosition(Rect(10, 10, 70, 30));
        edit->setEditFont(&font);
        edit->addEventListener(&listener);
        return edit;
    }
    // Types a value: double click with text entry, the text, then `key`.
    void typeValue(ValueEditControl& edit, const std::string& text, uint32_t key = kKeyReturn)
    {
        // Double click opens the editor only as a text entry gesture, so the mode is switched on
        // first. It stays on afterwards, and a later double click on the same field needs no
        // second call.
        edit.setTextEntry(true);
        // The double click leaves the whole old text selected, so the typed characters replace it:
        // a field showing "7" that gets "500" parses "500", not "7500".
        click(edit, 11, 11, kDoubleClick);
        typeText(edit, text);
        keyDown(edit, key);
    }
    // Presses, makes a single move and releases, all at x 20. A negative `dy` is upwards and
    // raises the value. The modifiers go only to the move, not to the press or the release.
    void drag(ValueEditControl& edit, int32_t dy, uint32_t modifiers = 0)
    {
        click(edit, 20, 20, kPress);
        moveTo(edit, 20, 20 + dy, modifiers);
        click(edit, 20, 20 + dy, kRelease);
    }
    // Characters are 6 pixels wide; the drawing test relies on this width to find where the
    // selection ends.
    BoxFont font{6, 10};
    ReportLog<Report> listener;
};

} // namespace

TEST_F(ValueEdit, IsRegisteredByNameAndSelectable)
{
    registerStandardControls();
    std::unique_ptr<Control> made(Control::createObject("ValueEdit"));
    EXPECT_NE(dynamic_cast<ValueEditControl*>(made.get()), nullptr);
    EXPECT_TRUE(made->isSelectable());
    // The class registry outlives the test, so the standard classes are taken out again before
    // other tests run.
    Control::unregisterAllControlClasses();
}

TEST_F(ValueEdit, ANewFieldShowsZeroAndTenPixelsUpReachTheMaximum)
{
    ValueEditControl* edit = make();
    EXPECT_EQ(edit->getValueMode(), eValueModeFloat);
    EXPECT_EQ(edit->getValueMin().getFloat(), 0.0f);
    EXPECT_EQ(edit->getValueMax().getFloat(), 1.0f);
    EXPECT_EQ(edit->getValueFormat(), "%g");
    EXPECT_EQ(edit->getSliderMode(), ValueEditControl::eSliderModeLinear);
    EXPECT_FLOAT_EQ(edit->getSensitivity(), 0.2f);
    EXPECT_EQ(edit->getText(), "0");

    click(*edit, 20, 20, kPress);
    EXPECT_EQ(edit->getEditState(), ValueEditControl::eDragging);
    // Five pixels up at the default sensitivity of 0.2 per pixel add 5 * 0.2 = 1, which is already
    // the default maximum. The next move would reach 2 and is held at 1.
    moveTo(*edit, 20, 15);
    EXPECT_EQ(edit->getText(), "1");
    moveTo(*edit, 20, 10);
    EXPECT_EQ(edit->getValue().getFloat(), 1.0f) << "clamped";
    click(*edit, 20, 10, kRelease);
    // Three value changes: one for each move and one for the release. The second move is reported
    // although the clamped value stays 1.
    EXPECT_EQ(listener.events(),
              (std::vector<uint32_t>{eCtlEditBegin, eCtlValueChanged, eCtlValueChanged, eCtlValueChanged, eCtlEditEnd}));
    const auto reports = listener.reports();
    EXPECT_FALSE(reports[0].isFinal);
    // The reports cover value changes only, so index 2 is the release. The log also holds the
    // begin event at index 0, which makes index 1 the first move.
    EXPECT_TRUE(reports[2].isFinal);
    EXPECT_EQ(listener.log[1].uiaEvent, QZ::UIA::eEvtMouseMove);
    EXPECT_FALSE(edit->hasMouseCapture());
}

TEST_F(ValueEdit, AClickWithoutMovingStillReportsTheUnchangedFinalValue)
{
    ValueEditControl* edit = make();
    // With false as the second argument the new value is set without an event, so the log checked
    // below begins with the gesture itself.
    edit->setValue(Value(0.25f), false, 0, nullptr, true);
    drag(*edit, 0);
    // A move of zero pixels still counts as a move: it gives one change, and the release gives the
    // final one.
    EXPECT_EQ(listener.events(), (std::vector<uint32_t>{eCtlEditBegin, eCtlValueChanged, eCtlValueChanged, eCtlEditEnd}));
    for (const Report& r : listener.reports())
        EXPECT_EQ(r.value.getFloat(), 0.25f);
    EXPECT_TRUE(listener.reports().back().isFinal);
}

TEST_F(ValueEdit, ShiftContinuesTheDragFromHereAtAFifthOfTheRate)
{
    ValueEditControl* edit = make();
    // A maximum of 1 would clamp the first move and hide the rates, so the range is widened to 10.
    edit->setValueMax(Value(10.0f));
    click(*edit, 20, 20, kPress);
    moveTo(*edit, 20, 15);
    EXPECT_FLOAT_EQ(edit->getValue().getFloat(), 1.0f);
    // When shift goes down, the current value and mouse position become the new start of the drag.
    // Without that, the slower rate would apply to the whole way from the press and the value
    // would fall from 1 to 0.2.
    moveTo(*edit, 20, 15, kShift);
    EXPECT_FLOAT_EQ(edit->getValue().getFloat(), 1.0f) << "no jump";
    // The fine rate is 0.2 / 5 = 0.04 per pixel, so five pixels add 0.2 to the 1.0 held at the
    // anchor.
    moveTo(*edit, 20, 10, kShift);
    EXPECT_FLOAT_EQ(edit->getValue().getFloat(), 1.2f);
    // The move on which shift changes only sets the anchor; its own five pixels add nothing. The
    // next five count at the full rate: 1.2 + 5 * 0.2 = 2.2.
    moveTo(*edit, 20, 5);
    EXPECT_FLOAT_EQ(edit->getValue().getFloat(), 1.2f) << "releasing shift anchors again";
    moveTo(*edit, 20, 0);
    EXPECT_FLOAT_EQ(edit->getValue().getFloat(), 2.2f);
}

// In logarithmic mode sensitivity is decades per pixel: 100 pixels * 0.01 is one decade, so 10
// becomes 100. A range that includes zero or less has no logarithm at its lower end, so the drag
// adds 5 * 1.0 to 10 and gives 15.
TEST_F(ValueEdit, LogarithmicDragsByDecadesUnlessTheRangeReachesZero)
{
    const struct {
        float min, max, start, sensitivity;
        int32_t dy;
        float expected;
    } cases[] = {
        {1.0f, 1000.0f, 10.0f, 0.01f, -100, 100.0f}, // one decade
        {0.0f, 1000.0f, 10.0f, 1.0f, -5, 15.0f},     // minimum 0: linear
        {-5.0f, 1000.0f, 10.0f, 1.0f, -5, 15.0f},    // minimum below 0: linear
    };
    for (const auto& c : cases) {
        ValueEditControl* edit = make();
        edit->setSliderMode(ValueEditControl::eSliderModeLogarithmic);
        edit->setValueMax(Value(c.max));
        edit->setValueMin(Value(c.min));
        edit->setSensitivity(c.sensitivity);
        // The start value comes after the range, since setting a value clamps it: under the
        // default maximum of 1 a start of 10 would be lost.
        edit->setValue(Value(c.start), false, 0, nullptr, true);
        drag(*edit, c.dy);
        EXPECT_NEAR(edit->getValue().getFloat(), c.expected, 1e-3f) << c.min;
        form.removeControl(edit->getID());
    }
}

// Choosing a mode also sets that mode's own range, which is checked before any value is set. Note
// names count octaves from -2: 60 / 12 = 5 gives C3, and 127 is octave 10 - 2 = 8 with remainder
// 7, a G.
TEST_F(ValueEdit, ModesRangesAndTexts)
{
    const struct {
        eValueMode mode;
        int32_t min, max;
        Value value;
        const char* text;
    } cases[] = {
        {eValueModeInt, 0, 100, Value(42, eValueModeInt), "42"},
        {eValueModeNote, 0, 127, Value(60, eValueModeNote), "C3"},
        {eValueModeNote, 0, 127, Value(0, eValueModeNote), "C-2"},
        {eValueModeNote, 0, 127, Value(127, eValueModeNote), "G8"},
        {eValueModeChannel, 0, 16, Value(0, eValueModeChannel), "omni"},
        {eValueModeChannel, 0, 16, Value(16, eValueModeChannel), "16"},
    };
    for (const auto& c : cases) {
        ValueEditControl* edit = make();
        edit->setValueMode(c.mode);
        EXPECT_EQ(edit->getValueMin().getInt(), c.min) << c.text;
        EXPECT_EQ(edit->getValueMax().getInt(), c.max) << c.text;
        edit->setValue(c.value, false, 0, nullptr, true);
        EXPECT_EQ(edit->getText(), c.text);
        form.removeControl(edit->getID());
    }
}

// Surrounding blanks are ignored, but trailing letters reject the whole entry. Names match in any
// case. Extra note texts stand for negative values, the first for -1 and the second for -2, and
// can be entered by name or by number.
TEST_F(ValueEdit, TypedEntryIsAcceptedOrTheOldValueShowsAgain)
{
    const struct {
        eValueMode mode;
        std::vector<std::string> extras;
        std::string typed;
        bool accepted;
        int32_t value;
        const char* shown;
    } cases[] = {
        {eValueModeInt, {}, " 42 ", true, 42, "42"},
        {eValueModeInt, {}, "12abc", false, 7, "7"},
        {eValueModeInt, {}, "500", true, 100, "100"}, // clamped
        {eValueModeChannel, {}, "omni", true, 0, "omni"},
        {eValueModeChannel, {}, "OMNI", true, 0, "omni"},
        {eValueModeNote, {}, "c3", true, 60, "C3"},
        {eValueModeNote, {"Off", "Any"}, "ANY", true, -2, "Any"},
        {eValueModeNote, {"Off", "Any"}, "-1", true, -1, "Off"},
    };
    for (const auto& c : cases) {
        // All rounds share one listener, so events of the previous round must go before the exact
        // sequence is compared.
        listener.log.clear();
        ValueEditControl* edit = make();
        edit->setValueMode(c.mode);
        edit->setNoteModeAdditionalValueStrings(c.extras);
        // No accepted case ends at 7, so finding 7 afterwards proves that the old value was kept.
        edit->setValue(Value(7, eValueModeInt), false, 0, nullptr, true);
        typeValue(*edit, c.typed);
        EXPECT_EQ(edit->getValue().getInt(), c.value) << c.typed;
        EXPECT_EQ(edit->getText(), c.shown) << c.typed;
        EXPECT_EQ(edit->getEditState(), ValueEditControl::eIdle);
        // A rejected entry still closes the gesture with an end event, but sends no value change
        // in between.
        const std::vector<uint32_t> expected = c.accepted
                                                   ? std::vector<uint32_t>{eCtlEditBegin, eCtlValueChanged, eCtlEditEnd}
                                                   : std::vector<uint32_t>{eCtlEditBegin, eCtlEditEnd};
        EXPECT_EQ(listener.events(), expected) << c.typed;
        form.removeControl(edit->getID());
    }
}

TEST_F(ValueEdit, ExtraNoteTextsLowerTheMinimum)
{
    ValueEditControl* edit = make();
    edit->setValueMode(eValueModeNote);
    // Each extra text lowers the minimum by one: two texts take it from 0 to -2. The mode is
    // chosen first because that sets the range being lowered.
    edit->setNoteModeAdditionalValueStrings({"Off", "Any"});
    EXPECT_EQ(edit->getValueMin().getInt(), -2);
    edit->setValue(Value(-1, eValueModeNote), false, 0, nullptr, true);
    EXPECT_EQ(edit->getText(), "Off");
    edit->setValue(Value(-5, eValueModeNote), false, 0, nullptr, true);
    EXPECT_EQ(edit->getText(), "Any") << "clamped to the minimum";
}

TEST_F(ValueEdit, EscapeRestoresAndLosingTheFocusCommits)
{
    ValueEditControl* edit = make();
    typeValue(*edit, "0.5", kKeyEscape);
    EXPECT_EQ(edit->getText(), "0");
    EXPECT_EQ(listener.events(), (std::vector<uint32_t>{eCtlEditBegin, eCtlEditEnd}));

    listener.log.clear();
    // Text entry is still on from the typed value above, so the double click alone opens the
    // editor.
    click(*edit, 11, 11, kDoubleClick);
    typeText(*edit, "0.5");
    EventData empty;
    // No key ends this entry. Losing the keyboard focus must commit the text just as Return does,
    // with a value change between begin and end.
    edit->sendEvent(eTkKeyFocusLost, &empty);
    EXPECT_EQ(listener.events(), (std::vector<uint32_t>{eCtlEditBegin, eCtlValueChanged, eCtlEditEnd}));
    EXPECT_FLOAT_EQ(edit->getValue().getFloat(), 0.5f);
}

// Hiding zero blanks the text in the number modes only. In note mode 0 is a real note, C-2, and
// stays visible.
TEST_F(ValueEdit, HideZeroAndShowInvalid)
{
    const struct {
        eValueMode mode;
        const char* zeroText;
    } cases[] = {{eValueModeFloat, ""}, {eValueModeInt, ""}, {eValueModeDouble, ""}, {eValueModeNote, "C-2"}};
    for (const auto& c : cases) {
        ValueEditControl* edit = make();
        edit->setValueMode(c.mode);
        edit->setHideZeroValue(true);
        EXPECT_EQ(edit->getText(), c.zeroText) << c.mode;
        // The invalid marker takes precedence over both the hidden zero and the value, and later
        // value changes do not clear it; only switching it off does.
        edit->setShowInvalidValue(true);
        EXPECT_EQ(edit->getText(), "???");
        // The value 1 lies within the default range of every mode in the table, and being nonzero
        // it is not blanked by the hide zero setting.
        edit->setValue(Value(1, eValueModeInt), false, 0, nullptr, true);
        EXPECT_EQ(edit->getText(), "???") << "whatever the value";
        edit->setShowInvalidValue(false);
        EXPECT_NE(edit->getText(), "???");
        form.removeControl(edit->getID());
    }
}

// From 5, the arrow keys step by 1 and the page keys by 10. Home goes to the maximum and End to
// the minimum. The keypad 5 goes to zero if the range contains it; with a minimum of 1 the value
// stays 5 rather than moving to the nearest limit.
TEST_F(ValueEdit, SteppingKeysWhileSelected)
{
    const struct {
        uint32_t key;
        float min, expected;
    } cases[] = {
        {kKeyUp, -100.0f, 6.0f},       {kKeyDown, -100.0f, 4.0f},   {kKeyPageUp, -100.0f, 15.0f},
        {kKeyPageDown, -100.0f, -5.0f}, {kKeyHome, -100.0f, 100.0f}, {kKeyEnd, -100.0f, -100.0f},
        {kKeyPad5, -100.0f, 0.0f},     {kKeyPad5, 1.0f, 5.0f},
    };
    for (const auto& c : cases) {
        ValueEditControl* edit = make();
        edit->setValueMax(Value(100.0f));
        edit->setValueMin(Value(c.min));
        edit->setValue(Value(5.0f), false, 0, nullptr, true);
        edit->setKeyboardStepping(true);
        // Switching stepping on is not enough: an unselected field must return false, leaving the
        // key unhandled.
        EXPECT_FALSE(keyDown(*edit, c.key)) << "not selected";
        edit->setSelected(true);
        // The key counts as handled even when the value does not move, as with the keypad 5 and a
        // minimum of 1.
        EXPECT_TRUE(keyDown(*edit, c.key));
        EXPECT_FLOAT_EQ(edit->getValue().getFloat(), c.expected) << c.key;
        form.removeControl(edit->getID());
    }
}

// A conversion that does not suit the mode is swapped for one that does. In int mode "%4.2f" keeps
// its width of 4 and drops the precision, so 12 is padded to "  12". Text after the conversion is
// kept. Only one value is passed, so a second conversion has no argument and must print as plain
// text.
TEST_F(ValueEdit, FormatsFitTheMode)
{
    const struct {
        eValueMode mode;
        const char* format;
        Value value;
        const char* text;
    } cases[] = {
        {eValueModeFloat, "%2d", Value(1.5f), "1.5"},
        {eValueModeFloat, "%4.2f dB", Value(1.5f), "1.50 dB"},
        {eValueModeInt, "%4.2f", Value(12, eValueModeInt), "  12"},
        {eValueModeFloat, "%g%s", Value(0.5f), "0.5%s"}, // a later conversion prints literally
    };
    for (const auto& c : cases) {
        ValueEditControl* edit = make();
        edit->setValueMode(c.mode);
        edit->setValueMax(Value(100.0f));
        edit->setValueFormat(c.format);
        edit->setValue(c.value, false, 0, nullptr, true);
        EXPECT_EQ(edit->getText(), c.text) << c.format;
        form.removeControl(edit->getID());
    }
}

TEST_F(ValueEdit, ADragThatLosesTheMouseEnds)
{
    ValueEditControl* edit = make();
    click(*edit, 20, 20, kPress);
    moveTo(*edit, 20, 18);
    EventData empty;
    // Losing the capture must end the drag like a release: a final report, then the end event.
    // Otherwise the field would remain in its dragging state and later moves would go on changing
    // the value.
    edit->sendEvent(eTkCaptureLost, &empty);
    EXPECT_EQ(edit->getEditState(), ValueEditControl::eIdle);
    EXPECT_EQ(listener.events().back(), eCtlEditEnd);
    EXPECT_TRUE(listener.reports().back().isFinal);
    // The field is idle again, so the move is left unhandled.
    EXPECT_FALSE(moveTo(*edit, 20, 0));
}

TEST_F(ValueEdit, DrawsTheDisabledFrameAndTheSelectionWhileTyping)
{
    // Three frames of the field's own size, 60 by 20. Frame 0 is drawn while enabled and frame 2
    // while disabled.
    auto strip = makeStrip(60, 20, 3);
    ValueEditControl* edit = make();
    edit->setDrawMode(eDrawPicture);
    edit->setExternalPicture(strip.get());
    edit->setHasDisabledState(true);
    draw();
    // This point is near the lower right corner, away from the centered text, so it shows the
    // picture alone.
    EXPECT_EQ(pixel(65, 28), frameColor(0));
    edit->setEnable(false);
    draw();
    EXPECT_EQ(pixel(65, 28), frameColor(2));

    edit->setEnable(true);
    // Near alignment puts the text at the field's top left corner, which makes the pixel positions
    // below predictable.
    edit->setHorzAlignment(eAlignNear);
    edit->setVertAlignment(eAlignNear);
    edit->setTextEntry(true);
    click(*edit, 11, 11, kDoubleClick);
    draw();
    EXPECT_EQ(pixel(11, 11), kSelectionColor);
    // The text "0" takes x 10 to 15, so at x 17 the selection has ended and the picture shows
    // through.
    EXPECT_EQ(pixel(10 + 6 + 1, 11), frameColor(0)) << "one character, \"0\"";
}

struct SkinFontValueEdit : SkinResourcesFixture {};

TEST_F(SkinFontValueEdit, TypedTextDrawsWithTheItemsSkinFont)
{
    // Font 1 is the one the field asks for below. Its characters are 7 pixels wide, so "1" starts
    // at x 10 and "2" at x 17.
    addFont(1, 101, 10, 7);
    // The field is built by hand because `make` would give it an edit font, and here the typed
    // text must fall back to the font named by its ID.
    auto* edit = new ValueEditControl;
    edit->setFontID(1);
    edit->setHorzAlignment(eAlignNear);
    edit->setVertAlignment(eAlignNear);
    edit->setTextEntry(true);
    place(edit);
    edit->setPosition(Rect(10, 10, 70, 30));
    click(*edit, 11, 11, kDoubleClick);
    typeText(*edit, "12");
    // Drawn with no closing key, so the editor is still open and it is the editor's text that is
    // checked.
    draw();
    EXPECT_EQ(pixel(11, 11), glyphColor('1'));
    EXPECT_EQ(pixel(11 + 7, 11), glyphColor('2'));
}

// Writes one field at each requested version and reads it back. Requests without a layout of their
// own fall back to an older one, so 3000004 yields version 3. The disabled state is stored only in
// version 5 and reads back as false from the others.
TEST_F(ValueEdit, RecordsOfEveryVersion)
{
    const struct {
        Lib::eWriteVersion asked;
        uint32_t version;
    } cases[] = {{Lib::eWriteVersionNewest, 5},
                 {Lib::eWriteVersion3000005, 5},
                 {Lib::eWriteVersion3000004, 3},
                 {Lib::eWriteVersion3000000, 3}};
    for (const auto& c : cases) {
        ValueEditControl out;
        out.setValueMode(eValueModeInt);
        // The limits follow the mode, because choosing the mode resets the range to 0 to 100.
        out.setValueMin(Value(-20, eValueModeInt));
        out.setValueMax(Value(20, eValueModeInt));
        out.setValueFormat("%d ms");
        out.setTextEntry(true);
        out.setKeyboardStepping(true);
        out.setSensitivity(0.5f);
        out.setSliderMode(ValueEditControl::eSliderModeNone);
        out.setHasDisabledState(true);
        Lib::setWriteVersion(c.asked);
        Record record;
        ASSERT_TRUE(out.write(record.out));
        // The write version is a global setting rather than an argument of `write`, so it is put
        // back for all later writes.
        Lib::setWriteVersion(Lib::eWriteVersionNewest);
        ValueEditControl in;
        ASSERT_TRUE(in.read(record.in())) << c.version;
        EXPECT_EQ(in.getValueMode(), eValueModeInt);
        EXPECT_EQ(in.getValueMin().getInt(), -20) << c.version;
        EXPECT_EQ(in.getValueMax().getInt(), 20);
        EXPECT_EQ(in.getValueFormat(), "%d ms");
        EXPECT_TRUE(in.getTextEntry());
        EXPECT_TRUE(in.getKeyboardStepping());
        EXPECT_EQ(in.getSensitivity(), 0.5f);
        EXPECT_EQ(in.getSliderMode(), ValueEditControl::eSliderModeNone);
        EXPECT_EQ(in.getHasDisabledState(), c.version == 5);
    }
}

// Builds records by hand. Version 1 ends after the text panel part, version 2 adds range, format
// and options, and version 3 adds the mode at the end. Without a stored mode the field is a float
// one. Versions 0 and 6 must make `read` fail.
TEST_F(ValueEdit, OldRecordsTheirModesAndAdjustedFormatsAndUnknownVersionsAreRefused)
{
    const struct {
        uint32_t version;
        bool reads;
        eValueMode mode;
    } cases[] = {{0, false, eValueModeFloat},
                 {1, true, eValueModeFloat},
                 {2, true, eValueModeFloat},
                 {3, true, eValueModeDouble},
                 {6, false, eValueModeFloat}};
    for (const auto& c : cases) {
        Record record;
        Control base;
        // The order is fixed: the base control's record, then this class's version number, then
        // the text panel part, then whatever the version adds.
        base.write(record.out);
        record.out.writeU32(c.version);
        DETAIL::TextPanelItem().write(record.out);
        if (c.version >= 2) {
            record.out.writeF32(-1.0f);
            record.out.writeF32(9.0f);
            record.out.writeString("%2d");
            record.out.writeBoolean(true);
            record.out.writeBoolean(false);
            record.out.writeS32(2);
            record.out.writeF32(0.1f);
            record.out.writeBoolean(false);
        }
        if (c.version == 3)
            record.out.writeU32(eValueModeDouble);
        ValueEditControl in;
        EXPECT_EQ(in.read(record.in()), c.reads) << c.version;
        if (!c.reads)
            continue;
        EXPECT_EQ(in.getValueMode(), c.mode) << c.version;
        if (c.version >= 2) {
            // The integer conversion "%2d" cannot print a float or double, so it becomes "%2.1f"
            // with its width kept.
            EXPECT_EQ(in.getValueFormat(), "%2.1f") << "a record's format fits its mode";
            EXPECT_EQ(in.getValueMax().getFloat(), 9.0f) << "the range stays a float value";
            EXPECT_EQ(in.getSliderMode(), ValueEditControl::eSliderModeLogarithmic);
        }
    }
}

// In version 4 the mode comes before the range, because it decides how the limits are stored: here
// as two signed integers instead of the floats of versions 2 and 3. The format moves behind them.
TEST_F(ValueEdit, AVersionFourRecordCarriesTheRangeInItsModesWidth)
{
    Record record;
    Control base;
    base.write(record.out);
    record.out.writeU32(4);
    DETAIL::TextPanelItem().write(record.out);
    record.out.writeBoolean(false);
    record.out.writeBoolean(true);
    record.out.writeS32(1);
    record.out.writeF32(0.2f);
    record.out.writeBoolean(true);
    record.out.writeU32(eValueModeInt);
    record.out.writeS32(-3);
    record.out.writeS32(9);
    record.out.writeString("%5.1f");
    ValueEditControl in;
    ASSERT_TRUE(in.read(record.in()));
    EXPECT_EQ(in.getValueMode(), eValueModeInt);
    EXPECT_EQ(in.getValueMin().getInt(), -3);
    EXPECT_EQ(in.getValueMax().getInt(), 9);
    // The reverse adjustment: in int mode "%5.1f" keeps the width 5, loses the precision and
    // becomes "%5d".
    EXPECT_EQ(in.getValueFormat(), "%5d");
    EXPECT_TRUE(in.getKeyboardStepping());
    // Version 4 has no field for the disabled state, so it keeps its default of false.
    EXPECT_FALSE(in.getHasDisabledState());
}

}  // namespace ValueEditControl_test
