// The text field: line breaking and heights, the editing keys, commit and
// cancel with their control events, the program's setValue against an edit
// under way, read-only fields, drawing and the record in every version.
#include "EditFieldTestKit.h"
#include "SkinTestKit.h"

#include "gp/src/Common/Stream_GP.h"
#include "uia/src/Services/ClipBoard_UIA.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"
#include "xgl/src/Init_XGL.h"

#include <functional>

namespace TextEditControl_test {

using namespace xgl_test;

namespace {

constexpr uint32_t kPanelColor = 0xFFFFFFFF;

// One event as the listener saw it, with the text copied out so that it can be compared after the
// callback has returned.
struct TextReport {
    uint32_t event;
    uint32_t uiaEvent;
    std::string text;
};

// Keeps the field's events in the order they arrive. Only eCtlValueChanged has its data cast to
// the text event type and must therefore come with data; the other events leave the text empty,
// and without data their UIA event is logged as 0.
struct TextLog : ControlListener {
    bool onControlEvent(uint32_t, uint32_t event, ControlEventData* data) override
    {
        std::string text;
        if (event == eCtlValueChanged)
            text = static_cast<TextEditControl::TextEditEventData*>(data)->text;
        log.push_back({event, data ? data->uiaEvent : 0, text});
        return false;
    }
    // Just the event codes in order, so that a test can compare a whole sequence at once and
    // notice an extra event as well as a lacking one.
    std::vector<uint32_t> events() const
    {
        std::vector<uint32_t> out;
        for (const TextReport& r : log)
            out.push_back(r.event);
        return out;
    }
    std::vector<TextReport> log;
};

// The modifiers default to 0, so a row can write a plain key as {kKeyRight}.
struct Key {
    uint32_t code;
    uint32_t modifiers = 0;
};

struct TextEdit : FormSurface {
    // A single-line field at (10, 10) of 120 x 20 with characters of 6 x 10.
    TextEditControl* make(const std::string& text, Rect rect = Rect(10, 10, 130, 30), bool multiLine = false)
    {
        // Near alignment on both axes pins the first glyph to a known pixel: x 11 for a field at
        // 10, because of the one-pixel text border. The listener is added last, so setting the
        // field up is not logged.
        auto* edit = place(new TextEditControl);
        edit->setEditFont(&font);
        edit->setMultiLine(multiLine);
        edit->setHorzAlignment(eAlignNear);
        edit->setVertAlignment(eAlignNear);
        edit->setColor(kPanelColor);
        edit->setPosition(rect);
        edit->setText(text);
        edit->addEventListener(&listener);
        return edit;
    }
    // Editing with everything selected, the gesture begun.
    TextEditControl* editing(const std::string& text, Rect rect = Rect(10, 10, 130, 30), bool multiLine = false)
    {
        TextEditControl* edit = make(text, rect, multiLine);
        // The double click lands one pixel inside the field and leaves the caret at 0 with the
        // whole text selected, so the first character typed replaces everything. The listener is
        // already attached and has logged eCtlEditBegin by the time this returns.
        click(*edit, rect.x1 + 1, rect.y1 + 1, kDoubleClick);
        return edit;
    }
    void press(TextEditControl& edit, const std::vector<Key>& keys)
    {
        for (const Key& k : keys)
            keyDown(edit, k.code, k.modifiers);
    }
    BoxFont font{6, 10};
    TextLog listener;
};

// Passes false to get offsets into the whole text, not counted from the first visible character.
// {-1, -1} means no selection.
std::pair<int, int> selectionOf(const TextEditControl& edit)
{
    int start = 0, end = 0;
    edit.getSelection(start, end, false);
    return {start, end};
}

// A single-line field at (10, 10) of 120 x 20 whose text item names skin
// font 1 (picture glyphs of 7 x 10) before the form initialises it.
struct SkinFontEdit : SkinResourcesFixture {
    SkinFontEdit() { addFont(kFontID, 101, 10, 7); }
    TextEditControl* make(const std::string& text, uint32_t fontID = kFontID)
    {
        auto* edit = new TextEditControl;
        // The font ID has to be set before place() for the load during initialisation to be
        // tested; a later setFontID takes the other path, which loads at once.
        edit->setFontID(fontID);
        edit->setHorzAlignment(eAlignNear);
        edit->setVertAlignment(eAlignNear);
        // A new ID for each field lets one test have two of them on the form.
        place(edit, ++m_uLastID);
        edit->setPosition(Rect(10, 10, 130, 30));
        edit->setText(text);
        return edit;
    }
    static constexpr uint32_t kFontID = 1;
    uint32_t m_uLastID = 0;
};

} // namespace

TEST_F(SkinFontEdit, TheItemsSkinFontDrawsAndMeasuresTheText)
{
    TextEditControl* edit = make("ab");
    draw();
    EXPECT_EQ(pixel(11, 11), glyphColor('a'));
    // Glyphs of 7 pixels put the second one at 18. With the 6-pixel box font it would start at 17.
    EXPECT_EQ(pixel(11 + 7, 11), glyphColor('b'));

    click(*edit, 11, 11, kDoubleClick);
    // End drops the selection made by the double click and puts the caret behind the "b", at 11 +
    // 14 = 25. The pixel before it, 24, must still belong to the glyph.
    keyDown(*edit, kKeyEnd);
    tick(*edit); // the caret's visible phase
    draw();
    EXPECT_EQ(pixel(11 + 2 * 7, 12), QZ::XGL::Font().m_uCursorColor) << "the caret after two 7-pixel glyphs";
    EXPECT_EQ(pixel(11 + 2 * 7 - 1, 12), glyphColor('b'));
}

TEST_F(SkinFontEdit, AFontSetByCodeOrNoLoadedSkinFontKeepsTheOtherFonts)
{
    BoxFont box{6, 10};
    TextEditControl* edit = make("ab");
    edit->setEditFont(&box);
    draw();
    EXPECT_EQ(pixel(11 + 7, 11), kInkColor) << "the font set by code draws";
    edit->setEditFont(nullptr);
    // Taking the code's font away gives null here, not a substitute: the standard font appears
    // below only for a field whose skin font was not found.
    EXPECT_EQ(edit->getEditFont(), nullptr);

    // Both fields cover the same rectangle, so from here on the pixels read are those of this one.
    TextEditControl* unskinned = make("ab", 77); // no such font, in front of the first
    EXPECT_EQ(unskinned->getEditFont(), QZ::XGL::DETAIL::StandardEditFont::get());
    unskinned->setFontID(kFontID);
    draw();
    EXPECT_EQ(pixel(11 + 7, 11), glyphColor('b')) << "a font named later loads at once";
    form.removeAllControls();
    // Both fields had loaded the font, and removing them has to give back each use.
    EXPECT_EQ(fontUseCount(kFontID), 0u);
}

TEST_F(TextEdit, IsRegisteredByName)
{
    registerStandardControls();
    std::unique_ptr<Control> made(Control::createObject("TextEdit"));
    EXPECT_NE(dynamic_cast<TextEditControl*>(made.get()), nullptr);
    EXPECT_EQ(made->getObjectClassID(), "TextEdit");
    Control::unregisterAllControlClasses();
}

TEST_F(TextEdit, BreaksLinesAtTheDrawAreaAndMayDropLeadingSpacesWhenReadOnly)
{
    // 36 wide: a draw area of 30 pixels, five characters.
    TextEditControl* edit = make("abc def ghi", Rect(10, 10, 46, 70), true);
    EXPECT_EQ(edit->getNumLines(), 3);
    EXPECT_STREQ(edit->getNthLine(1), "def ghi");
    EXPECT_EQ(edit->getNthLine(3), nullptr);

    // "abcde" fills the five characters exactly. The break uses up one of the three spaces, so the
    // next line begins with the other two.
    edit->setText("abcde   fg");
    EXPECT_STREQ(edit->getNthLine(1), "  fg");
    edit->setReadOnly(true);
    // Both settings are needed: the option acts only in a read-only field, since an editable one
    // must show each character the caret can reach.
    edit->setSuppressLeadingSpacesInReadOnlyMode(true);
    EXPECT_STREQ(edit->getNthLine(1), "fg");

    int consumed = 0, width = 0;
    int available = 200;
    edit->setText("one\ntwo");
    const char* next = edit->getNextLine(edit->getText().c_str(), consumed, width, &available);
    EXPECT_STREQ(next, "two");
    // The line feed counts as consumed but not as width: four characters are used up, and three of
    // 6 pixels make 18.
    EXPECT_EQ(consumed, 4);
    EXPECT_EQ(width, 18);
}

TEST_F(TextEdit, LineHeightFollowsTheFontAndOneLineNeverScrolls)
{
    const struct {
        int32_t charHeight;
        int lineHeight;
    } cases[] = {{10, 12}, {20, 24}, {5, 7}};
    // The space added to the character height is 2, 4 and 2 pixels: a fifth of it for 10 and 20,
    // but still 2 for a height of 5, where a fifth would be only 1.
    TextEditControl* edit = make("x", Rect(10, 10, 46, 70), true);
    for (const auto& c : cases) {
        BoxFont sized(6, c.charHeight);
        edit->setEditFont(&sized);
        EXPECT_EQ(edit->getLineHeight(), c.lineHeight) << c.charHeight;
        // The field was given the address of a font that lives for one pass of the loop, so the
        // fixture's font goes back in before that one is destroyed.
        edit->setEditFont(&font);
    }
    edit->setEditFont(nullptr);
    EXPECT_EQ(edit->getLineHeight(), 8) << "without a font";
    edit->setEditFont(&font);

    int w = 0, h = 0;
    edit->getTotalSize(w, h);
    // A single line reports a token size of 1 x 1, which can never exceed the field and so never
    // brings up a scroll bar.
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(1, 1));
    EXPECT_FALSE(edit->isVertScrollbarVisible());
    // Five characters a line leave one word on each, so there are at least six lines, 72 pixels in
    // a field 60 high.
    edit->setText("abc def ghi jkl mno pqr");
    edit->getTotalSize(w, h);
    EXPECT_EQ(h, edit->getNumLines() * 12);
    EXPECT_TRUE(edit->isVertScrollbarVisible());

