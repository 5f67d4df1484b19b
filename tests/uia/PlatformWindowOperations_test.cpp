// Window operations of the platform parts: geometry kept on the screen,
// the draw rectangle, cursors, capture, and files dragged in from the
// desktop; on the headless window system.
#include "HeadlessLayer.h"

#include "gp/src/Files/FileTypeManager_GP.h"
#include "uia/src/Events/DragDropData_UIA.h"
#include "uia/src/Events/DragDropManager_UIA.h"
#include "uia/src/Services/CursorManager_UIA.h"
#include "uia/src/Services/WindowImplBase_UIA.h"

#include <filesystem>
#include <fstream>

namespace PlatformWindowOperations_test {

using namespace uia_test;
using QZ::GP::Point;
using QZ::GP::Rect;

namespace {

// Places a 400 x 300 client area far outside the screen, so a test can tell an operation that
// brings the window back from one that leaves it where it is.
struct Operations : HeadlessLayer<> {
    Operations()
    {
        WindowBase::CreateData data;
        data.m_uFlags |= WindowBase::CreateData::eSizeGiven | WindowBase::CreateData::ePositionGiven |
                         WindowBase::CreateData::eClientSize | WindowBase::CreateData::eClientPosition;
        data.m_rect = Rect(5000, 5000, 5400, 5300); // off the screen: creation does not move it
        EXPECT_TRUE(window.create(data));
        window.show(true);
        pump();
    }
    ~Operations() override { app->setMainWindow(nullptr); }

    // Looks the window up by its handle on each call, so the window must exist. The reference
    // gives direct access to what the window system holds, for reading and for changing.
    WindowSystemHeadless::tWindow& record() { return *system->findWindow(window.getOSHandle()); }

    Recording<StandaloneWindow> window;
};

} // namespace

TEST_F(Operations, SetSizeNeverMovesTheWindowButSetRectAndSetPositionKeepTheTitleBarReachable)
{
    // Only the size changes; a window that lies off the screen stays there, because the position
    // is not checked on this path.
    window.setSize(Point(200, 100), true);
    EXPECT_EQ(window.getPosition(true), Point(5000, 5000));
    EXPECT_EQ(window.getSize(true), Point(200, 100));

    // Given as a frame position, and moved to the nearest place where the title bar can be
    // reached, the screen's top left corner.
    window.setPosition(Point(-500, -500), false);
    EXPECT_EQ(window.getPosition(false), Point(0, 0));

    window.setRect(Rect(1900, 1075, 2100, 1175), false);
    // The title bar (the frame's top 22 rows) is back on the 1920 x 1080
    // screen; the rest may hang below.
    Rect frame;
    window.getRect(frame, false);
    // The size stays 200 x 100. Across, the whole width is brought back: 1920 - 200 = 1720. Down,
    // only the 22 title rows have to show: 1080 - 22 = 1058, so the bottom edge is 1158, below the
    // screen.
    EXPECT_EQ(frame, Rect(1720, 1058, 1920, 1158));
}

TEST_F(Operations, TheDrawRectangleIsTheClientAreaAtTheOrigin)
{
    window.setRect(Rect(300, 200, 700, 500), true);
    Rect draw;
    // getDrawRect belongs to the platform implementation, hence the cast. It gives the client
    // size, 700 - 300 by 500 - 200, with no trace of the position on the screen.
    static_cast<DETAIL::WindowImplBase<DETAIL::WindowImpl>*>(window.getImpl())->getDrawRect(draw);
    EXPECT_EQ(draw, Rect(0, 0, 400, 300));
    Point p(10, 20);
    window.toScreen(p);
    // Client point plus client origin: 300 + 10 and 200 + 20.
    EXPECT_EQ(p, Point(310, 220));
}

TEST_F(Operations, CursorsArePassedOnAndResetOnlyWhenOneWasSet)
{
    // A small number that stands for a cursor and is never read through as a pointer.
    // isThemedCursor tells such numbers apart by value: 22 is one, 23 is not.
    void* themed = reinterpret_cast<void*>(22);
    window.setCursor(themed);
    EXPECT_EQ(record().cursor, themed);
    EXPECT_TRUE(CursorManager::isThemedCursor(themed));
    EXPECT_FALSE(CursorManager::isThemedCursor(reinterpret_cast<void*>(23)));

    // Resetting also forgets the stored cursor, which is what makes the second reset below do
    // nothing.
    window.resetCursor();
    EXPECT_EQ(record().cursor, nullptr);
    record().cursor = themed; // as if someone else had set it
    window.resetCursor();     // nothing stored: the arrow is not reset
    EXPECT_EQ(record().cursor, themed);
}

TEST_F(Operations, CaptureIsAPointerGrabAndReleasingItIsReported)
{
    window.setMouseCapture();
    EXPECT_TRUE(record().grabbed);
    EXPECT_TRUE(WindowBase::isMouseCaptured());
    // The result tells whether there was a capture to release, so the repeated call at the end
    // gives false.
    EXPECT_TRUE(window.releaseMouseCapture());
    EXPECT_FALSE(record().grabbed);
    EXPECT_FALSE(WindowBase::isMouseCaptured());
    EXPECT_FALSE(window.releaseMouseCapture());
}

TEST_F(Operations, TheHostsDrawCallPaintsTheWholeSurfaceThroughTheSamePath)
{
    record().presented.clear();
    // A device context taken outside a paint event covers the whole client area. It has to be
    // given back with releaseDC, and the presented areas are compared only after that.
    DeviceContext* dc = window.getDC();
    ASSERT_NE(dc, nullptr);
    WindowBase::PaintEventData paint(dc);
    window.sendEvent(eEvtPaint, &paint);
    window.releaseDC(dc);
    EXPECT_EQ(record().presented, std::vector<Rect>{Rect(0, 0, 400, 300)});
}

namespace {

namespace fs = std::filesystem;

// Sets up a folder on disk with a sub-folder and two files, and a window that accepts file names,
// as the target for drags from the desktop.
struct DesktopDrop : HeadlessLayer<> {
    DesktopDrop()
    {
        folder = fs::path(std::getenv("TMPDIR")) / "drop";
        fs::create_directories(folder / "Loops");
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a test drags it.
        std::ofstream(folder / "take.wav") << "RIFF";
        std::ofstream(folder / "notes.txt") << "text";
        // The file types are kept in static state and may already be set up by an earlier test, so
        // they are initialised only when the WAV type is missing.
        if (!QZ::GP::FileTypeManager::getStdType(QZ::GP::FileTypeManager::eWAV))
            QZ::GP::FileTypeManager::init();
        EXPECT_TRUE(window.create(WindowBase::CreateData()));
        window.show(true);
        window.acceptDropFormat(DragDropManager::eFileNames);
        pump();
    }
    ~DesktopDrop() override
    {
        app->setMainWindow(nullptr);
        // Removes the files as well, so the next test starts from a folder it filled itself.
        fs::remove_all(folder);
    }
    // The default point (50, 50) lies inside the content; a test passes other coordinates to leave
    // it.
    NativeEvent drag(NativeEvent::eKind kind, int32_t x = 50, int32_t y = 50)
    {
        return mouse(kind, window.getOSHandle(), x, y);
    }

