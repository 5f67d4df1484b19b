// On a real X display: an editor inside a host's window shows the file
// chooser without a loop of its own. The click that opens it returns at
// once, the editor takes no input while the chooser is up, the answer comes
// by callback when the user ends it, and a chooser whose editor goes ends
// without an answer.
#include "HostedEditorOnX11.h"
#include "X11Layer.h"

#include "uia/src/Services/FileChooserWindow_UIA.h"
#include "uia/src/Services/FileDialog_UIA.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

namespace FileChooserWithoutRun_test {

using namespace uia_test;
using QZ::UIA::DETAIL::FileChooserWindow;

namespace {

// The editor: its first left press opens a save chooser in the folder.
struct Editor : Recording<RTASWindow> {
    bool onEvent(uint32_t event, EventData* data) override
    {
        const bool handled = Recording<RTASWindow>::onEvent(event, data);
        if (event == eEvtMouseButton && static_cast<MouseButtonEventData*>(data)->action == 1 && !asked) {
            asked = true;
            auto dialog = std::make_shared<FileDialog>();
            dialog->setCaption("save the take...");
            QZ::GP::FileName start;
            start.setFullFromSystemPath(folder + "/take");
            dialog->setInitialFileOrDirectory(start);
            shown = FileDialog::open(dialog, FileDialog::eSaveFile, this, [this](FileDialog& answered) {
                answer = answered.getFileName().isEmpty() ? std::string() : answered.getFileName().getFull();
            });
            returnedWhileUp = FileChooserWindow::instance().isOpen();
        }
        return handled;
    }
    std::string folder;
    bool asked = false;
    bool shown = false;
    bool returnedWhileUp = false;
    std::optional<std::string> answer; // empty string: cancelled
};

struct ChooserInHost : HostedEditorOnX11<Editor> {
    void SetUp() override
    {
        HostedEditorOnX11::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The host's window and its editor larger than the chooser, which
        // stands centred over the editor: the editor's margins stay free.
        XResizeWindow(driver, host, kEditorSize.x, kEditorSize.y);
        editor.setSize(kEditorSize, true);
        ASSERT_TRUE(waitUntil([this] { return editor.getSize(true) == kEditorSize; }));
        folder = std::filesystem::temp_directory_path() / "chooser-without-run";
        std::filesystem::create_directories(folder);
        editor.folder = folder.string();
    }
    void TearDown() override
    {
        FileChooserWindow::instance().close();
        std::filesystem::remove_all(folder);
    }
    // Clicks into the editor and waits for the chooser; the pointer then
    // rests over the chooser (centred over the editor), so keys reach it.
    void openChooser()
    {
        const QZ::GP::Point size = editor.getSize(true);
        moveTo(xid(editor), size.x / 2, size.y / 2);
        click(1);
        ASSERT_TRUE(waitUntil([this] { return editor.asked; }));
        ASSERT_TRUE(editor.shown);
        // The chooser's window was mapped before the loop dispatched this.
        ASSERT_TRUE(dispatched(xid(editor)));
    }
    void press(KeySym symbol)
    {
        key(symbol, true);
        key(symbol, false);
    }
    static inline const QZ::GP::Point kEditorSize{FileChooserWindow::kWidth + 200, FileChooserWindow::kHeight + 160};
    std::filesystem::path folder;
};

} // namespace

TEST_F(ChooserInHost, TheClickReturnsAtOnceAndTheAnswerComesByCallback)
{
    openChooser();
    EXPECT_TRUE(editor.returnedWhileUp) << "the click waited for the chooser";
    EXPECT_EQ(loop.getRunDepth(), 0);
    // The loop the host drives paints it, centred over the editor.
    const QZ::GP::Point origin = screenOf(xid(editor));
    const QZ::GP::Point middle(origin.x + editor.getSize(true).x / 2, origin.y + editor.getSize(true).y / 2);
    const auto cornerPixel = [&] {
        return pixelAt(DefaultRootWindow(driver), middle.x - FileChooserWindow::kWidth / 2 + 4,
                       middle.y - FileChooserWindow::kHeight / 2 + 4);
    };
    waitUntil([&] { return cornerPixel() == 0xECECECu; });
    EXPECT_EQ(cornerPixel(), 0xECECECu);
    // The editor takes no clicks while the chooser is up, in its margin
    // beside the chooser either.
    const size_t buttons = editor.of(eEvtMouseButton).size();
    moveTo(xid(editor), 20, 20);
    click(1);
    ASSERT_TRUE(dispatched(xid(editor)));
    EXPECT_EQ(editor.of(eEvtMouseButton).size(), buttons);
    const QZ::GP::Point size = editor.getSize(true);
    moveTo(xid(editor), size.x / 2, size.y / 2);
    press(XK_Return);
    ASSERT_TRUE(waitUntil([this] { return editor.answer.has_value(); }));
    QZ::GP::FileName saved;
    saved.setFullFromSystemPath((folder / "take").string());
    EXPECT_EQ(*editor.answer, saved.getFull());
    EXPECT_FALSE(FileChooserWindow::instance().isOpen());
}

TEST_F(ChooserInHost, EscapeAnswersCancelled)
{
    openChooser();
    press(XK_Escape);
    ASSERT_TRUE(waitUntil([this] { return editor.answer.has_value(); }));
    EXPECT_EQ(*editor.answer, "");
}

TEST_F(ChooserInHost, AChooserEndsUnansweredWithItsEditor)
{
    openChooser();
    ASSERT_TRUE(FileChooserWindow::instance().isOpen());
    // A second window in the host's stays to answer for the loop once the
    // editor has gone.
    Recording<RTASWindow> witness;
    WindowBase::CreateData data;
    data.setParent(&attached);
    ASSERT_TRUE(witness.create(data));
    editor.destroy();
    ASSERT_TRUE(waitUntil([] { return !FileChooserWindow::instance().isOpen(); }));
    ASSERT_TRUE(dispatched(xid(witness))); // what the chooser's end sent is handled
    EXPECT_FALSE(editor.answer.has_value());
    EXPECT_EQ(loop.getRunDepth(), 0);
    witness.destroy();
    attached.detach();
}

} // namespace FileChooserWithoutRun_test
