// The editor window inside a host's window, and the attached view on that
// window, on the headless window system.
#include "HeadlessLayer.h"

#include "rtas/Notifier_RTAS.h"
#include "uia/src/Services/AttachedWindow_UIA.h"
#include "uia/src/Services/RTASWindow_UIA.h"

namespace HostEmbeddedWindow_test {

using namespace uia_test;
using QZ::GP::Point;
using QZ::GP::Rect;

namespace {

// Keeps the sizes the editor asks the host for, in order, so that a test can tell a request from
// silence and check its value.
struct RecordingNotifier : QZ::RTAS::Notifier {
    void onWindowSizeChanged(Point size) override { sizes.push_back(size); }
    std::vector<Point> sizes;
};

// A host window, an attached view on it and an editor created with that view as its parent, which
// is why attach has to come before create. Pumping and then clearing seen_ drops the events of the
// creation, so that a test counts only what it causes itself.
struct HostEmbedded : HeadlessLayer<> {
    HostEmbedded()
    {
        host = system->createForeignWindow(Rect(100, 80, 500, 380)); // 400 x 300
        EXPECT_TRUE(attached.attach(host));
        WindowBase::CreateData data;
        data.setParent(&attached);
        EXPECT_TRUE(editor.create(data));
        editor.setNotifier(&notifier);
        pump();
        editor.seen_.clear();
    }

    void* editorHandle() { return editor.getOSHandle(); }
    void click(uint32_t modifiers)
    {
        inject(editor, mouse(NativeEvent::eMouseDown, editorHandle(), 10, 10, 0, NativeEvent::ePrimary, modifiers));
    }

    void* host = nullptr;
    AttachedWindow attached;
    RecordingNotifier notifier;
    // Declared last and so destroyed first, while the notifier and the attached view it was given
    // still exist.
    Recording<RTASWindow> editor;
};

} // namespace

TEST_F(HostEmbedded, TheEditorIsAChildWindowOverTheHostsClientArea)
{
    const auto* child = system->findWindow(editorHandle());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parent, host);
    EXPECT_EQ(child->clientRect, Rect(100, 80, 500, 380));
    EXPECT_TRUE(child->shown);
    EXPECT_EQ(attached.getSize(true), Point(400, 300));
}

TEST_F(HostEmbedded, CommandControlClicksAreTheHostsButWithShiftTheyReachTheEditor)
{
    // Adding Option to Command and Control changes nothing: neither click arrives. The count of 2
    // at the end is the click with Shift plus the one with Command alone.
    click(eModCommand | eModControl);
    click(eModCommand | eModControl | eModOption);
    EXPECT_TRUE(editor.of(eEvtMouseButton).empty());
    click(eModCommand | eModControl | eModShift);
    click(eModCommand);
    EXPECT_EQ(editor.of(eEvtMouseButton).size(), 2u);
}

TEST_F(HostEmbedded, ClicksOutsideThePluginAreaAreLeftToTheHost)
{
    NativeEvent outside = mouse(NativeEvent::eMouseDown, editorHandle(), 10, 10);
    // One pixel left of the host's area, which starts at x = 100. The client position (10, 10)
    // still lies inside, so the screen position decides.
    outside.screenPosition = Point(99, 90);
    EXPECT_FALSE(inject(editor, outside));
    EXPECT_TRUE(editor.of(eEvtMouseButton).empty());
}