    edit->setTextBorderTop(2);
    edit->setTextBorderBottom(3);
    // At 60 pixels two words fit on a line. Three lines of 12 and borders of 2 and 3 make 41; a
    // single line leaves out the line spacing, so the text below gives 15, not 17.
    EXPECT_EQ(edit->getTextHeight(60), 3 * 12 + 5) << "three lines at 60 pixels";
    edit->setText("one");
    EXPECT_EQ(edit->getTextHeight(200), 10 + 5) << "one line is one character high";
}

// Each row starts from editing(): everything selected and the caret at 0. A row that wants no
// selection first presses a plain key, because Backspace or Delete would otherwise erase the whole
// word. Shift then extends from the place the caret had before the key: End, then Shift-Left
// twice, goes from 5 to 3 and selects {3, 5}.
TEST_F(TextEdit, SingleLineKeysAndShiftExtendingFromWhereTheCaretWas)
{
    const struct {
        const char* what;
        std::vector<Key> keys;
        std::string text;
        int32_t cursor;
        std::pair<int, int> selection;
    } cases[] = {
        {"right drops the selection", {{kKeyRight}}, "hello", 1, {-1, -1}},
        {"shift-left twice from the end", {{kKeyEnd}, {kKeyLeft, kShift}, {kKeyLeft, kShift}}, "hello", 3, {3, 5}},
        {"shift-end", {{kKeyRight}, {kKeyEnd, kShift}}, "hello", 5, {1, 5}},
        {"shift-home", {{kKeyRight}, {kKeyRight}, {kKeyHome, kShift}}, "hello", 0, {0, 2}},
        {"backspace at the end", {{kKeyEnd}, {kKeyBackspace}}, "hell", 4, {-1, -1}},
        {"delete at the start", {{kKeyHome}, {kKeyDelete}}, "ello", 0, {-1, -1}},
        {"backspace erases the selection", {{kKeyRight}, {kKeyRight, kShift}, {kKeyRight, kShift}, {kKeyBackspace}},
         "hlo", 1, {-1, -1}},
        {"home at the start drops the selection", {{kKeyHome}}, "hello", 0, {-1, -1}},
    };
    for (const auto& c : cases) {
        TextEditControl* edit = editing("hello");
        press(*edit, c.keys);
        EXPECT_EQ(edit->getText(), c.text) << c.what;
        EXPECT_EQ(edit->getCursor(), c.cursor) << c.what;
        EXPECT_EQ(selectionOf(*edit), c.selection) << c.what;
        // Each pass places a new field at the same spot, so the old one is removed first.
        form.removeControl(edit->getID());
    }
    TextEditControl* edit = editing("hello");
    EXPECT_FALSE(keyDown(*edit, kKeyUp)) << "up is not a single-line key";
}

