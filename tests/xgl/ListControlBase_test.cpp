// The cell-grid list engine: geometry and hit tests, sizing, the sort list,
// the selection rules by mouse and keys, header clicks, editing requests,
// drag and drop with its drop marker and auto-scroll, on a list of test
// rows that fills each cell with a colour.
#include "ControlTestKit.h"

#include "uia/HeadlessLayer.h"
#include "uia/src/Events/DragDropManager_UIA.h"
#include "xgl/src/Detail/ListControlBase_XGL.h"

#include <tuple>

namespace ListControlBase_test {

using namespace xgl_test;
using QZ::XGL::DETAIL::ListControlBase;
namespace UIA = QZ::UIA;

namespace {

// Cell colour has to differ from kSurfaceColor, since the drawing tests tell cells from spacing by
// it.
constexpr uint32_t kCellColor = 0xFF3060A0;
constexpr uint32_t kShift = UIA::eModShift;
constexpr uint32_t kCommand = UIA::eModCommand;

// rows x cols cells; selection kept in a vector; cells painted kCellColor.
struct TestList : ListControlBase {
    TestList(int rows, int cols) : selected(size_t(rows), false), cols(cols) {}
    // The row count is the size of the selection vector, so a test changes it by resizing
    // `selected` and must then call onNumRowsChanged() itself.
    int getNumRows() const override { return int(selected.size()); }
    int getNumCols() const override { return cols; }
    // at() throws for a row outside the grid, so a selection call with a bad index fails the test
    // instead of touching foreign memory.
    void setRowSelected(int row, bool on) override { selected.at(size_t(row)) = on; }
    bool getRowSelected(int row) const override { return selected.at(size_t(row)); }
    bool hasHeader() const override { return header; }
    bool isColumnSortable(int) const override { return sortable; }
    bool isMultipleSelectionAllowed() const override { return multiple; }
    // Requests are only recorded; the rows are never reordered, so sort tests look at the sort
    // list and the events.
    void onSortRequest(const tSortList& list) override { sortRequests.push_back(list); }
    void drawListCell(Picture& picture, int, int, const Rect& r) override
    {
        picture.fillArea(r.x1, r.y1, r.getWidth(), r.getHeight(), kCellColor);
    }
    std::vector<int> selectedRows() const
    {
        std::vector<int> out;
        for (size_t i = 0; i < selected.size(); ++i)
            if (selected[i])
                out.push_back(int(i));
        return out;
    }

