/*
 * Runs drag processes through windows with a fake platform part and checks who is told what, in
 * which order, and which cursor is shown. Mouse moves and releases are sent into a window's fake
 * part; the window answers drag-over requests from its list of zones, and all participants write
 * to one shared log as name and event number. The manager's state is static, so the fixture resets
 * the default cursors before each test and ends any process left over after it.
 */
#include "UiaTestSupport.h"

#include "uia/src/Events/DragDropData_UIA.h"
#include "uia/src/Events/DragDropManager_UIA.h"
#include "uia/src/Services/CursorManager_UIA.h"
#include "uia/src/Services/Window_UIA.h"

namespace DragDropManager_test {

using namespace uia_test;

namespace {

using Log = std::vector<std::string>;

// A participant that logs its drag events under its name.
struct Participant : EventTarget {
    Participant(Log& l, std::string n) : log(l), name(std::move(n)) {}
    bool onEvent(uint32_t event, EventData* data) override
    {
        // The numbers the tests compare with are 1301 for the drop, 1302 for the request for data,
        // 1303 for leaving a target and 1304 for the end of the process.
        log.push_back(name + ":" + std::to_string(event));
        if (event == eEvtDragGetData && provide) {
            auto* get = static_cast<DragDropGetDataEventData*>(data);
            get->data = provide;
            get->carry = true;
        }
        if (event == eEvtDrop) {
            // Only the pointer is kept, for comparison. The cursor is read at this moment because
            // the end of the process resets it, so it could not be seen afterwards.
            dropped = static_cast<DragDropReceiveEventData*>(data)->data;
            if (shownIn)
                cursorAtDrop = shownIn->cursor;
        }
        return true;
    }
    Log& log;
    std::string name;
    // Handed over as the drag's data when asked for; left null, the request is logged and goes
    // unanswered. The participant does not delete it.
    DragDropData* provide = nullptr;
    DragDropData* dropped = nullptr;
    FakeWindowImpl* shownIn = nullptr; // whose cursor the drop looks at
    void* cursorAtDrop = nullptr;
};

// A window whose controls lie side by side: x in [from, to) is over a
// control that accepts (with its own cursor or the default) or refuses.
struct DropWindow : Window {
    // The range is half open, so with neighbours 0 to 100 and 100 to 200 the position 100 belongs
    // to the second only.
    struct Zone {
        int32_t from, to;
        Participant* control; // null: refuses
        void* cursor;
    };
    DropWindow(Log& l, std::string n) : log(l), name(std::move(n)) { impl = new FakeWindowImpl(*this); }
    bool onEvent(uint32_t event, EventData* data) override
    {
        if (event != eEvtDragOver) {
            // Drag events only: moves that no control accepts reach the
            // window as ordinary mouse events.
            if (event >= 1300 && event <= 1399)
                log.push_back(name + ":" + std::to_string(event));
            return true;
        }
        auto* request = static_cast<DragDropRequestEventData*>(data);
        // The first zone that holds x and has a control wins. A zone with a null control is passed
        // over like a gap, and the request ends as refused.
        for (const Zone& z : zones) {
            if (request->x >= z.from && request->x < z.to && z.control) {
                request->target = z.control;
                request->cursor = z.cursor;
                return true;
            }
        }
        return false;
    }
    Log& log;
    std::string name;
    std::vector<Zone> zones;
    FakeWindowImpl* impl;
};

// Shows when the manager frees its data: the caller's flag is true from construction to
// destruction. The flag is held by reference and must outlive the object.
struct TrackedData : DragDropData {
    explicit TrackedData(bool& alive) : m_alive(alive) { m_alive = true; }
    ~TrackedData() override { m_alive = false; }
    bool& m_alive;
};

// Turns a number into a distinct non-null handle, 7 into address 1007. The tests only compare
// these.
void* cursorNo(int n)
{
    return reinterpret_cast<void*>(uintptr_t(1000 + n));
}

struct DragDrop : ::testing::Test {
    DragDrop()
    {
        CursorManager::init();
        // A null pair brings back the standard cursors, which undoes what an earlier test may have
        // set.
        DragDropManager::setDefaultCursors(nullptr, nullptr);
        window.zones = {{0, 100, &accepting, nullptr}, {100, 200, &other, cursorNo(7)}, {200, 300, nullptr, nullptr}};
    }
    // Runs before the members are destroyed, so the process ends while the windows and
    // participants it points to still exist.
    ~DragDrop() override { DragDropManager::endDragProcess(); }

    void move(DropWindow& w, int32_t x)
    {
        MouseMoveEventData m;
        m.x = x;
        w.impl->sendEvent(eEvtMouseMove, &m, false);
    }
    // Moves to x first, so that the target at the time of the release is the control under that
    // position.
    void release(DropWindow& w, int32_t x)
    {
        move(w, x);
        MouseButtonEventData b;
        b.x = x;
        b.button = 1;
        b.action = 2;
        w.impl->sendEvent(eEvtMouseButton, &b, false);
    }
    // Kind 1 is the ordinary drag inside the application; the tests use 2 for a drag where the
    // source captures the mouse and 0 for one from the desktop.
    DragDropManager::DragProcessDescr inAppDrag(uint32_t kind = 1)
    {
        DragDropManager::DragProcessDescr d;
        d.kind = kind;
        d.format = 0x8001;
        d.sourceWindow = &source;
        return d;
    }