TEST_F(TextEdit, MultiLineKeysMoveByLinesWithTheCaretAtLineEnds)
{
    // Lines "abc", "def", "ghi" starting at 0, 4 and 8.
    const struct {
        const char* what;
        std::vector<Key> keys;
        int32_t cursor;
        int line;
        std::pair<int, int> selection;
    } cases[] = {
        {"down keeps the column", {{kKeyRight}, {kKeyDown}}, 5, 1, {-1, -1}},
        {"end puts the caret at the line's end", {{kKeyEnd}}, 4, 0, {-1, -1}},
        {"right from a line end goes to the next line's start", {{kKeyEnd}, {kKeyRight}}, 4, 1, {-1, -1}},
        {"left at a line start goes to the line end above", {{kKeyDown}, {kKeyLeft}}, 4, 0, {-1, -1}},
        {"shift-down extends", {{kKeyDown}, {kKeyDown, kShift}}, 8, 2, {4, 8}},
        {"up from the last line", {{kKeyDown}, {kKeyDown}, {kKeyRight}, {kKeyUp}}, 5, 1, {-1, -1}},
        {"command-end goes to the text's end", {{kKeyEnd, kCommand}}, 11, 2, {-1, -1}},
        {"home goes to the line's start", {{kKeyDown}, {kKeyRight}, {kKeyRight}, {kKeyHome}}, 4, 1, {-1, -1}},
    };
    for (const auto& c : cases) {
        TextEditControl* edit = editing("abc def ghi", Rect(10, 10, 46, 70), true);
        press(*edit, c.keys);
        int line = 0, lineStart = 0;
        // Asks which line the caret is shown on, which for an offset shared by two lines depends
        // on the key that brought it there.
        edit->getCursorLine(line, lineStart);
        EXPECT_EQ(edit->getCursor(), c.cursor) << c.what;
        EXPECT_EQ(line, c.line) << c.what;
        EXPECT_EQ(selectionOf(*edit), c.selection) << c.what;
        form.removeControl(edit->getID());
    }
}