    std::vector<bool> selected;
    int cols;
    // The list asks for these flags through the overrides above, so a test can change them on a
    // live list without telling it.
    bool header = true;
    bool sortable = false;
    bool multiple = true;
    std::vector<tSortList> sortRequests;
};

// Every list event as (event, row, column).
struct ListEvents : ControlListener {
    using Entry = std::tuple<uint32_t, int, int>;
    bool onControlEvent(uint32_t, uint32_t event, ControlEventData* data) override
    {
        const auto* e = static_cast<ListControlBase::ListControlEventData*>(data);
        // -9 marks an event that came without data. It is kept apart from -1, which the list
        // itself sends when an event has no row or no column. The cast relies on event data being
        // of the list's own type.
        log.emplace_back(event, e ? e->getRow() : -9, e ? e->getCol() : -9);
        // The return value tells the list whether the event was handled. It is true just for the
        // events in `answers`, which is how a test takes over a drag start or accepts a drop
        // target.
        return answers.count(event) > 0;
    }
    // Picks one kind of event out of the log and keeps the order in which they were sent.
    std::vector<Entry> only(uint32_t event) const
    {
        std::vector<Entry> out;
        for (const Entry& e : log)
            if (std::get<0>(e) == event)
                out.push_back(e);
        return out;
    }
    std::vector<Entry> log;
    std::set<uint32_t> answers;
};

// On the test surfaces rows and the header are 8 high, columns 50 wide,
// both 5 apart: ten rows fit without scroll bars.
constexpr int kRowHeight = 8;
constexpr int kColWidth = 50;
// The header and its spacing take 8 + 5 = 13 pixels and each row another 13, so row 2 starts at
// 39. Row 9 starts at 130 and ends at 138, within the 150 of the form.
constexpr int rowTop(int r) { return 13 + 13 * r; }

// A new list of rows x cols over the whole 200 x 150 form, as control 1.
TestList* makeList(Form& form, ListEvents& events, int rows, int cols)
{
    // detachControl() hands the old list back to the caller, so it is deleted here. Pointers to
    // that list dangle afterwards, and a caller has to store the returned one in its place.
    delete form.detachControl(1);
    auto* list = new TestList(rows, cols);
    list->setStandardRowHeight(kRowHeight);
    list->setStandardColumnWidth(kColWidth);
    list->setPosition(Rect(0, 0, 200, 150));
    list->setID(1);
    form.addControl(list);
    // The listener is attached last, so events sent while the list is set up do not reach the log.
    list->addEventListener(&events);
    return list;
}

// A list of 10 rows and 3 columns over the whole 200 x 150 surface.
struct ListOnForm : FormSurface {
    ListOnForm() { remake(10, 3); }
    // A new list of rows x cols in place of the current one.
    void remake(int rows, int cols)
    {
        list = makeList(form, events, rows, cols);
        // A list that is not selected turns keys down, so the key tests need this. The log is
        // cleared afterwards to start each test empty.
        list->setSelected(true);
        events.log.clear();
    }
    bool clickRow(int row, uint32_t modifiers = 0, uint32_t action = kPress)
    {
        // x 10 lies in column 0 and the point is 2 pixels into the row, in its upper half. The
        // default action is the press alone; a full click needs a second call with kRelease.
        return click(*list, 10, rowTop(row) + 2, action, 1, modifiers);
    }
    bool key(uint32_t code, uint32_t modifiers = 0)
    {
        UIA::KeyDownEventData e;
        // Modifiers travel in the same word as the key code. The event goes straight to the list,
        // past the form.
        e.key = code | modifiers;
        return list->sendEvent(UIA::eEvtKeyDown, &e);
    }
    TestList* list = nullptr;
    ListEvents events;
};

} // namespace

// The spacing after the last row is taken off only if there is a row: an empty list with a header
// keeps 20 + 5 + 3 = 28, while three rows without a header give 75 - 5 + 3 = 73.
TEST(ListControlBase, TotalHeightCountsHeaderSpacingAndThreeExtraPixels)
{
    struct Case {
        int rows;
        bool header;
        int height;
    };
    // Rows of 20 with spacing 5, header 20: 3 x 25 + 20 + 5 - 5 + 3.
    for (const Case& c : {Case{3, true, 98}, Case{0, true, 28}, Case{0, false, 3}, Case{3, false, 73}}) {
        TestList list(c.rows, 2);
        list.header = c.header;
        EXPECT_EQ(list.getTotalHeight(), c.height) << c.rows << " rows, header " << c.header;
    }
}

TEST(ListControlBase, ColumnLookupAroundAnExceptionalColumn)
{
    TestList list(1, 4);
    // Only column 1 departs from the standard width of 100. The pixel right after its spacing, 105
    // + 55 = 160, still counts as column 1, so the lookup enters column 2 at 161.
    list.setColumnWidth(1, 50);
    struct Case {
        int x, col;
    };
    // Column 0 spans 0..104 with its spacing, column 1 (50 wide) 105..160.
    // Column 2 follows at 160: the next regular boundary, 265, starts column 3.
    for (const Case& c : {Case{0, 0}, Case{104, 0}, Case{105, 1}, Case{160, 1}, Case{161, 2}, Case{264, 2},
                          Case{265, 3}})
        EXPECT_EQ(list.getColAt(c.x), c.col) << "x " << c.x;
    EXPECT_EQ(TestList(1, 0).getColAt(10), -1);

    // The map holds only the lines whose size differs from the standard. Row 2 starts at 2 x 25 =
    // 50. Behind it the regular step of 25 resumes from 95, so row 3 runs to 120 and 121 is in row
    // 4.
    ListControlBase::tSizeMap rows{{2, 40}};
    struct Line {
        int pos, line;
    };
    // Rows of 20 with spacing 5; row 2 is 40 high and ends at 50 + 45.
    for (const Line& l : {Line{49, 1}, Line{50, 2}, Line{95, 2}, Line{96, 3}, Line{121, 4}})
        EXPECT_EQ(ListControlBase::getExceptionalLineNum(rows, l.pos, 20, 5), l.line) << "pos " << l.pos;
}

TEST(ListControlBase, ColumnWidthsAreBoundedAndReported)
{
    TestList list(1, 3);
    ListEvents events;
    list.addEventListener(&events);
    struct Case {
        int col, width, min, stored;
    };
    // Below 10 becomes 10; a minimum raises it; the standard width drops the entry.
    for (const Case& c : {Case{0, 4, 0, 10}, Case{1, 30, 40, 40}, Case{2, 100, 0, 100}}) {
        // A min of 0 in the table means that no minimum is set for the column.
        if (c.min)
            list.setMinColumnWidth(c.col, c.min);
        list.setColumnWidth(c.col, c.width);
        EXPECT_EQ(list.getColumnWidth(c.col), c.stored) << "column " << c.col;
    }
    EXPECT_EQ(list.getTotalWidth(), 10 + 40 + 100 + 2 * 5);
    // Each setColumnWidth() reports once, even for column 2, which is given the width it already
    // had. Setting a minimum sends nothing of its own.
    const std::vector<ListEvents::Entry> sent{{100112, -1, 0}, {100112, -1, 1}, {100112, -1, 2}};
    EXPECT_EQ(events.only(100112), sent);
}

TEST(ListControlBase, StandardSizesBelowOneBecomeOne)
{
    TestList list(5, 5);
    // 0 and -3 are both raised to 1. With lines one pixel in size the count limits equal
    // kMaxTotalSize itself; the spacing does not lower them.
    list.setStandardColumnWidth(0);
    list.setStandardRowHeight(-3);
    EXPECT_EQ(list.getStandardColumnWidth(), 1);
    EXPECT_EQ(list.getStandardRowHeight(), 1);
    EXPECT_EQ(list.getMaxNumCols(), ListControlBase::kMaxTotalSize);
    EXPECT_EQ(list.getMaxNumRows(), ListControlBase::kMaxTotalSize);
}

TEST(ListControlBase, ShrinkingCountsDropsTheirExceptions)
{
    TestList list(10, 2);
    list.setRowHeight(3, 30);
    list.setRowHeight(8, 40);
    list.selected.resize(5);
    // The list cannot see the vector shrink, so it has to be told. The entry for row 8 is then
    // dropped and the row reports the standard 20 again, while row 3 is still within the five rows
    // and keeps its 30.
    list.onNumRowsChanged();
    EXPECT_EQ(list.getRowHeight(3), 30);
    EXPECT_EQ(list.getRowHeight(8), 20);
}

TEST_F(ListOnForm, CellUnderPoint)
{
    remake(3, 3);
    struct Case {
        Point p;
        int row, col;
    };
    // The row is not limited to the row count: with three rows, y 60 still gives row 4, so a
    // caller has to check it. The header differs from a point outside in that its column is valid.
    for (const Case& c : {Case{{10, 3}, -1, 0},           // header strip
                          Case{{60, rowTop(0)}, 0, 1},     // row 0, column 1
                          Case{{10, rowTop(2) + 7}, 2, 0}, // the last pixel of row 2
                          Case{{10, 60}, 4, 0},            // below the last row: (60 - 8) / 13
                          Case{{-1, 30}, -1, -1},          // outside the work area
                          Case{{10, 150}, -1, -1}}) {
        const auto [row, col] = list->getCellUnderPoint(c.p);
        EXPECT_EQ(row, c.row) << c.p.x << "," << c.p.y;
        EXPECT_EQ(col, c.col) << c.p.x << "," << c.p.y;
    }
}

TEST(ListControlBase, SortListPutsTheLatestColumnFirstAndIsCutToTheColumnCount)
{
    using Sort = ListControlBase::tSortList;
    TestList list(1, 6);
    list.sortColumn(2, ListControlBase::eSortAscending);
    list.sortColumn(5, ListControlBase::eSortDescending);
    EXPECT_EQ(list.getSortList(), (Sort{{5, ListControlBase::eSortDescending}, {2, ListControlBase::eSortAscending}}));
    // Sorting by eSortNone takes the column out of the list, yet still sends a request, which
    // makes three in all.
    list.sortColumn(2, ListControlBase::eSortNone);
    EXPECT_EQ(list.getSortList(), (Sort{{5, ListControlBase::eSortDescending}}));
    EXPECT_EQ(list.getCurrentSortDirection(2), ListControlBase::eSortNone);
    EXPECT_EQ(list.sortRequests.size(), 3u);

    TestList one(1, 1);
    one.sortColumn(0, ListControlBase::eSortAscending);
    // The list has one column, so one entry survives, and it is the latest. Column 3 is taken
    // although it does not exist: sortColumn() does not check the index, nor does it ask
    // isColumnSortable().
    one.sortColumn(3, ListControlBase::eSortDescending);
    EXPECT_EQ(one.getSortList(), (Sort{{3, ListControlBase::eSortDescending}}));
}

TEST_F(ListOnForm, ShiftAndCommandClicksExtendTheSelection)
{
    // A plain click sets row 2 as the anchor from which the Shift click extends. Its events are
    // then cleared from the log.
    clickRow(2);
    clickRow(2, 0, kRelease);
    events.log.clear();
    clickRow(5, kShift);
    EXPECT_EQ(list->selectedRows(), (std::vector<int>{2, 3, 4, 5}));
    // Only newly selected rows are reported; row 2 was selected already.
    const std::vector<ListEvents::Entry> selected{{100107, 3, 0}, {100107, 4, 0}, {100107, 5, 0}};
    EXPECT_EQ(events.only(100107), selected);
    clickRow(5, kShift, kRelease);
    // With both modifiers the rows selected so far stay and the range grows to row 7.
    clickRow(7, kShift | kCommand);
    EXPECT_EQ(list->selectedRows(), (std::vector<int>{2, 3, 4, 5, 6, 7}));
}

TEST_F(ListOnForm, SingleSelectionTreatsModifiersAsPlainClicks)
{
    list->multiple = false;
    clickRow(1);
    clickRow(1, 0, kRelease);
    clickRow(4, kCommand);
    EXPECT_EQ(list->selectedRows(), (std::vector<int>{4}));
    clickRow(4, kCommand, kRelease);
    clickRow(6, kShift);
    EXPECT_EQ(list->selectedRows(), (std::vector<int>{6}));
    // Two rows lost their selection on the way, 1 and then 4.
    EXPECT_EQ(events.only(100108).size(), 2u);
}

TEST_F(ListOnForm, PressOnASelectedDraggableRowWaitsForTheRelease)
{
    // Writing to the vector directly selects the rows without any events or a change of anchor.
    list->selected[3] = true;
    list->selected[5] = true;
    EXPECT_TRUE(clickRow(3));
    // The press may be the start of a drag of both rows, so the selection must survive it.
    // Reducing it to row 3 at once would lose row 5 from the drag.
    EXPECT_EQ(list->selectedRows(), (std::vector<int>{3, 5}));
    EXPECT_TRUE(events.only(100109).empty());
    const std::vector<ListEvents::Entry> pressed{{100101, 3, 0}};
    EXPECT_EQ(events.only(100101), pressed);

    // The release came without a drag, so the press now counts as a click: row 3 alone stays
    // selected and its cell goes into edit mode.
    clickRow(3, 0, kRelease);
    EXPECT_EQ(list->selectedRows(), (std::vector<int>{3}));
    const std::vector<ListEvents::Entry> editing{{100109, 3, 0}};
    EXPECT_EQ(events.only(100109), editing);
    EXPECT_TRUE(list->isInEditMode());

    // A double click on another row starts editing it at once.
    clickRow(6, 0, kDoubleClick);
    EXPECT_EQ(list->getEditCell(), std::make_pair(6, 0));
}

TEST_F(ListOnForm, HeaderReleaseTogglesTheSortDirection)
{
    using Sort = ListControlBase::tSortList;
    list->sortable = true;
    struct Step {
        int x;
        Sort after;
    };
    // The steps build on each other. A column new to the list starts ascending, and another
    // release on it flips the direction. x 70 is in column 1, which starts at 55; it goes to the
    // front and column 0 keeps its last direction behind it.
    const Step steps[] = {
        {10, {{0, ListControlBase::eSortAscending}}},
        {10, {{0, ListControlBase::eSortDescending}}},
        {10, {{0, ListControlBase::eSortAscending}}},
        {70, {{1, ListControlBase::eSortAscending}, {0, ListControlBase::eSortAscending}}},
    };
    for (const Step& s : steps) {
        click(*list, s.x, 3, kPress);
        EXPECT_TRUE(click(*list, s.x, 3, kRelease));
        EXPECT_EQ(list->getSortList(), s.after);
    }
    const std::vector<ListEvents::Entry> sorted{{100113, 0, 0}, {100113, 0, 0}, {100113, 0, 0}, {100113, 0, 1}};
    EXPECT_EQ(events.only(100113), sorted);
}

TEST_F(ListOnForm, KeysMoveTheCurrentCell)
{
    clickRow(4);
    clickRow(4, 0, kRelease);
    struct Case {
        uint32_t key, modifiers;
        std::vector<int> selected;
        std::pair<int, int> current;
    };
    // Each case starts from the cell and selection the one before it left, so the order matters.
    // Home, End and the page key change the row and keep column 1. Shift or Command with an arrow
    // keeps the rows selected so far, while Return and Enter reduce the selection to the current
    // row.
    const Case cases[] = {
        {ListControlBase::eKeyRight, 0, {4}, {4, 1}},
        {ListControlBase::eKeyHome, 0, {0}, {0, 1}},
        {ListControlBase::eKeyDown, 0, {1}, {1, 1}},
        {ListControlBase::eKeyDown, kShift, {1, 2}, {2, 1}}, // from the anchor, row 1
        {ListControlBase::eKeyReturn, kShift, {2}, {2, 1}},
        {ListControlBase::eKeyEnd, 0, {9}, {9, 1}},
        {ListControlBase::eKeyDown, 0, {9}, {9, 1}}, // off the grid: nothing new
        {ListControlBase::eKeyUp, kCommand, {8, 9}, {8, 1}},
        {ListControlBase::eKeyEnter, kCommand, {8}, {8, 1}},
        {ListControlBase::eKeyF2, kShift | kCommand, {8}, {8, 1}},
        // A page is the work area less the header, 142 pixels: more than row 8's bottom.
        {ListControlBase::eKeyPageUp, 0, {0}, {0, 1}},
    };
    for (const Case& c : cases) {
        // A key the list knows counts as handled even if nothing moves, as with Down on the last
        // row.
        EXPECT_TRUE(key(c.key, c.modifiers)) << c.key;
        EXPECT_EQ(list->selectedRows(), c.selected) << "key " << c.key;
        EXPECT_EQ(list->getCurrentCell(), c.current) << "key " << c.key;
    }
    EXPECT_FALSE(key('A'));
    list->setSelected(false);
    EXPECT_FALSE(key(ListControlBase::eKeyHome));
}

TEST_F(ListOnForm, WheelDoesNotScrollWhileEditing)
{
    // Ten rows fit without scrolling, so the wheel needs a longer list to have any effect.
    remake(30, 3);
    UIA::MouseWheelEventData wheel;
    wheel.x = 50;
    wheel.y = 60;
    wheel.delta = -1;
    list->sendEvent(UIA::eEvtMouseWheel, &wheel);
    const int scrolled = list->getOrigin().y;
    // Proves that this wheel event does scroll when no cell is edited; without it the final check
    // for 0 would show nothing.
    ASSERT_LT(scrolled, 0);
    list->setOrigin({0, 0}, false);
    ASSERT_TRUE(list->startEditMode(2, 0));
    // While a cell is edited the wheel is still reported as handled, though the origin stays put.
    EXPECT_TRUE(list->sendEvent(UIA::eEvtMouseWheel, &wheel));
    EXPECT_EQ(list->getOrigin().y, 0);
}

TEST_F(ListOnForm, EditModeEventsAndChecks)
{
    ASSERT_TRUE(list->startEditMode(1, 2));
    EXPECT_EQ(list->getEditCell(), std::make_pair(1, 2));
    EXPECT_FALSE(list->endEditMode(true)); // the answer of leaving without accepting
    EXPECT_FALSE(list->isInEditMode());
    const std::vector<uint32_t> sent{100109, 100111};
    std::vector<uint32_t> seen;
    // The whole log is compared, not a filtered part, so any further event, 100110 included, would
    // fail the test.
    for (const auto& e : events.log)
        seen.push_back(std::get<0>(e));
    EXPECT_EQ(seen, sent);

    // Edit mode is refused while more than one row is selected. With row 0 cleared again, row 1
    // alone is selected and editing can start.
    list->selected[0] = list->selected[1] = true;
    EXPECT_FALSE(list->startEditMode(1, 0)); // two rows selected
    list->selected[0] = false;
    ASSERT_TRUE(list->startEditMode(1, 0));
    // Moving the list ends the edit without 100110.
    list->setPosition(Rect(0, 0, 190, 150));
    EXPECT_FALSE(list->isInEditMode());
    EXPECT_TRUE(events.only(100110).empty());
}

namespace {

// The list on a form in the headless window layer, whose mouse buttons the
// tests set.
struct ListDrag : uia_test::HeadlessLayer<> {
    ListDrag()
    {
        Region::init();
        form.resize(Point(200, 150));
        form.setBackgroundDrawMode(eDrawColor);
        form.setBackgroundColor(kSurfaceColor);
        form.init();
        list = makeList(form, events, 10, 3);
        surface.setSize(200, 150, true);
    }
    ~ListDrag() override
    {
        // The drag state is static and outlives the test, and a started drag names the list as its
        // data provider. It therefore has to end before the controls are removed, and
        // Region::deInit() comes after both.
        UIA::DragDropManager::endDragProcess();
        form.removeAllControls();
        Region::deInit();
    }
    void buttons(uint32_t b) { system->setMouseButtons(b); }
    bool dragOver(int x, int y, UIA::DragDropRequestEventData& e)
    {
        e.x = x;
        e.y = y;
        // The event is passed in by reference so that the caller can read the target the list
        // writes into it.
        return list->sendEvent(UIA::eEvtDragOver, &e);
    }
    Form form;
    // Belongs to the form. A test that calls makeList() again has to assign the result here, since
    // the old list is deleted.
    TestList* list;
    ListEvents events;
    Picture surface;
};

} // namespace

TEST_F(ListDrag, ADragStartsOncePastTheHysteresis)
{
    EXPECT_NE(ListControlBase::s_hDragDropFormat, 0u);
    buttons(1);
    click(*list, 20, rowTop(2) + 1, kPress);
    // Distance is measured from the press point: 5 across and 6 down give 25 + 36 = 61, which is
    // too short. The next move is 8 across and 0 down, which gives 64 and starts the drag.
    moveTo(*list, 25, rowTop(2) + 7); // squared distance 61
    EXPECT_FALSE(UIA::DragDropManager::s_bInProgress);
    EXPECT_TRUE(events.only(100102).empty());
    moveTo(*list, 28, rowTop(2) + 1);
    const std::vector<ListEvents::Entry> asked{{100102, 2, 0}};
    EXPECT_EQ(events.only(100102), asked);
    ASSERT_TRUE(UIA::DragDropManager::isInAppDragProcess());
    EXPECT_EQ(UIA::DragDropManager::getProcessDescr().format, ListControlBase::s_hDragDropFormat);
    // The list offers itself as the source, so whoever receives the drag asks it for the data.
    EXPECT_EQ(UIA::DragDropManager::getProcessDescr().dataProvider, list);
}

TEST_F(ListDrag, AListenerThatHandlesTheStartSuppressesTheDrag)
{
    // Answering 100102 means that the listener deals with the drag itself. The move of 10 pixels
    // is past the threshold and is still reported as handled, but no drag process starts.
    events.answers.insert(100102);
    buttons(1);
    click(*list, 20, rowTop(1) + 1, kPress);
    EXPECT_TRUE(moveTo(*list, 20, rowTop(1) + 11));
    EXPECT_FALSE(UIA::DragDropManager::s_bInProgress);
}

TEST_F(ListDrag, DragOverTargetsInsertionRowsAndDrawsTheMarker)
{
    // The listener has to answer 100104 for the list to accept the position as a drop target.
    events.answers.insert(100104);
    struct Case {
        int y, target;
    };
    // Rows are 8 high: the lower half of row 3 begins 4 pixels down.
    for (const Case& c : {Case{rowTop(3) + 4, 4}, Case{rowTop(3) + 3, 3}, Case{rowTop(0) + 2, 0}}) {
        UIA::DragDropRequestEventData e;
        EXPECT_TRUE(dragOver(30, c.y, e));
        EXPECT_EQ(e.target, list);
        EXPECT_EQ(list->getDropMarkerRow(), c.target) << "y " << c.y;
        // The event carries the insertion row, not the row under the pointer: in the lower half of
        // row 3 it says 4.
        EXPECT_EQ(std::get<1>(events.log.back()), c.target);
    }

    UIA::DragDropRequestEventData e;
    dragOver(30, rowTop(3) + 6, e);
    ASSERT_EQ(list->getDropMarkerRow(), 4);
    surface.clear(kSurfaceColor);
    form.onDraw(surface, Region(Rect(0, 0, 200, 150)));
    // Row 4 starts at 65: the bar covers 63..65, red at half opacity over
    // the spacing and over the row's first line.
    for (int y : {63, 64, 65}) {
        // Over the row at y 65, half of red 0xFF and half of the cell's 0x30 make about 0x97,
        // above the bound of 0x80. The cell's blue 0xA0 drops to 0x50, below 0x60.
        const uint32_t p = surface.getPixel(40, y);
        EXPECT_GT((p >> 16) & 0xFF, 0x80u) << "y " << y;
        EXPECT_LT(p & 0xFF, 0x60u) << "y " << y;
    }
    EXPECT_EQ(surface.getPixel(40, 62), kSurfaceColor);
    EXPECT_EQ(surface.getPixel(40, 66), kCellColor);

    list->sendEvent(UIA::eEvtDragLeft, &e);
    EXPECT_EQ(list->getDropMarkerRow(), -1);
}

TEST_F(ListDrag, BelowTheLastRowTargetsTheRowCount)
{
    list = makeList(form, events, 3, 3);
    events.answers.insert(100104);
    UIA::DragDropRequestEventData e;
    EXPECT_TRUE(dragOver(30, 120, e));
    // y 120 would be row (120 - 8) / 13 = 8 by plain division. A drop target is limited to the row
    // count, 3, which means insertion after the last row.
    EXPECT_EQ(list->getDropMarkerRow(), 3);
    surface.clear(kSurfaceColor);
    form.onDraw(surface, Region(Rect(0, 0, 200, 150)));
    // The last row ends at 47: the bar covers 46..48.
    EXPECT_EQ(surface.getPixel(40, 45), kCellColor);
    // Row 2 covers 39 to 46, so the bar takes its last line and the two lines below it.
    for (int y : {46, 47, 48})
        EXPECT_NE(surface.getPixel(40, y), kCellColor) << "y " << y;
    EXPECT_EQ(surface.getPixel(40, 49), kSurfaceColor);
}

TEST_F(ListDrag, DragNearAnEdgeScrollsOnEveryTick)
{
    // Forty rows are far higher than the form, which leaves room to scroll in both directions.
    list = makeList(form, events, 40, 3);
    events.answers.insert(100104);
    UIA::DragDropRequestEventData e;
    dragOver(30, 140, e); // 10 above the bottom: a step of 150 - 140 - 20
    tick(*list);
    EXPECT_EQ(list->getOrigin().y, -10);
    // No new drag event comes between the ticks: the list keeps the last position and repeats its
    // step for as long as the pointer rests there.
    tick(*list);
    EXPECT_EQ(list->getOrigin().y, -20);
    dragOver(30, 80, e); // away from the edges: no step
    tick(*list);
    EXPECT_EQ(list->getOrigin().y, -20);
    dragOver(30, 20, e); // 12 below the header's bottom (8): 8 - 20 + 20
    // The step is 8 pixels back up, from -20 to -12.
    tick(*list);
    EXPECT_EQ(list->getOrigin().y, -12);
}

TEST_F(ListDrag, DropAndDataRequestReachTheListeners)
{
    UIA::DragDropReceiveEventData drop;
    drop.x = 30;
    // Two pixels into the row is its upper half, so the drop goes in before row 5.
    drop.y = rowTop(5) + 2;
    events.answers.insert(100105);
    EXPECT_TRUE(list->sendEvent(UIA::eEvtDrop, &drop));
    UIA::DragDropGetDataEventData get;
    // This event is given no position, so the row 5 that is reported with 100103 still comes from
    // the drop. By the time the drag is finished the row is back to -1.
    list->sendEvent(UIA::eEvtDragGetData, &get);
    UIA::DragDropFinishedEventData done;
    list->sendEvent(UIA::eEvtDragFinished, &done);
    const std::vector<ListEvents::Entry> sent{{100105, 5, 0}, {100103, 5, -1}, {100106, -1, -1}};
    EXPECT_EQ(events.log, sent);
}

TEST_F(ListDrag, HeaderEdgesResizeColumns)
{
    // Column 0 ends at 50; its zone runs from 48 to 50 + 5 + 2.
    EXPECT_FALSE(moveTo(*list, 47, 3));
    EXPECT_EQ(list->getMouseDragMode(), ListControlBase::eDragNone);
    // Hovering is enough: without a button the list enters resize mode and captures the mouse, so
    // that it also gets moves outside the header.
    EXPECT_TRUE(moveTo(*list, 57, 3));
    EXPECT_EQ(list->getMouseDragMode(), ListControlBase::eDragColumnResize);
    EXPECT_TRUE(list->hasMouseCapture());

    buttons(1);
    EXPECT_TRUE(click(*list, 57, 3, kPress));
    // The width follows the pointer itself: 80 minus the column's left edge at 0, although the
    // press was 7 pixels right of the column's end. y 40 is well below the header, and the resize
    // goes on.
    EXPECT_TRUE(moveTo(*list, 80, 40));
    EXPECT_EQ(list->getColumnWidth(0), 80);
    const std::vector<ListEvents::Entry> widths{{100112, -1, 0}};
    EXPECT_EQ(events.only(100112), widths);

    // A double click gives the column its optimal width, here the standard.
    click(*list, 80, 3, kDoubleClick);
    EXPECT_EQ(list->getColumnWidth(0), kColWidth);

    // The button has to be up, or the next move would count as a further resize and not as leaving
    // the zone.
    buttons(0);
    EXPECT_FALSE(moveTo(*list, 20, 60)); // leaving the zone ends the mode
    EXPECT_EQ(list->getMouseDragMode(), ListControlBase::eDragNone);
    EXPECT_FALSE(list->hasMouseCapture());
}

TEST_F(ListOnForm, ScrollToRowMovesOnlyWhatIsHidden)
{
    remake(30, 3);
    struct Step {
        int row, originY;
    };
    // Row 20 ends at 281, the work area at 150; row 0 comes back under the
    // header (8 high) with its spacing hidden.
    for (const Step& s : {Step{20, -131}, Step{20, -131}, Step{15, -131}, Step{0, -5}}) {
        list->scrollToRow(s.row);
        EXPECT_EQ(list->getOrigin().y, s.originY) << "row " << s.row;
    }
}

}  // namespace ListControlBase_test
