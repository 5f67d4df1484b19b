// On a real X display: an editor inside a host's window runs a modal loop
// from one of its clicks (a dialog of its own, the message box, the file
// chooser, a floating menu window), and the host takes the editor away
// meanwhile, by destroying its window or by closing the editor. The loop
// ends, the click's handler returns to a window that knows it is gone, and
// the layer goes on.
#include "HostedEditorOnX11.h"
#include "X11Layer.h" // Xlib: the file is compiled on its own

#include "gp/src/Common/Message_GP.h"
#include "uia/src/Services/Dialog_UIA.h"
#include "uia/src/Services/FileDialog_UIA.h"
#include "uia/src/Services/PopupWindow_UIA.h"

#include <functional>

namespace ModalRunsEndWithTheirWindow_test {

using namespace uia_test;
using QZ::GP::Point;

namespace {

// The editor: its first left press runs the modal step; what follows it is
// recorded.
struct Editor : Recording<RTASWindow> {
    bool onEvent(uint32_t event, EventData* data) override
    {
        const bool handled = Recording<RTASWindow>::onEvent(event, data);
        if (event == eEvtMouseButton && static_cast<MouseButtonEventData*>(data)->action == 1 && modal && !ran) {
            ran = true;
            modal(*this);
            returned = true;
            nullAfter = isNull();
        }
        return handled;
    }
    std::function<void(Editor&)> modal;
    bool ran = false;
    bool returned = false;
    bool nullAfter = false;
};

// A floating window opened for the editor, run until it goes (as the menu
// tracker does).
struct Floating : PopupWindow {
    bool onEvent(uint32_t event, EventData* data) override
    {
        if (event == eEvtWindowDestroyed && depth > 0)
            MainLoopPosix::getMain().quitRunAt(depth);
        return PopupWindow::onEvent(event, data);
    }
    int depth = 0;
};

struct Case {
    const char* name;
    std::function<void(Editor&)> modal;
};

const Case kCases[] = {
    {"a dialog of the editor's window",
     [](Editor& editor) {
         Dialog dialog;
         WindowBase::CreateData data;
         data.setParent(&editor);
         data.m_rect = QZ::GP::Rect(10, 10, 210, 110);
         dialog.doDialog(data, Dialog::eModal);
     }},
    {"the message box",
     [](Editor&) { QZ::GP::Message::show("Bank saved.", QZ::GP::Message::eYesNo, QZ::GP::Message::eButtonNone); }},
    {"the file chooser",
     [](Editor&) {
         FileDialog chooser;
         chooser.doModal(FileDialog::eOpenFile, nullptr);
     }},
    {"a floating window",
     [](Editor& editor) {
         Floating menu;
         WindowBase::CreateData data;
         data.setParent(&editor);
         data.m_uStyle = 0x80;
         data.m_rect = QZ::GP::Rect(10, 10, 110, 60);
         if (!menu.create(data))
             return;
         menu.show(true);
         MainLoopPosix& loop = MainLoopPosix::getMain();
         menu.depth = loop.getRunDepth() + 1;
         loop.run();
         if (!menu.isNull())
             menu.destroy();
     }},
};

enum class HostAct { eDestroyWindow, eCloseEditor };

struct ModalUnderHost : HostedEditorOnX11<Editor>, ::testing::WithParamInterface<std::tuple<HostAct, size_t>> {};

} // namespace

TEST_P(ModalUnderHost, TheLoopEndsAndTheClickReturnsToAGoneWindow)
{
    const auto [act, index] = GetParam();
    editor.modal = kCases[index].modal;
    // Once the modal loop runs, the host takes the editor away.
    const MainLoopPosix::Id hostTimer = loop.addTimer(300000000, 0, [&] {
        if (act == HostAct::eDestroyWindow)
            XDestroyWindow(driver, host);
        else
            editor.destroy();
        XSync(driver, False);
    });
    // A loop the host's act did not end is ended here, so that the test
    // fails instead of hanging.
    bool rescued = false;
    const MainLoopPosix::Id rescue = loop.addTimer(3000000000, 0, [&] {
        rescued = loop.getRunDepth() > 0;
        if (rescued)
            loop.quitRunAt(1);
    });
    moveTo(xid(editor), 40, 30);
    button(1, true);
    ASSERT_TRUE(waitUntil([this] { return editor.returned; }, 5000)) << kCases[index].name;
    button(1, false);
    loop.removeTimer(hostTimer);
    loop.removeTimer(rescue);
    EXPECT_FALSE(rescued) << kCases[index].name << ": the modal loop outlived the editor";
    EXPECT_TRUE(editor.nullAfter) << kCases[index].name;
    EXPECT_EQ(editor.of(eEvtWindowDestroyed).size(), 1u);
    EXPECT_EQ(loop.getRunDepth(), 0);
    attached.detach();
    // The layer goes on: a new window still works.
    StandaloneWindow after;
    EXPECT_TRUE(after.create(WindowBase::CreateData()));
    app->setMainWindow(nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryModalRun, ModalUnderHost,
                         ::testing::Combine(::testing::Values(HostAct::eDestroyWindow, HostAct::eCloseEditor),
                                            ::testing::Range(size_t(0), std::size(kCases))));

}  // namespace ModalRunsEndWithTheirWindow_test