TEST_F(HostEmbedded, GeometryAddsTheOriginAndOnlyANewSizeAsksTheHost)
{
    // The offset is added to the size (300 + 22 = 322) and to the client position (80 + 22 = 102),
    // while the child window itself moves up by it (80 - 22 = 58).
    editor.setPluginOffset(Point(0, 22));
    EXPECT_EQ(editor.getSize(true), Point(400, 322));
    EXPECT_EQ(editor.getPosition(true), Point(100, 102));
    Rect client;
    editor.getRect(client, true);
    EXPECT_EQ(client, Rect(100, 102, 500, 380));
    // The child lies at minus the origin, over the rest of the host's area.
    EXPECT_EQ(system->findWindow(editorHandle())->clientRect, Rect(100, 58, 500, 380));

    pump();
    editor.seen_.clear();
    // Less the offset this is 400 x 300, the size the host already has, so no request goes out.
    editor.setSize(Point(400, 322), true);
    EXPECT_TRUE(notifier.sizes.empty());

    // 422 - 22 = 400, so the host is asked for 500 x 400, and its window grows to 100 + 500 and 80
    // + 400 with its corner in place.
    editor.setSize(Point(500, 422), true);
    ASSERT_EQ(notifier.sizes, std::vector<Point>{Point(500, 400)});
    EXPECT_EQ(system->findWindow(host)->clientRect, Rect(100, 80, 600, 480));
    pump(); // the child follows the host's new size
    EXPECT_EQ(system->findWindow(editorHandle())->clientRect, Rect(100, 58, 600, 480));
    EXPECT_EQ(editor.of(eEvtWindowResized).size(), 1u);
}

TEST_F(HostEmbedded, AClientPositionMovesNothingButTheOrigin)
{
    editor.setPosition(Point(5, 7), true);
    EXPECT_EQ(system->findWindow(host)->clientRect, Rect(100, 80, 500, 380));
    EXPECT_EQ(editor.getPosition(true), Point(105, 87));
    // The view's pixel (20, 30) is the plug-in's (25, 37)... minus the origin.
    inject(editor, mouse(NativeEvent::eMouseMoved, editorHandle(), 20, 30));
    ASSERT_EQ(editor.of(eEvtMouseMove).size(), 1u);
    EXPECT_EQ(editor.of(eEvtMouseMove)[0].x, 20);
    // A client rectangle renews the origin from the host window's corner.
    editor.setRect(Rect(1, 2, 3, 4), true);
    // The rectangle's corner (1, 2) is not taken as an offset: the origin (5, 7) is dropped and
    // the position is the host's corner again.
    EXPECT_EQ(editor.getPosition(true), Point(100, 80));
}

TEST_F(HostEmbedded, TheEditorIsAlwaysVisible)
{
    system->findWindow(host)->shown = false;
    EXPECT_TRUE(editor.isVisible());
}

TEST_F(HostEmbedded, DestroyingTheEditorLeavesTheHostWindowAsItWas)
{
    editor.destroy();
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(editor.numbers(), std::vector<uint32_t>{eEvtWindowDestroyed});
    ASSERT_NE(system->findWindow(host), nullptr);
    EXPECT_TRUE(system->findWindow(host)->shown);
}

TEST_F(HostEmbedded, DetachLeavesTheHostWindowUntouched)
{
    // The editor goes first, so that the checks below show the effect of detach alone.
    editor.destroy();
    auto* record = system->findWindow(host);
    const Rect before = record->clientRect;
    attached.detach();
    EXPECT_TRUE(attached.isNull());
    ASSERT_EQ(system->findWindow(host), record);
    EXPECT_EQ(record->clientRect, before);
    EXPECT_TRUE(record->shown);
    EXPECT_TRUE(record->title.empty());
    EXPECT_FALSE(attached.attach(nullptr));
    EXPECT_TRUE(attached.isNull());
}

TEST_F(HostEmbedded, AHostWindowDestroyedUnderTheEditorDisposesTheEditorsPart)
{
    // The editor is not destroyed by the test here; it learns of its end from the events that pump
    // delivers, and reports it once.
    system->destroyWindow(host);
    pump();
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(editor.numbers(), std::vector<uint32_t>{eEvtWindowDestroyed});
    attached.detach();
}

TEST_F(HostEmbedded, AnUnknownParentMakesNoEditor)
{
    Recording<RTASWindow> orphan;
    WindowBase::CreateData data;
    EXPECT_FALSE(orphan.create(data));
    EXPECT_TRUE(orphan.isNull());
    EXPECT_TRUE(orphan.seen_.empty());
}

}  // namespace HostEmbeddedWindow_test