    fs::path folder;
    FileDropWindow window;
};

} // namespace

TEST_F(DesktopDrop, TwoFilesAndAFolderGiveOneProcessWithTheTwoTypedFiles)
{
    EXPECT_TRUE(system->findWindow(window.getOSHandle())->acceptsDrops);
    NativeEvent enter = drag(NativeEvent::eDragEnter);
    // The folder stands between the two files on purpose: it must be dropped from the list while
    // the files keep their order.
    enter.paths = {(folder / "take.wav").string(), (folder / "Loops").string(), (folder / "notes.txt").string()};
    EXPECT_TRUE(inject(window, enter));
    // The enter event alone starts the process, and it is marked as coming from outside the
    // program.
    ASSERT_TRUE(DragDropManager::isInExtDragProcess());
    // The file list is reached through the running process, so it is examined before the drop ends
    // that process.
    const auto* files = static_cast<DragDropFileNameData*>(DragDropManager::getProcessDescr().data);
    ASSERT_EQ(files->m_collFileNames.size(), 2u);
    EXPECT_EQ(files->m_collFileNames[0].getName(), "take.wav");
    EXPECT_EQ(files->m_collFileNames[0].getType(),
              QZ::GP::FileTypeManager::getStdType(QZ::GP::FileTypeManager::eWAV));
    EXPECT_EQ(files->m_collFileNames[1].getName(), "notes.txt");

    EXPECT_TRUE(inject(window, drag(NativeEvent::eDragOver)));
    EXPECT_TRUE(system->findWindow(window.getOSHandle())->dropHighlight);
    EXPECT_TRUE(inject(window, drag(NativeEvent::eDragDrop)));
    // The leave event follows the drop here. After both, the process is over, the highlight is
    // gone and the window still has its two files.
    inject(window, drag(NativeEvent::eDragLeave));
    EXPECT_FALSE(DragDropManager::s_bInProgress);
    EXPECT_FALSE(system->findWindow(window.getOSHandle())->dropHighlight);
    EXPECT_EQ(window.dropped.size(), 2u);
}

TEST_F(DesktopDrop, FoldersAloneStartNoProcessAndLeavingTheContentHidesTheHighlight)
{
    NativeEvent folders = drag(NativeEvent::eDragEnter);
    // One path is a folder and the other does not exist, so no file is left to drag, and entering
    // is refused.
    folders.paths = {(folder / "Loops").string(), (folder / "missing.wav").string()};
    EXPECT_FALSE(inject(window, folders));
    EXPECT_FALSE(DragDropManager::s_bInProgress);

    NativeEvent enter = drag(NativeEvent::eDragEnter);
    enter.paths = {(folder / "take.wav").string()};
    inject(window, enter);
    inject(window, drag(NativeEvent::eDragOver));
    // x = -10 is left of the content. The drag is refused there and the highlight goes, although
    // the pointer has not yet left the window for good.
    EXPECT_FALSE(inject(window, drag(NativeEvent::eDragOver, -10, 50)));
    EXPECT_FALSE(system->findWindow(window.getOSHandle())->dropHighlight);
    inject(window, drag(NativeEvent::eDragLeave));
    // Leaving without a drop hands no files to the window.
    EXPECT_TRUE(window.dropped.empty());
}

}  // namespace PlatformWindowOperations_test