TEST_F(TextEdit, ReturnCommitsOneLineButTypesALineFeedInSeveral)
{
    const struct {
        bool multiLine;
        uint32_t modifiers;
        bool commits;
        std::string text;
    } cases[] = {
        {false, 0, true, "ab"},
        {true, 0, false, "ab\n"},
        {true, kCommand, true, "ab"},
    };
    for (const auto& c : cases) {
        // The listener is shared by all passes, so it is emptied before editing() logs the begin
        // event that the sequence below starts with.
        listener.log.clear();
        TextEditControl* edit = editing("", Rect(10, 10, 130, 70), c.multiLine);
        typeText(*edit, "ab");
        // A key that is not handled is followed by its character, as from a keyboard. In the
        // multi-line row Return is declined, and the carriage return that follows is stored as a
        // line feed.
        if (!keyDown(*edit, kKeyReturn, c.modifiers))
            typeChar(*edit, '\r');
        EXPECT_EQ(edit->getText(), c.text) << c.multiLine;
        const std::vector<uint32_t> committed = {eCtlEditBegin, eCtlValueChanged, eCtlEditEnd};
        // Compares two truths: the row that does not commit must not have produced the full
        // sequence.
        EXPECT_EQ(listener.events() == committed, c.commits) << c.multiLine << " " << c.modifiers;
        EXPECT_EQ(edit->getEditState() == TextEditControl::eIdle, c.commits);
        form.removeControl(edit->getID());
    }
    TextEditControl* edit = editing("x");
    // Cleared after editing(), so the begin event is gone and a commit leaves only two entries.
    listener.log.clear();
    EXPECT_TRUE(keyDown(*edit, kKeyTab, 0, false)) << "a repeat is taken";
    EXPECT_TRUE(listener.events().empty()) << "but commits nothing";
    keyDown(*edit, kKeyEnter);
    ASSERT_EQ(listener.events(), (std::vector<uint32_t>{eCtlValueChanged, eCtlEditEnd}));
    EXPECT_EQ(listener.log[0].uiaEvent, QZ::UIA::eEvtKeyDown);
    // The commit reports a value change although the text is still the "x" it began with.
    EXPECT_EQ(listener.log[0].text, "x");
}

