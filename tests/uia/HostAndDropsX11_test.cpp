// On a real X display: the editor inside a window of another connection (as
// a host's), files dropped from another program through XDND, the message
// box window, and a display that goes away under the layer.
#include "HostedEditorOnX11.h"

#include "gp/src/Common/Message_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "uia/src/Events/DragDropData_UIA.h"
#include "uia/src/Events/DragDropManager_UIA.h"
#include "uia/src/Services/DeviceContext_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "uia/src/X11/XdndReceiverX11_UIA.h"

#include <X11/keysym.h>

#include <filesystem>
#include <fstream>

namespace HostAndDropsX11_test {

using namespace uia_test;
using QZ::GP::Point;
using QZ::GP::Rect;

namespace {

using OnDisplay = X11Layer<>;

using HostOnX11 = HostedEditorOnX11<>;

} // namespace

// The tree is asked for over the driver's connection, so it shows what the server holds and not
// what the layer believes.
TEST_F(HostOnX11, TheEditorIsAChildOfTheHostsWindowAndTakesItsClicks)
{
    ::Window root = None;
    ::Window parent = None;
    ::Window* children = nullptr;
    unsigned int count = 0;
    ASSERT_TRUE(XQueryTree(driver, xid(editor), &root, &parent, &children, &count));
    // Xlib allocates the list of children, and leaves it null when there are none.
    if (children)
        XFree(children);
    // The editor's window sits directly in the host's, with no window in between.
    EXPECT_EQ(parent, host);
    EXPECT_EQ(attached.getSize(true), Point(500, 400));
    EXPECT_EQ(editor.getPosition(true), Point(200, 150));

    moveTo(xid(editor), 40, 30);
    click(1);
    // One click gives two button events, the press and the release; the first must carry the point
    // inside the editor, not a screen position.
    ASSERT_TRUE(waitUntil([this] { return editor.of(eEvtMouseButton).size() == 2; }));
    EXPECT_EQ(editor.of(eEvtMouseButton)[0].x, 40);
    EXPECT_EQ(editor.of(eEvtMouseButton)[0].y, 30);
}

TEST_F(HostOnX11, TheChildFollowsTheHostsSize)
{
    // The resize comes from another connection, so the layer learns of it only through the
    // server's events, hence the wait.
    XResizeWindow(driver, host, 640, 480);
    ASSERT_TRUE(waitUntil([this] { return !editor.of(eEvtWindowResized).empty(); }));
    XWindowAttributes attributes{};
    XGetWindowAttributes(driver, xid(editor), &attributes);
    EXPECT_EQ(Point(attributes.width, attributes.height), Point(640, 480));
}

TEST_F(HostOnX11, AHostWindowDestroyedUnderTheEditorEndsItsPartAndNothingElse)
{
    // The server destroys child windows along with their parent, so the editor loses its window
    // without any destroy() call. It must become null and report this exactly once.
    XDestroyWindow(driver, host);
    ASSERT_TRUE(waitUntil([this] { return editor.isNull(); }));
    EXPECT_EQ(editor.of(eEvtWindowDestroyed).size(), 1u);
    // Detaching has to work even though the host's window no longer exists.
    attached.detach();
    // The layer goes on: a new window still works.
    StandaloneWindow after;
    EXPECT_TRUE(after.create(WindowBase::CreateData()));
    // The window is local to this test, so the application must not keep it as its main window
    // after the return.
    app->setMainWindow(nullptr);
}

TEST_F(HostOnX11, DetachingLeavesTheHostWindowAlone)
{
    editor.destroy();
    attached.detach();
    XWindowAttributes attributes{};
    // Succeeds only while the host's window still exists; the checks after it show that it is
    // still mapped and has kept its size.
    ASSERT_TRUE(XGetWindowAttributes(driver, host, &attributes));
    EXPECT_EQ(attributes.map_state, IsViewable);
    EXPECT_EQ(Point(attributes.width, attributes.height), Point(500, 400));
}

// The editor made with its size paints its first frame at that size, even
// inside a host window that is still smaller; a size asked later is painted
// at once at the new size, before the host's window reports it.
TEST_F(OnDisplay, TheEditorPaintsAtItsOwnSizeFromItsFirstFrame)
{
    const ::Window host = XCreateSimpleWindow(driver, DefaultRootWindow(driver), 0, 0, 400, 300, 0, 0, 0x808080);
    XMapWindow(driver, host);
    // Waits until the server has handled the requests, so the window exists before the layer's own
    // connection refers to it.
    XSync(driver, False);
    AttachedWindow attached;
    ASSERT_TRUE(attached.attach(reinterpret_cast<void*>(uintptr_t(host))));
    Recording<RTASWindow> editor;
    std::vector<Point> painted;
    editor.onSeen = [&painted](uint32_t event, EventData* data) {
        if (event != eEvtPaint)
            return;
        // The size is taken from the surface being painted on, not from the window, because the
        // two could differ while a resize is under way. A paint without a surface is recorded as
        // an empty point and fails the comparison.
        const Picture* surface = static_cast<WindowBase::PaintEventData*>(data)->getDeviceContext()->getSurface();
        painted.push_back(surface != nullptr ? Point(surface->getWidth(), surface->getHeight()) : Point());
    };
    WindowBase::CreateData data;
    data.setParent(&attached);
    data.m_rect = Rect(0, 0, 700, 500);
    // The flags mark the rectangle's 700 by 500 as a given client size, which has to win over the
    // host's 400 by 300.
    data.m_uFlags |= WindowBase::CreateData::eSizeGiven | WindowBase::CreateData::eClientSize;
    ASSERT_TRUE(editor.create(data));
    ASSERT_TRUE(waitUntil([&painted] { return !painted.empty(); }));
    // Looks at the first paint and not the last, since a wrong first frame followed by a corrected
    // one must fail.
    EXPECT_EQ(painted.front(), Point(700, 500));

    // Emptied so that front() below is the first paint after the new size was asked for.
    painted.clear();
    editor.setSize(Point(820, 640), true);
    editor.invalidate();
    editor.update(); // nothing the server sent is read before this paint
    // There is no wait here on purpose: update() has to paint before it returns.
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(painted.front(), Point(820, 640));
    // The server's window follows later, so its size is polled over the driver's connection.
    ASSERT_TRUE(waitUntil([this, &editor] {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(driver, xid(editor), &attributes) && attributes.width == 820 &&
               attributes.height == 640;
    }));
    editor.destroy();
    attached.detach();
    XDestroyWindow(driver, host);
}

TEST(XdndUriList, LocalFileUrisBecomePaths)
{
    // Of the eight lines three survive, in their order. An empty host or "localhost" counts as
    // local, and %20 becomes a space. The comment, the other host, the http address, the escape
    // that is not hexadecimal and the one giving a zero byte are each skipped without ending the
    // parse. The list also mixes line ends: CR LF, a bare LF and none at the end.
    const std::string list = "# comment\r\n"
                             "file:///home/me/take%20one.wav\r\n"
                             "file://localhost/tmp/a.aif\r\n"
                             "file://otherhost/tmp/b.wav\r\n"
                             "http://example.com/c.wav\r\n"
                             "file:///tmp/bad%zz\r\n"
                             "file:///tmp/nul%00.wav\n"
                             "file:///tmp/last.mp3";
    EXPECT_EQ(DETAIL::XdndReceiverX11::parseUriList(list),
              (std::vector<std::string>{"/home/me/take one.wav", "/tmp/a.aif", "/tmp/last.mp3"}));
}

namespace {

namespace fs = std::filesystem;

// Another program dragging files: the XDND source side, on the driver.
struct XdndSource {
    // The window is never mapped; it serves as the drag's source id and as owner of the selection.
    // That ownership makes the server send the target's request for the data here.
    XdndSource(Display* d, std::string uris) : display(d), uriList(std::move(uris))
    {
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display, atom("XdndSelection"), window, CurrentTime);
        XSync(display, False);
    }
    ~XdndSource() { XDestroyWindow(display, window); }
    Atom atom(const char* name) { return XInternAtom(display, name, False); }
    // Fills in an XDND client message. The first long is the source window in each message sent
    // here; the other four depend on the type.
    void send(::Window target, const char* type, long l1, long l2, long l3, long l4)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = target;
        e.xclient.message_type = atom(type);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(window);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        // With an empty event mask the server delivers the message to the client that created the
        // target window, which is the layer.
        XSendEvent(display, target, False, NoEventMask, &e);
        XFlush(display);
    }
    // Answers the target's request for the data and notes its replies.
    void service()
    {
        // XPending does not block, so this takes what has arrived and returns; it has to be called
        // again and again while waiting.
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == SelectionRequest) {
                const XSelectionRequestEvent& r = e.xselectionrequest;
                // The data must be on the requestor's property before the notification goes out,
                // because the notification tells the requestor to read it.
                XChangeProperty(display, r.requestor, r.property, r.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(uriList.data()), int(uriList.size()));
                XEvent notify{};
                notify.xselection.type = SelectionNotify;
                notify.xselection.requestor = r.requestor;
                notify.xselection.selection = r.selection;
                notify.xselection.target = r.target;
                notify.xselection.property = r.property;
                notify.xselection.time = r.time;
                XSendEvent(display, r.requestor, False, NoEventMask, &notify);
                XFlush(display);
            } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus")) {
                // Bit 0 of the second long says whether the target would take a drop at this
                // point.
                statusAccepted = (e.xclient.data.l[1] & 1) != 0;
                ++statuses;
            } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
                // Bit 0 has the same role here: it tells whether the drop was carried out.
                finishedAccepted = (e.xclient.data.l[1] & 1) != 0;
                finished = true;
            }
        }
    }

    Display* display;
    std::string uriList;
    ::Window window = None;
    int statuses = 0;
    bool statusAccepted = false;
    bool finished = false;
    bool finishedAccepted = false;
};

} // namespace