    // Comes first because the participants and windows below bind a reference to it as they are
    // constructed.
    Log log;
    Participant accepting{log, "a"};
    Participant other{log, "b"};
    Participant provider{log, "p"};
    DropWindow window{log, "w"};
    DropWindow source{log, "s"};
};

} // namespace

TEST(DragDropFormats, NamedFormatsAreNewBitsAboveTheFileNames)
{
    // Registrations are process-wide, so the test starts and ends with none.
    DragDropManager::unregisterAllFormats();
    EXPECT_FALSE(DragDropManager::hasFormats());
    DragDropManager::registerStandardFormat(DragDropManager::eFileNames);
    // Each name takes the next free low bit, 1, 2, 4, 8, and the result carries the file names bit
    // 0x8000 as well: 0x8000 | 1 is 0x8001.
    EXPECT_EQ(DragDropManager::registerFormat("ListControlBase::cells"), 0x8001u);
    EXPECT_EQ(DragDropManager::registerFormat("components"), 0x8002u);
    EXPECT_EQ(DragDropManager::registerFormat("presets"), 0x8004u);
    EXPECT_EQ(DragDropManager::registerFormat("more"), 0x8008u);
    EXPECT_EQ(DragDropManager::getStandardFormat(DragDropManager::eFileNames), 0x8000u);
    EXPECT_TRUE(DragDropManager::hasFormats());
    DragDropManager::unregisterAllFormats();
    EXPECT_FALSE(DragDropManager::hasFormats());
}

TEST_F(DragDrop, DefaultCursorsArePointingHandAndNotAllowed)
{
    DragDropManager::startDragProcess(inAppDrag());
    // The source shows the accepting cursor from the start, before any move.
    EXPECT_EQ(source.impl->cursor, CursorManager::s_hStdCursors[2]);
    move(window, 250);
    EXPECT_EQ(window.impl->cursor, CursorManager::s_hStdCursors[4]);
    move(window, 50);
    EXPECT_EQ(window.impl->cursor, CursorManager::s_hStdCursors[2]);
    move(window, 150);
    EXPECT_EQ(window.impl->cursor, cursorNo(7)); // the control's own
    // Process defaults replace the standard pair.
    DragDropManager::setDefaultCursors(cursorNo(1), cursorNo(2));
    DragDropManager::startDragProcess(inAppDrag());
    move(window, 250);
    EXPECT_EQ(window.impl->cursor, cursorNo(2));
    move(window, 50);
    EXPECT_EQ(window.impl->cursor, cursorNo(1));
}

TEST_F(DragDrop, LeavingAnAcceptingControlForARefusingOneEndsWithoutADrop)
{
    DragDropManager::startDragProcess(inAppDrag());
    move(window, 50);
    move(window, 250);
    EXPECT_EQ(log, Log{"a:1303"});
    EXPECT_EQ(window.impl->cursor, CursorManager::s_hStdCursors[4]);
    log.clear();
    release(window, 250);
    // The leaving was told by the earlier move, so the release adds no second 1303. The window
    // under the pointer hears the end before the source.
    EXPECT_EQ(log, (Log{"w:1304", "s:1304"})); // no 1301 anywhere
    EXPECT_FALSE(DragDropManager::s_bInProgress);
    EXPECT_EQ(source.impl->cursor, nullptr); // reset at the end
}

TEST_F(DragDrop, MovingBetweenAcceptingControlsTellsTheFirstAndShowsTheSecondsCursor)
{
    DragDropManager::startDragProcess(inAppDrag());
    move(window, 50);
    move(window, 60); // same target: nothing to tell
    move(window, 150);
    EXPECT_EQ(log, Log{"a:1303"});
    EXPECT_EQ(window.impl->cursor, cursorNo(7));
    // The record already names the new target, although only the control that was left has been
    // sent an event.
    EXPECT_EQ(DragDropManager::getEventRecord().target, &other);
}

TEST_F(DragDrop, ProviderGivesTheDataBeforeTheDropAndHearsTheEndOnce)
{
    bool alive = false;
    auto* data = new TrackedData(alive);
    provider.provide = data;
    auto d = inAppDrag();
    d.dataProvider = &provider;
    accepting.shownIn = window.impl;
    DragDropManager::startDragProcess(d);
    release(window, 50);
    // The data is fetched first so that the drop can carry it. Then the end goes to the window
    // dropped on, the source and the provider, in that order.
    EXPECT_EQ(log, (Log{"p:1302", "a:1301", "w:1304", "s:1304", "p:1304"}));
    EXPECT_EQ(accepting.dropped, data);
    EXPECT_EQ(accepting.cursorAtDrop, CursorManager::s_hStdCursors[11]); // the watch while the drop runs
    EXPECT_EQ(window.impl->cursor, nullptr); // reset at the end
    // The descriptor did not claim ownership, so the manager leaves the data alone and the test
    // deletes it.
    delete data;

    // A provider that is the source window hears the end once, as that window.
    log.clear();
    d.dataProvider = &source;
    DragDropManager::startDragProcess(d);
    release(window, 50);
    EXPECT_EQ(log, (Log{"s:1302", "a:1301", "w:1304", "s:1304"}));
}

TEST_F(DragDrop, SourceCapturingKindIgnoresOtherWindowsAndReleasesTheCapture)
{
    // With the capture, the source window receives the moves, so it needs zones of its own to find
    // a target.
    source.zones = window.zones;
    DragDropManager::startDragProcess(inAppDrag(2));
    EXPECT_TRUE(source.impl->captured);
    MouseMoveEventData m;
    m.x = 50;
    EXPECT_FALSE(window.impl->sendEvent(eEvtMouseMove, &m, false) && !window.impl->log.empty());
    EXPECT_EQ(DragDropManager::getEventRecord().target, nullptr); // the other window did not drive it
    release(source, 50);
    EXPECT_FALSE(source.impl->captured);
    // The source is both the window dropped on and the origin of the drag, and still hears the end
    // only once.
    EXPECT_EQ(log, (Log{"a:1301", "s:1304"}));
}

TEST_F(DragDrop, ExternalCancelStopsCursorChangesAndTheEnd)
{
    DragDropManager::startDragProcess(inAppDrag());
    move(window, 50);
    DragDropManager::cancelExtDragProcess();
    // Emptied after the cancel so that the checks below see only what reached the platform parts
    // from here on.
    source.impl->log.clear();
    window.impl->log.clear();
    move(window, 250);
    release(window, 250);
    EXPECT_TRUE(window.impl->log.empty());
    EXPECT_TRUE(source.impl->log.empty());
    EXPECT_EQ(log, Log{"a:1303"}); // leaving is still told; no 1304
    // The next start clears the cancel.
    DragDropManager::startDragProcess(inAppDrag());
    EXPECT_EQ(source.impl->cursor, CursorManager::s_hStdCursors[2]);
}

TEST_F(DragDrop, DesktopDragIsDrivenByThePlatformAndFreesItsFileNames)
{
    bool alive = false;
    DragDropManager::DragProcessDescr d;
    d.kind = 0;
    d.data = new TrackedData(alive);
    // Passes the data to the manager, which must delete it when the process ends.
    d.ownsData = true;
    DragDropManager::startDragProcess(d);
    EXPECT_TRUE(DragDropManager::isInExtDragProcess());
    MouseMoveEventData m;
    m.x = 50;
    // A mouse event does not move a desktop drag on; the onDrag, onDrop and onFinish calls below
    // take that part.
    EXPECT_FALSE(DragDropManager::handleDragEvent(&window, eEvtMouseMove, &m)); // the platform drives it
    EXPECT_TRUE(DragDropManager::onDrag(&window, QZ::GP::Point(50, 5)));
    EXPECT_TRUE(DragDropManager::onDrop(&window));
    EXPECT_TRUE(DragDropManager::onFinish(&window));
    DragDropManager::endDragProcess();
    // No source window and no provider were given, so the window is the only one to hear the end.
    EXPECT_EQ(log, (Log{"a:1301", "w:1304"}));
    EXPECT_FALSE(alive);
    EXPECT_EQ(DragDropManager::getProcessDescr().data, nullptr);
}

TEST_F(DragDrop, WindowsWithoutAPlatformPartAreSkipped)
{
    DropWindow gone(log, "g");
    gone.zones = window.zones;
    gone.impl->destroy();
    // Clears whatever the destruction itself may have logged.
    log.clear();
    DragDropManager::startDragProcess(inAppDrag());
    EXPECT_FALSE(DragDropManager::onDrag(&gone, QZ::GP::Point(50, 0)));
    EXPECT_FALSE(DragDropManager::onDrop(&gone));
    EXPECT_FALSE(DragDropManager::onFinish(&gone));
    EXPECT_TRUE(log.empty());
    DragDropManager::onDragOutside();
    // Outside all windows nothing can accept, so the source shows the refusing cursor.
    EXPECT_EQ(source.impl->cursor, CursorManager::s_hStdCursors[4]);
}

TEST_F(DragDrop, StartingWhileAProcessRunsEndsItFirst)
{
    bool alive = false;
    auto first = inAppDrag();
    first.dataProvider = &provider;
    first.data = new TrackedData(alive);
    first.ownsData = true;
    DragDropManager::startDragProcess(first);
    move(window, 50);
    log.clear();
    DragDropManager::startDragProcess(inAppDrag());
    // The first process ends without a drop, and the accepting control is not told that it was
    // left. All three interested parties hear the end, and the owned data is freed.
    EXPECT_EQ(log, (Log{"w:1304", "s:1304", "p:1304"}));
    EXPECT_FALSE(alive);
    EXPECT_TRUE(DragDropManager::isInAppDragProcess());
}

}  // namespace DragDropManager_test