// Cancelling puts back the text saved when editing began and sends no eCtlValueChanged. The end
// event still comes, so a begin is always matched by an end.
TEST_F(TextEdit, EscapeRestoresTheTextAndOnlyEndsTheGesture)
{
    TextEditControl* edit = editing("Clean");
    typeText(*edit, "Crunch");
    EXPECT_EQ(edit->getText(), "Crunch");
    keyDown(*edit, kKeyEscape);
    EXPECT_EQ(edit->getText(), "Clean");
    EXPECT_EQ(edit->getEditState(), TextEditControl::eIdle);
    EXPECT_EQ(listener.events(), (std::vector<uint32_t>{eCtlEditBegin, eCtlEditEnd}));
    // The program's own cancel ends the gesture as well, so the next edit
    // begins one again.
    listener.log.clear();
    TextEditControl* other = editing("Lead");
    typeText(*other, "Solo");
    other->cancelEditMode();
    EXPECT_EQ(other->getText(), "Lead");
    EXPECT_EQ(listener.events(), (std::vector<uint32_t>{eCtlEditBegin, eCtlEditEnd}));
    EXPECT_EQ(other->getEditCount(), 0);
}

TEST_F(TextEdit, LosingTheKeyFocusCommits)
{
    TextEditControl* edit = editing("old");
    typeText(*edit, "new");
    EventData empty;
    edit->sendEvent(eTkKeyFocusLost, &empty);
    ASSERT_EQ(listener.events(), (std::vector<uint32_t>{eCtlEditBegin, eCtlValueChanged, eCtlEditEnd}));
    EXPECT_EQ(listener.log[1].text, "new");
    // No key caused this commit, so the event carries 0 where a commit by Enter carries
    // eEvtKeyDown.
    EXPECT_EQ(listener.log[1].uiaEvent, 0u);
    edit->sendEvent(eTkKeyFocusLost, &empty);
    EXPECT_EQ(listener.log.size(), 3u) << "an idle field commits nothing more";
}

TEST_F(TextEdit, SetValueLeavesAnEditAloneOnlyForTheSavedText)
{
    TextEditControl* edit = make("Preset 1");
    edit->setValue("Preset 2");
    EXPECT_EQ(edit->getText(), "Preset 2") << "idle: replaced";

    click(*edit, 11, 11, kDoubleClick);
    typeText(*edit, "Mine");
    // "Preset 2" is the text saved when this edit began. A program that sends the same value again
    // therefore does not wipe out what the user is typing.
    edit->setValue("Preset 2");
    EXPECT_EQ(edit->getText(), "Mine") << "the text editing began with";
    EXPECT_EQ(edit->getEditState(), TextEditControl::eEditing);
    edit->setValue("Preset 3");
    EXPECT_EQ(edit->getText(), "Preset 3") << "any other text overwrites the input";
}