TEST_F(OnDisplay, FilesDroppedFromAnotherProgramArriveTyped)
{
    const fs::path folder = fs::path(std::getenv("TMPDIR")) / "xdnd";
    fs::create_directories(folder / "Loops");
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the drag starts.
    std::ofstream(folder / "riff.wav") << "RIFF";
    // The types are shared by the whole process, so they are set up only if no earlier test has
    // done it.
    if (!QZ::GP::FileTypeManager::getStdType(QZ::GP::FileTypeManager::eWAV))
        QZ::GP::FileTypeManager::init();
    FileDropWindow target;
    WindowBase::CreateData data;
    ASSERT_TRUE(target.create(data));
    target.show(true);
    target.acceptDropFormat(DragDropManager::eFileNames);
    ASSERT_TRUE(waitUntil([&target] { return !target.of(eEvtPaint).empty(); }));
    // The window announces XDND version 5 in this property, which a source looks at before it
    // starts talking to a window.
    EXPECT_EQ(longsProperty(xid(target), "XdndAware"), std::vector<long>{5});

    XdndSource source(driver, "file://" + (folder / "riff.wav").string() + "\r\nfile://" +
                                  (folder / "Loops").string() + "\r\n");
    const ::Window w = xid(target);
    const Point origin = screenOf(w);
    // The top byte carries the protocol version: 5 << 24 is 0x05000000. Bit 0 stays clear, meaning
    // that the types offered fit into the three longs that follow, and only the first is used.
    source.send(w, "XdndEnter", 5L << 24, long(source.atom("text/uri-list")), 0, 0);
    // The pointer position is in root coordinates packed into one long, x in the upper 16 bits and
    // y in the lower. With the window at (100, 200) it would be 150 << 16 | 240.
    source.send(w, "XdndPosition", 0, long((origin.x + 50) << 16 | (origin.y + 40)), CurrentTime,
                long(source.atom("XdndActionCopy")));
    // Source and target run in the same thread, so the source has to answer between the target's
    // steps; without this the waits below would run out.
    const auto serve = [&source] { source.service(); };
    ASSERT_TRUE(waitUntil([&source] { return source.statusAccepted; }, 3000, serve));
    ASSERT_TRUE(DragDropManager::isInExtDragProcess());
    // Sent only after an accepting status, as the protocol asks. The target now requests the data,
    // service() supplies it, and XdndFinished ends the exchange.
    source.send(w, "XdndDrop", 0, CurrentTime, 0, 0);
    ASSERT_TRUE(waitUntil([&source] { return source.finished; }, 3000, serve));
    EXPECT_TRUE(source.finishedAccepted);
    EXPECT_FALSE(DragDropManager::s_bInProgress);
    ASSERT_EQ(target.dropped.size(), 1u); // the folder is left out
    EXPECT_EQ(target.dropped[0].getName(), "riff.wav");
    EXPECT_EQ(target.dropped[0].getType(), QZ::GP::FileTypeManager::getStdType(QZ::GP::FileTypeManager::eWAV));
    app->setMainWindow(nullptr);
    fs::remove_all(folder);
}

