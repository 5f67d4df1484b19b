/*
 * Checks a message box from its button tables up to the answer that show returns. The first tests
 * query the tables and drive a MessageImpl by hand with keys, commands and a text-measuring
 * function, so they need no window. The later ones call Message::show and tell apart its outcomes:
 * a backend window that gets a key, a log on stderr with the default answer, and a window that
 * cannot be made. The application name and the window backend are process-wide, so tests that
 * compare the name set it first, and a fake backend is taken out again when its test ends.
 */
#include "gp/src/Common/IMessageBoxImpl_GP.h"
#include "gp/src/Common/MessageImpl_GP.h"
#include "gp/src/Common/Message_GP.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace Message_test {

using QZ::GP::Message;
using QZ::GP::DETAIL::MessageImpl;

namespace {

using B = Message::eButton;

// getButtons fills the front of the array and returns how many entries it wrote. Only those n are
// copied, as the rest of the array is uninitialised.
std::vector<B> buttonsOf(Message::eType type)
{
    B buttons[Message::kMaxButtons];
    const int n = Message::getButtons(type, buttons);
    return std::vector<B>(buttons, buttons + n);
}

// A window backend that presses one key, or fails to make its window.
class FakeWindow : public QZ::GP::DETAIL::IMessageBoxImpl {
public:
    bool isAvailable() const override { return available; }
    bool run(MessageImpl& box, const char* caption, const char* text) override
    {
        ++calls;
        // Copied into strings, so the test can compare them after show has returned without
        // relying on the lifetime of the pointers.
        lastCaption = caption;
        lastText = text;
        // Key 0 stands for no key press: the box then stays undecided although run reports
        // success.
        if (key != 0)
            box.onKey(key);
        // False means that no window could be made, which show treats differently from a window
        // that closes without a choice.
        return !failCreate;
    }
    bool available = true;
    bool failCreate = false;
    int key = 0;
    int calls = 0;
    std::string lastCaption;
    std::string lastText;
};

// Installs a backend for one test.
class ScopedBackend {
public:
    // setWindowBackend returns the backend it replaces, and the destructor puts that one back. The
    // new backend is not owned, so declare it before this object: locals die in reverse order, and
    // the fake is then uninstalled before it is destroyed.
    explicit ScopedBackend(QZ::GP::DETAIL::IMessageBoxImpl* b) : m_previous(Message::setWindowBackend(b)) {}
    ~ScopedBackend() { Message::setWindowBackend(m_previous); }

private:
    QZ::GP::DETAIL::IMessageBoxImpl* m_previous;
};

} // namespace

// Rows with eButtonNone ask for the type's own default; a given button overrides it. The override
// also moves the cancel button: Yes/No cancels to No, but with No as the default it cancels to
// Yes.
TEST(Message, ButtonsDefaultsAndCancels)
{
    struct Case {
        Message::eType type;
        B given;
        std::vector<B> buttons; // right to left
        B defaultButton;
        // Need not be among the buttons: the eOK row expects Cancel while only OK is shown.
        B cancelButton;
    } const cases[] = {
        {Message::eOK, Message::eButtonNone, {Message::eButtonOK}, Message::eButtonOK, Message::eButtonCancel},
        {Message::eOKCancel, Message::eButtonNone, {Message::eButtonOK, Message::eButtonCancel}, Message::eButtonOK,
         Message::eButtonCancel},
        {Message::eYesNo, Message::eButtonNone, {Message::eButtonYes, Message::eButtonNo}, Message::eButtonYes,
         Message::eButtonNo},
        {Message::eYesNo, Message::eButtonNo, {Message::eButtonYes, Message::eButtonNo}, Message::eButtonNo,
         Message::eButtonYes},
        {Message::eYesNoCancel, Message::eButtonNone,
         {Message::eButtonYes, Message::eButtonNo, Message::eButtonCancel}, Message::eButtonYes,
         Message::eButtonCancel},
        {Message::eRetryCancel, Message::eButtonNone, {Message::eButtonRetry, Message::eButtonCancel},
         Message::eButtonRetry, Message::eButtonCancel},
        {Message::eAbortRetryIgnore, Message::eButtonNone,
         {Message::eButtonIgnore, Message::eButtonRetry, Message::eButtonAbort}, Message::eButtonRetry,
         Message::eButtonIgnore},
        {Message::eAbortRetryIgnore, Message::eButtonIgnore,
         {Message::eButtonIgnore, Message::eButtonRetry, Message::eButtonAbort}, Message::eButtonIgnore,
         Message::eButtonRetry},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(buttonsOf(c.type), c.buttons) << "type " << c.type;
        EXPECT_EQ(Message::getDefaultButton(c.type, c.given), c.defaultButton) << "type " << c.type;
        EXPECT_EQ(Message::getCancelButton(c.type, c.given), c.cancelButton) << "type " << c.type;
    }
}