TEST_F(TextEdit, ReadOnlyIgnoresInputAndSwitchingItOnCommits)
{
    TextEditControl* edit = make("fixed");
    edit->setReadOnly(true);
    EXPECT_FALSE(click(*edit, 11, 11, kDoubleClick));
    EXPECT_FALSE(click(*edit, 11, 11, kPress));
    EXPECT_FALSE(keyDown(*edit, kKeyBackspace));
    EXPECT_EQ(edit->getEditState(), TextEditControl::eIdle);
    EXPECT_TRUE(listener.log.empty());

    edit->setReadOnly(false);
    click(*edit, 11, 11, kDoubleClick);
    // The double click selected "fixed", so the "x" replaces it all, and this is the text the
    // switch to read-only commits.
    typeChar(*edit, 'x');
    edit->setReadOnly(true);
    EXPECT_EQ(listener.events(), (std::vector<uint32_t>{eCtlEditBegin, eCtlValueChanged, eCtlEditEnd}));
    EXPECT_EQ(listener.log[1].text, "x");
}

TEST_F(TextEdit, TheMouseSelectsWhileHeldAndEditingBeginsAtTheRelease)
{
    TextEditControl* edit = make("abcdef");
    // x 23 is 12 pixels past the text's start at 11, two whole characters, so the caret goes to 2.
    // The move to 36 is 25 pixels in and gives 4.
    click(*edit, 10 + 2 * 6 + 1, 15, kPress);
    EXPECT_EQ(edit->getEditState(), TextEditControl::eSelecting);
    EXPECT_TRUE(edit->hasMouseCapture());
    EXPECT_EQ(edit->getCursor(), 2);
    moveTo(*edit, 10 + 4 * 6 + 2, 15);
    EXPECT_EQ(selectionOf(*edit), std::make_pair(2, 4));
    // Pressing and dragging only select. The begin event waits for the release, and the selection
    // survives it, so the "X" replaces "cd".
    EXPECT_TRUE(listener.log.empty());
    click(*edit, 10 + 4 * 6 + 2, 15, kRelease);
    EXPECT_EQ(edit->getEditState(), TextEditControl::eEditing);
    EXPECT_FALSE(edit->hasMouseCapture());
    EXPECT_EQ(listener.events(), std::vector<uint32_t>{eCtlEditBegin});
    EXPECT_EQ(edit->getText(), "abcdef");
    typeChar(*edit, 'X');
    EXPECT_EQ(edit->getText(), "abXef");
}

TEST_F(TextEdit, ClipboardCutCopyPasteButNeverFromAPassword)
{
    TextEditControl* edit = editing("secret");
    keyDown(*edit, 'C', kCommand);
    std::string text;
    ASSERT_TRUE(QZ::UIA::ClipBoard::getText(text));
    EXPECT_EQ(text, "secret");
    keyDown(*edit, 'X', kCommand);
    EXPECT_EQ(edit->getText(), "");
    QZ::UIA::ClipBoard::setText("pasted");
    keyDown(*edit, 'V', kCommand);
    EXPECT_EQ(edit->getText(), "pasted");
    EXPECT_EQ(edit->getCursor(), 6);

    // The clipboard gets a text that differs from the field's, so a copy or cut that went through
    // would show. Cut must also leave the field as it is, or the password would be lost without
    // having been copied.
    QZ::UIA::ClipBoard::setText("before");
    edit->setPasswordMode(true);
    edit->selectAll();
    keyDown(*edit, 'C', kCommand);
    keyDown(*edit, 'X', kCommand);
    ASSERT_TRUE(QZ::UIA::ClipBoard::getText(text));
    EXPECT_EQ(text, "before");
    EXPECT_EQ(edit->getText(), "pasted");
}

