// On a real X display: a message box with one button (a notice) shown from
// a click of an editor inside a host's window runs no loop of its own. The
// click returns at once with the box's only answer while the box is up, the
// editor takes no input meanwhile, and the box goes when the user ends it.
// A box that asks (more than one button) still answers what the user chose.
#include "HostedEditorOnX11.h"
#include "X11Layer.h"

#include "gp/src/Common/Message_GP.h"
#include "uia/src/Services/MessageBoxWindow_UIA.h"

#include <optional>

namespace NoticeWithoutRun_test {

using namespace uia_test;
using QZ::GP::Message;
using QZ::UIA::DETAIL::MessageBoxWindow;

namespace {

// The editor: its first left press shows a box of the type.
struct Editor : Recording<RTASWindow> {
    bool onEvent(uint32_t event, EventData* data) override
    {
        const bool handled = Recording<RTASWindow>::onEvent(event, data);
        if (event == eEvtMouseButton && static_cast<MouseButtonEventData*>(data)->action == 1 && !answer) {
            answer = Message::show("The bank could not be saved.", type, Message::eButtonNone);
            upWhenAnswered = MessageBoxWindow::instance().getOpenCount();
        }
        return handled;
    }
    Message::eType type = Message::eOK;
    std::optional<Message::eButton> answer;
    size_t upWhenAnswered = 0;
};

struct NoticeInHost : HostedEditorOnX11<Editor> {
    void TearDown() override { MessageBoxWindow::instance().closeAll(); }
    void clickEditor()
    {
        moveTo(xid(editor), 20, 20);
        click(1);
    }
    // The pointer over the screen's middle, where the box stands, so that
    // keys reach it.
    void pressOnBox(KeySym symbol)
    {
        const QZ::GP::Rect screen = WindowSystem::get()->getScreenRect();
        XTestFakeMotionEvent(driver, -1, (screen.x1 + screen.x2) / 2, (screen.y1 + screen.y2) / 2, CurrentTime);
        key(symbol, true);
        key(symbol, false);
    }
};

} // namespace

TEST_F(NoticeInHost, TheClickReturnsAtOnceAndTheBoxGoesWhenTheUserEndsIt)
{
    clickEditor();
    ASSERT_TRUE(waitUntil([this] { return editor.answer.has_value(); }));
    EXPECT_EQ(*editor.answer, Message::eButtonOK);
    EXPECT_EQ(editor.upWhenAnswered, 1u) << "the click waited for the box";
    EXPECT_EQ(loop.getRunDepth(), 0);

    // The editor takes no clicks while the box is up: the loop has
    // dispatched the click when it counts.
    ASSERT_TRUE(dispatched(xid(editor)));
    const size_t buttons = editor.of(eEvtMouseButton).size();
    clickEditor();
    ASSERT_TRUE(dispatched(xid(editor)));
    EXPECT_EQ(editor.of(eEvtMouseButton).size(), buttons);

    pressOnBox(XK_Return);
    ASSERT_TRUE(waitUntil([] { return MessageBoxWindow::instance().getOpenCount() == 0; }));
    clickEditor();
    EXPECT_TRUE(waitUntil([this, buttons] { return editor.of(eEvtMouseButton).size() > buttons; }))
        << "the editor takes clicks again";
}

// A question still waits for the user: the click returns with the button
// the user pressed (Escape: "No"), and no box is left.
TEST_F(NoticeInHost, AQuestionAnswersWhatTheUserChose)
{
    editor.type = Message::eYesNo;
    const MainLoopPosix::Id escape = loop.addTimer(300000000, 0, [this] { pressOnBox(XK_Escape); });
    clickEditor();
    ASSERT_TRUE(waitUntil([this] { return editor.answer.has_value(); }, 5000));
    loop.removeTimer(escape);
    EXPECT_EQ(*editor.answer, Message::eButtonNo);
    EXPECT_EQ(editor.upWhenAnswered, 0u);
}

} // namespace NoticeWithoutRun_test