TEST(Message, LabelsAndCommandCodes)
{
    const struct {
        B button;
        const char* label;
        uint32_t code;
    } cases[] = {
        {Message::eButtonOK, "OK", 0x6F6B2020u},     {Message::eButtonCancel, "Cancel", 0x6E6F7421u},
        {Message::eButtonYes, "Yes", 0x79657320u},   {Message::eButtonNo, "No", 0x6E6F2020u},
        {Message::eButtonAbort, "Abort", 0x61627274u}, {Message::eButtonRetry, "Retry", 0x72747279u},
        {Message::eButtonIgnore, "Ignore", 0x69676E72u},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(Message::getLabel(c.button), c.label);
        EXPECT_EQ(Message::getCommandCode(c.button), c.code) << c.label;
        // The way back from code to button works only while no two buttons share a code.
        EXPECT_EQ(Message::getButtonForCommand(c.code), c.button);
    }
    EXPECT_EQ(Message::getCommandCode(Message::eButtonNone), 0u);
    // An unknown code gives eButtonNone and not the default button, so a foreign command cannot
    // pass for an answer.
    EXPECT_EQ(Message::getButtonForCommand(0x12345678u), Message::eButtonNone);
}

TEST(Message, KeysAndButtonHits)
{
    const struct {
        Message::eType type;
        B given;
        int key;
        B result;
    } cases[] = {
        {Message::eOK, Message::eButtonNone, MessageImpl::eKeyReturn, Message::eButtonOK},
        // Escape answers Cancel even though type 0 shows no Cancel button.
        {Message::eOK, Message::eButtonNone, MessageImpl::eKeyEscape, Message::eButtonCancel},
        {Message::eYesNo, Message::eButtonNone, MessageImpl::eKeyEscape, Message::eButtonNo},
        {Message::eYesNo, Message::eButtonNo, MessageImpl::eKeyReturn, Message::eButtonNo},
        {Message::eYesNo, Message::eButtonNo, MessageImpl::eKeyEscape, Message::eButtonYes},
        {Message::eAbortRetryIgnore, Message::eButtonNone, MessageImpl::eKeyEnter, Message::eButtonRetry},
        {Message::eAbortRetryIgnore, Message::eButtonNone, MessageImpl::eKeyEscape, Message::eButtonIgnore},
    };
    for (const auto& c : cases) {
        // A fresh box for each row, so the undecided state before the key is checked every time.
        MessageImpl box(c.type, c.given);
        EXPECT_FALSE(box.isDone());
        EXPECT_TRUE(box.onKey(c.key));
        EXPECT_EQ(box.getResult(), c.result) << "type " << c.type << " key " << c.key;
    }
    MessageImpl box(Message::eYesNoCancel, Message::eButtonNone);
    EXPECT_FALSE(box.onKey(49)); // space: not the box's key
    // 0 is the command code of eButtonNone, so it must be refused and not taken as a choice.
    EXPECT_FALSE(box.onCommand(0));
    EXPECT_FALSE(box.isDone());
    // The refused key and command left the box open, so the same box still takes a real command.
    EXPECT_TRUE(box.onCommand(Message::getCommandCode(Message::eButtonNo)));
    EXPECT_EQ(box.getResult(), Message::eButtonNo);
}