TEST_F(TextEdit, DrawsPanelTextSelectionAndCaret)
{
    TextEditControl* edit = make("ab");
    draw();
    EXPECT_EQ(pixel(11, 11), kInkColor);
    // The two glyphs end at x 23, so 40 is bare panel, and (5, 5) lies outside the field.
    EXPECT_EQ(pixel(40, 15), kPanelColor);
    EXPECT_EQ(pixel(5, 5), kSurfaceColor);

    click(*edit, 11, 11, kDoubleClick);
    draw();
    EXPECT_EQ(pixel(11, 11), kSelectionColor);
    // End has to drop the selection first, since selected text is drawn in another colour. The
    // caret then stands at 11 + 12 = 23, and each tick switches between its visible and hidden
    // phase.
    keyDown(*edit, kKeyEnd);
    tick(*edit); // the caret's visible phase
    draw();
    EXPECT_EQ(pixel(11, 11), kInkColor);
    // The text starts inside the default one-pixel text border.
    EXPECT_EQ(pixel(11 + 2 * 6, 12), kCaretColor);
    tick(*edit);
    draw();
    EXPECT_EQ(pixel(11 + 2 * 6, 12), kPanelColor) << "blinks";
}

TEST_F(TextEdit, AnEmptyFieldShowsItsHintDimmedUntilItHasTextOrIsEdited)
{
    // Half way between the panel and the ink, channel by channel.
    constexpr uint32_t kDimmedInk = 0xFF8787BF;
    TextEditControl* edit = make("");
    edit->setHintText("<no preset>");
    draw();
    EXPECT_EQ(pixel(11, 11), kDimmedInk);
    // Eleven characters take 66 pixels, from 11 to 76; at 77 the panel shows again.
    EXPECT_EQ(pixel(11 + 11 * 6 - 1, 11), kDimmedInk) << "the hint's last character";
    EXPECT_EQ(pixel(11 + 11 * 6, 11), kPanelColor);
    EXPECT_EQ(edit->getText(), "") << "the hint is never the field's text";

    edit->setText("ab");
    draw();
    EXPECT_EQ(pixel(11, 11), kInkColor);
    // x 24 is behind "ab" but inside the third character of the hint, so a hint drawn under the
    // text would be seen here.
    EXPECT_EQ(pixel(11 + 2 * 6 + 1, 11), kPanelColor) << "no hint behind a text";

    edit->setText("");
    click(*edit, 11, 11, kDoubleClick);
    ASSERT_EQ(edit->getEditState(), TextEditControl::eEditing);
    draw();
    EXPECT_EQ(pixel(11 + 3 * 6, 15), kPanelColor) << "no hint while the user types";
    keyDown(*edit, kKeyEscape);
    draw();
    EXPECT_EQ(pixel(11 + 3 * 6, 15), kDimmedInk) << "back once editing ends empty";

    // A hint wider than its field stays inside it, like a text would.
    TextEditControl* narrow = make("", Rect(10, 40, 40, 60));
    narrow->setHintText("<no preset>");
    draw();
    EXPECT_EQ(pixel(11, 41), kDimmedInk);
    // The field ends before x 40, while the whole hint would run on to 76.
    EXPECT_EQ(pixel(40, 41), kSurfaceColor);
}

TEST_F(TextEdit, AlignmentAppliesUntilTheTextScrolls)
{
    TextEditControl* edit = make("ab", Rect(10, 10, 40, 30)); // five characters wide
    edit->setHorzAlignment(eAlignCenter);
    draw();
    EXPECT_EQ(pixel(10 + 9, 11), kInkColor) << "centred: (30 - 12) / 2";
    EXPECT_EQ(pixel(10 + 8, 11), kPanelColor);

    edit->setText("abcdefghij");
    click(*edit, 11, 11, kDoubleClick);
    keyDown(*edit, kKeyEnd);
    draw();
    // Behind the tenth character and with 6 scrolled away, the caret is 4 characters in, at 11 +
    // 24 = 35. With 5 it would be at 41, past the field's right edge at 40.
    EXPECT_EQ(edit->getFirstVisibleChar(), 6) << "the caret stays inside";
    EXPECT_EQ(pixel(11, 11), kInkColor) << "scrolled text starts at the left";
}