TEST_F(OnDisplay, TheMessageBoxIsAWindowOfTheBoxsGeometry)
{
    ::Window box = None;
    Point size;
    // The box runs modally: find its window, check it, then answer with Escape.
    loop.addTimer(50000000, 0, [&] {
        ::Window root = None;
        ::Window parent = None;
        ::Window* children = nullptr;
        unsigned int count = 0;
        XQueryTree(driver, DefaultRootWindow(driver), &root, &parent, &children, &count);
        // The box is looked for by its title among the root's direct children. If it is not found,
        // box stays None and size stays empty, and the checks after the box fail.
        for (unsigned int i = 0; i < count; ++i)
            if (stringProperty(children[i], "_NET_WM_NAME") == "Box Caption")
                box = children[i];
        if (children)
            XFree(children);
        XWindowAttributes attributes{};
        if (box && XGetWindowAttributes(driver, box, &attributes))
            size = Point(attributes.width, attributes.height);
        // Sent whether or not the box was found, since show() returns only once the box is
        // answered. Escape counts as No in a yes/no box.
        key(XK_Escape, true);
        key(XK_Escape, false);
    });
    // A copy is kept because the next line replaces the name for the whole process; it is put back
    // after the box closes.
    const std::string caption = QZ::GP::Message::getApplicationName();
    QZ::GP::Message::init("Box Caption");
    EXPECT_EQ(QZ::GP::Message::show("Bank saved.", QZ::GP::Message::eYesNo, QZ::GP::Message::eButtonNone),
              QZ::GP::Message::eButtonNo);
    QZ::GP::Message::init(caption.c_str());
    EXPECT_NE(box, ::Window(None));
    // One line of text in a yes/no box: the text is narrowed until its width
    // less 20 is 80 (100 pixels); the box is 70 + 100 + 20 wide, 62 + 50 high.
    EXPECT_EQ(size, Point(190, 112));
}