TEST(Message, LayoutNarrowsAShortText)
{
    // One line of 16 pixels at any width: narrowed to the type's minimum.
    const auto oneLine = [](const std::string&, int32_t) { return 16; };
    MessageImpl box(Message::eOK, Message::eButtonNone);
    const auto l = box.layout("Short", oneLine, 1024, 768);
    // tRect lists top, left, bottom, right.
    EXPECT_EQ(l.icon, (MessageImpl::tRect{20, 20, 62, 62}));
    // The text measures 16 pixels but its rectangle is as high as the icon's, from 20 to 62.
    EXPECT_EQ(l.text, (MessageImpl::tRect{20, 70, 62, 160})); // width 90: 90 - 20 = 70
    ASSERT_EQ(l.buttonCount, 1);
    // The button starts 10 pixels below the text and is flush with its right edge: 160 - 70 = 90.
    // A margin of 20 then makes the window 92 + 20 = 112 high and 160 + 20 = 180 wide.
    EXPECT_EQ(l.buttons[0].rect, (MessageImpl::tRect{72, 90, 92, 160}));
    EXPECT_TRUE(l.buttons[0].isDefault);
    EXPECT_EQ(l.window.bottom - l.window.top, 112);
    EXPECT_EQ(l.window.right - l.window.left, 180);
    EXPECT_EQ(l.window.left, (1024 - 180) / 2);
    EXPECT_EQ(l.window.top, (768 - 112) / 2);

    // A line that would wrap below 200 pixels stops there.
    const auto wrapsBelow200 = [](const std::string&, int32_t w) { return w >= 200 ? 16 : 32; };
    // At 199 pixels the measured height would jump from 16 to 32, so narrowing ends well above the
    // minimum of 90.
    EXPECT_EQ(box.layout("Longer", wrapsBelow200, 1024, 768).text.right, 70 + 200);

    // Centring rounds toward zero, also on a screen smaller than the box.
    const auto tiny = box.layout("Short", oneLine, 101, 11);
    // -79 / 2 is -39 here and -101 / 2 is -50. A shift or a floor division would give -40 and -51.
    EXPECT_EQ(tiny.window.left, (101 - 180) / 2);
    EXPECT_EQ(tiny.window.top, (11 - 112) / 2);
}

TEST(Message, LayoutOfTallTextAndThreeButtons)
{
    const auto tall = [](const std::string&, int32_t) { return 100; };
    MessageImpl box(Message::eYesNoCancel, Message::eButtonNone);
    const auto l = box.layout("Tall", tall, 1024, 768);
    // The measured height is the same at any width, yet this tall text keeps its full 410 pixels,
    // from 70 to 480.
    EXPECT_EQ(l.text, (MessageImpl::tRect{20, 70, 120, 480}));
    ASSERT_EQ(l.buttonCount, 3);
    EXPECT_EQ(l.buttons[0].rect, (MessageImpl::tRect{130, 410, 150, 480})); // Yes
    EXPECT_EQ(l.buttons[1].rect, (MessageImpl::tRect{130, 330, 150, 400})); // No
    EXPECT_EQ(l.buttons[2].rect, (MessageImpl::tRect{130, 70, 150, 140}));  // Cancel, apart
    EXPECT_TRUE(l.buttons[0].isDefault);
    EXPECT_TRUE(l.buttons[2].isCancel);
    EXPECT_EQ(l.window.bottom - l.window.top, 170);

    // Narrowed to the three-button minimum, Abort stays where it falls.
    const auto oneLine = [](const std::string&, int32_t) { return 16; };
    MessageImpl abort(Message::eAbortRetryIgnore, Message::eButtonNone);
    const auto n = abort.layout("x", oneLine, 1024, 768);
    // From the right edge at 250 the buttons step left by 70 plus a gap of 10: Ignore at 180,
    // Retry at 100, Abort at 20. Abort is not moved to the text's left edge as Cancel is above.
    EXPECT_EQ(n.text.right, 70 + 180);
    EXPECT_EQ(n.buttons[2].button, Message::eButtonAbort);
    EXPECT_EQ(n.buttons[2].rect.left, 20);
}