TEST_F(TextEdit, RecordsOfEveryVersion)
{
    // The version asked for is the toolkit's and the second number is the record's. Two toolkit
    // versions share record 5; record 4 loses the multi-line and password flags, and only record 6
    // keeps the disabled state.
    const struct {
        Lib::eWriteVersion asked;
        uint32_t version;
        bool flagsKept;
    } cases[] = {
        {Lib::eWriteVersionNewest, 6, true},
        {Lib::eWriteVersion3000004, 5, true},
        {Lib::eWriteVersion3000005, 5, true},
        {Lib::eWriteVersion3000000, 4, false},
    };
    for (const auto& c : cases) {
        TextEditControl out;
        out.setPosition(Rect(1, 2, 81, 22));
        out.setText("Bank A");
        out.setMultiLine(true);
        out.setPasswordMode(true);
        out.setHasDisabledState(true);
        Lib::setWriteVersion(c.asked);
        Record record;
        ASSERT_TRUE(out.write(record.out));
        // The write version is a setting of the library, not of the record, so it is put back at
        // once and later writes are not affected.
        Lib::setWriteVersion(Lib::eWriteVersionNewest);
        TextEditControl in;
        ASSERT_TRUE(in.read(record.in())) << c.version;
        EXPECT_EQ(in.getText(), "Bank A");
        EXPECT_EQ(in.isMultiLine(), c.flagsKept) << c.version;
        EXPECT_EQ(in.isPasswordMode(), c.flagsKept) << c.version;
        EXPECT_EQ(in.getHasDisabledState(), c.version == 6);
    }
}

TEST_F(TextEdit, OldRecordsCarryFontTextAndAlignmentAndUnknownVersionsAreRefused)
{
    // Versions 0 and 7 get the same body as version 1, so it is the number alone that makes them
    // fail.
    const struct {
        uint32_t version;
        bool reads;
    } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {7, false}};
    for (const auto& c : cases) {
        Record record;
        Control base;
        base.write(record.out);
        record.out.writeU32(c.version);
        // Version 3 has one more value in front of the font, and version 2 has three between font
        // and text. A reader that skipped the wrong number would take the text from the wrong
        // place.
        if (c.version == 3)
            record.out.writeU32(99);
        record.out.writeU32(12); // font
        if (c.version == 2) {
            record.out.writeU32(5);
            record.out.writeU32(0xFF00FF00);
            record.out.writeU32(6);
        }
        record.out.writeString("Old");
        // The alignments are stored as bytes, horizontal first: 0 reads back as near and 1 as
        // centre.
        record.out.writeU8(0);
        record.out.writeU8(1);
        TextEditControl in;
        EXPECT_EQ(in.read(record.in()), c.reads) << c.version;
        if (!c.reads)
            continue;
        EXPECT_EQ(in.getText(), "Old") << c.version;
        EXPECT_EQ(in.getFontID(), 12u) << c.version;
        EXPECT_EQ(in.getHorzAlignment(), eAlignNear);
        EXPECT_EQ(in.getVertAlignment(), eAlignCenter);
    }
}

TEST_F(TextEdit, SeveralLinesDrawOneLineHeightApartInsideTheDrawArea)
{
    // Lines "abc", "def", "ghi" from y 10, 22 and 34; the draw area starts 3
    // pixels in on every side.
    TextEditControl* edit = editing("abc def ghi", Rect(10, 10, 46, 70), true);
    // Two Downs drop the selection and reach the start of "ghi" at 8; Shift-End then selects that
    // line only, so the other two are drawn in plain ink.
    keyDown(*edit, kKeyDown);
    keyDown(*edit, kKeyDown);
    keyDown(*edit, kKeyEnd, kShift);
    draw();
    EXPECT_EQ(pixel(14, 15), kInkColor);
    EXPECT_EQ(pixel(14, 23), kInkColor);
    EXPECT_EQ(pixel(14, 35), kSelectionColor);
    EXPECT_EQ(pixel(11, 15), kPanelColor) << "outside the draw area";
    // The first line starts at y 10, but the draw area only at 13, so its top rows are cut off. A
    // fourth line would start at 46.
    EXPECT_EQ(pixel(14, 11), kPanelColor) << "outside the draw area";
    EXPECT_EQ(pixel(14, 47), kPanelColor) << "no fourth line";
}

}  // namespace TextEditControl_test