TEST(X11LostDisplay, TheLayerGoesOnHeadlessWhenTheDisplayGoesAway)
{
    XvfbServer own; // this test ends its own server
    if (!own.isRunning())
        GTEST_SKIP() << own.getFailure();
    MainLoopPosix loop;
    // The loop is local to this test, so it is taken back as the main loop at the end, after the
    // layer has shut down.
    MainLoopPosix::setMain(&loop);
    WindowSystem::request(WindowSystem::eX11, own.getDisplayName().c_str());
    ASSERT_TRUE(QZ::UIA::Lib::init(0x2040000, 69));
    {
        Recording<StandaloneWindow> window;
        ASSERT_TRUE(window.create(WindowBase::CreateData()));
        window.show(true);
        // The inner scope makes the window go before deInit(). Up to here it was a live window on
        // the display that now disappears.
        own.stop();
        // Whatever touches the broken connection next notices it.
        for (int i = 0; i < 50 && !WindowSystem::get()->isHeadless(); ++i) {
            window.invalidate();
            window.getSize(true);
            // The timer gives the blocking runOnce() something to wake up for, since a dead
            // display may send nothing more. Each of the at most 50 rounds therefore ends by
            // itself.
            const MainLoopPosix::Id tick = loop.addTimer(10000000, 0, [] {});
            loop.runOnce(true);
            loop.removeTimer(tick);
        }
        EXPECT_TRUE(WindowSystem::get()->isHeadless());
        // The old window does not move over to the headless system: it ends with one destroyed
        // event, and the same object can then be created again.
        EXPECT_TRUE(window.isNull());
        EXPECT_EQ(window.of(eEvtWindowDestroyed).size(), 1u);
        // New windows are headless ones.
        EXPECT_TRUE(window.create(WindowBase::CreateData()));
    }
    QZ::UIA::Lib::deInit();
    WindowSystem::request(WindowSystem::eAutomatic);
    MainLoopPosix::setMain(nullptr);
}

}  // namespace HostAndDropsX11_test