TEST(Message, CaptionRules)
{
    Message::init(nullptr);
    EXPECT_STREQ(Message::getApplicationName(), "Quazar");
    const std::string longName(300, 'n');
    Message::init(longName.c_str());
    // 300 characters are cut to 255.
    EXPECT_EQ(std::string(Message::getApplicationName()), std::string(255, 'n'));
    // A shorter name has to replace the long one completely, with no tail left over.
    Message::init("QZ Korvane 2");
    EXPECT_STREQ(Message::getApplicationName(), "QZ Korvane 2");
}

TEST(Message, HeadlessWritesTheBoxAndAnswersTheDefault)
{
    Message::init("QZ Korvane 2");
    ::testing::internal::CaptureStderr();
    // Byte 0x8A is a-umlaut in Mac Roman; the log is expected in UTF-8, where that letter is C3
    // A4.
    const B answer = Message::show("Save the new banks? \x8A", Message::eYesNo, Message::eButtonNone);
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, Message::eButtonYes);
    EXPECT_EQ(out, "QZ Korvane 2\nSave the new banks? \xC3\xA4\n[Yes]\n");
    EXPECT_EQ(Message::show("x", Message::eYesNo, Message::eButtonNo), Message::eButtonNo);
}

// For Yes/No the Escape key gives No and the default is Yes, so the answer itself shows whether
// the window or the log was used.
TEST(Message, WindowOnlyOnTheMainThread)
{
    Message::init("QZ Korvane 2");
    FakeWindow window;
    window.key = MessageImpl::eKeyEscape;
    ScopedBackend scoped(&window);

    EXPECT_EQ(Message::show("main", Message::eYesNo, Message::eButtonNone), Message::eButtonNo);
    EXPECT_EQ(window.calls, 1);
    EXPECT_EQ(window.lastCaption, "QZ Korvane 2");
    EXPECT_EQ(window.lastText, "main");

    // Another thread logs the box and gets the default, with no window.
    B fromThread = Message::eButtonNone;
    ::testing::internal::CaptureStderr();
    // Joined in the same statement, so fromThread is written and the log complete before either is
    // read.
    std::thread([&] { fromThread = Message::show("worker", Message::eYesNo, Message::eButtonNone); }).join();
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(fromThread, Message::eButtonYes);
    EXPECT_EQ(window.calls, 1);
    EXPECT_NE(out.find("worker"), std::string::npos);

    // No display: the log again.
    window.available = false;
    ::testing::internal::CaptureStderr();
    // The fake would still press Escape, which answers Cancel on an eOK box. Getting OK shows that
    // it was not run.
    EXPECT_EQ(Message::show("no display", Message::eOK, Message::eButtonNone), Message::eButtonOK);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(window.calls, 1);
}

TEST(Message, WindowThatCannotBeMadeAnswersTheGivenDefault)
{
    FakeWindow window;
    window.failCreate = true;
    ScopedBackend scoped(&window);
    ::testing::internal::CaptureStderr();
    // Without a window the given button comes back unchanged: eButtonNone is not resolved to Yes,
    // as it is when the box is only logged.
    EXPECT_EQ(Message::show("x", Message::eYesNo, Message::eButtonNone), Message::eButtonNone);
    EXPECT_EQ(Message::show("x", Message::eYesNo, Message::eButtonNo), Message::eButtonNo);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("CreateNewWindow failed!"), std::string::npos);

    // A window that closes without a choice answers the box's default.
    window.failCreate = false;
    // key is still 0, so run succeeds with the box undecided, and here show does resolve
    // eButtonNone to Retry.
    EXPECT_EQ(Message::show("x", Message::eRetryCancel, Message::eButtonNone), Message::eButtonRetry);
}

}  // namespace Message_test
