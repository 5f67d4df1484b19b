// The cell grids of the preset browser without content: geometry of both
// layouts, selection by mouse with Shift and Command, keys and typed
// numbers, Select All with vetoes, the wheel, and the drag-and-drop
// explorer's drop bands, auto-scroll, drag shadow and drop markers.
#include "BrowserRig.h"

#include "gp/src/Common/Region_GP.h"
#include "src/pm/GUI/DNDExplorerControl_PM.h"
#include "uia/src/Events/DragDropManager_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Forms/FormContainer_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace PresetBrowserExplorer_test {

using QZ::GP::Point;
using QZ::GP::Rect;
using QZ::PM::GUI::DNDExplorerControl;
using QZ::PM::GUI::ExplorerControl;
namespace UIA = QZ::UIA;

namespace {

constexpr uint32_t kShift = UIA::eModShift;
constexpr uint32_t kCommand = UIA::eModCommand;


// Cells 120 x 20, 2 apart, in a 200 x 100 control with 2-pixel margins and
// no scroll bars: four rows fit (96 / 22).
struct Grid : DNDExplorerControl {
    int cells = 10;
    int layout = eLayoutColumns;
    int cellHeight = 20;
    // Cells listed here are vetoed when the grid asks whether they may be marked; an empty set
    // allows all.
    std::set<int> refusedMarks;
    // Every call to onSelectCell is logged, repeats included, so tests can count notifications and
    // not just look at the final selection. The edits below work the same way.
    std::vector<int> selections;
    std::vector<int> edits;
    // These three are the answers to the explorer's questions during a drag. Tests change them on
    // a live grid, which works because the overrides read them on each call.
    bool inserts = true;
    bool replaces = true;
    bool copies = false;
    int getNumCells() const override { return cells; }
    int getLayout() const override { return layout; }
    int getCellHeight() const override { return cellHeight; }
    uint32_t getHorzScrollbarVisibility() const override { return 0; }
    uint32_t getVertScrollbarVisibility() const override { return 0; }
    QZ::XGL::Font* getFont(int) const override { return nullptr; }
    bool onSelectCell(int cell) override
    {
        selections.push_back(cell);
        return true;
    }
    bool onMarkCell(int cell) override { return refusedMarks.count(cell) == 0; }
    bool onEditCell(int cell) override
    {
        edits.push_back(cell);
        return true;
    }
    // Format 7 is the only one the grid accepts, for dragging as for dropping; any other number
    // serves as a foreign format.
    bool canElementsBeDropped(const UIA::DragDropFormat& f) const override { return f == 7; }
    bool canElementsBeDragged(const UIA::DragDropFormat& f) const override { return f == 7; }
    bool canElementsBeInserted(const UIA::DragDropFormat&, int) const override { return inserts; }
    bool canElementsBeReplaced(const UIA::DragDropFormat&, int) const override { return replaces; }
    bool canDNDCopy() const override { return copies; }
};

// The time is moved by hand so that typing delays are exact and no test has to sleep. It keeps its
// value from one test to the next, so tests add to it and never set it back.
uint64_t s_now = 5000;
uint64_t testClock() { return s_now; }

struct Explorer : ::testing::Test {
    Explorer()
    {
        // The region code is started before any form or control is built. The test clock goes in
        // before the grid is created, so no key is ever timed by the real one.
        QZ::GP::Region::init();
        ExplorerControl::setClock(&testClock);
        form.resize(Point(300, 200));
        holder.addForm(&form, true);
        form.init();
        grid = new Grid;
        grid->setID(1);
        grid->setPosition(Rect(0, 0, 200, 100));
        form.addControl(grid);
        grid->setEnable(true);
        grid->setVisible(true);
        static_cast<QZ::XGL::Control*>(grid)->setSelected(true);
        // The layout is worked out last, when the grid has its size and its place in the form,
        // since rows and columns follow from both the size and the cells.
        grid->updateLayout();
    }
    ~Explorer() override
    {
        holder.removeForm(&form);
        form.deInit();
        QZ::GP::Region::deInit();
    }
    // The point lies 5 pixels inside the cell's current rectangle, which moves with the scroll
    // origin, so a cell is hit wherever it has been scrolled to. Action 1 presses and 2 releases.
    bool press(int cell, uint32_t modifiers = 0, uint32_t action = 1, uint32_t button = 1)
    {
        Rect r;
        grid->getCellRect(cell, r);
        UIA::MouseButtonEventData e;
        e.x = r.x1 + 5;
        e.y = r.y1 + 5;
        e.action = action;
        e.button = button;
        e.modifiers = modifiers;
        return grid->onEvent(UIA::eEvtMouseButton, &e);
    }
    // Press and release are both sent because they do different work: a press on a marked cell
    // keeps the group, and only the release reduces it to one cell. Tests that need the state in
    // between call press directly.
    void click(int cell, uint32_t modifiers = 0)
    {
        press(cell, modifiers, 1);
        press(cell, modifiers, 2);
    }
    bool keyUp(uint32_t key)
    {
        UIA::KeyEventData e;
        e.key = key;
        return grid->onEvent(UIA::eEvtKeyUp, &e);
    }
    std::vector<int> marks() const { return {grid->getMarkedCells().begin(), grid->getMarkedCells().end()}; }

    browser_test::BrowserContainer holder;
    QZ::XGL::Form form;
    Grid* grid = nullptr;
};

} // namespace

TEST_F(Explorer, GeometryOfBothLayouts)
{
    struct Case {
        int layout, cells, cellHeight, perColumn, columns, neededW, neededH;
    };
    // The work area is 196 by 96 and a cell with its gap takes 122 by 22. Ten cells in columns
    // give 96 / 22 = 4 rows, 3 columns, 3 * 122 = 366 and 4 * 22 = 88. One column of ten needs
    // 220, but two cells still count the 4 rows that fit. A cell of 200 fits no row and layout 2
    // is unknown, so both give zeros.
    const Case cases[] = {
        {1, 10, 20, 4, 3, 366, 88},  {0, 10, 20, 10, 1, 122, 220}, {0, 2, 20, 4, 1, 122, 88},
        {1, 10, 200, 0, 0, 0, 0},    {2, 10, 20, 0, 0, 0, 0},      {1, 8, 20, 4, 2, 244, 88},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("layout " + std::to_string(c.layout) + " cells " + std::to_string(c.cells));
        grid->layout = c.layout;
        grid->cells = c.cells;
        grid->cellHeight = c.cellHeight;
        EXPECT_EQ(grid->getNumCellsPerColumn(), c.perColumn);
        EXPECT_EQ(grid->getNumCols(), c.columns);
        EXPECT_EQ(grid->getNeededWidth(), c.neededW);
        EXPECT_EQ(grid->getNeededHeight(), c.neededH);
    }
}

TEST_F(Explorer, CellRectanglesFollowTheScrollOriginAndTheStripBelowTheLastRowHitsNoCell)
{
    Rect r;
    // With four rows, cell 5 is column 1, row 1: x is 2 + 122 = 124 and y is 2 + 22 = 24.
    grid->getCellRect(5, r);
    EXPECT_EQ(r, Rect(124, 24, 244, 44));
    EXPECT_EQ(grid->getCellNumberAt(Point(3, 3)), 0);
    EXPECT_EQ(grid->getCellNumberAt(Point(3, 23)), 0) << "the space after a cell belongs to it";
    EXPECT_EQ(grid->getCellNumberAt(Point(3, 24)), 1);
    EXPECT_EQ(grid->getCellNumberAt(Point(130, 30)), 5);
    // Four rows of 22 starting at 2 end at 90, so 92 is inside the control but under every cell.
    EXPECT_EQ(grid->getCellNumberAt(Point(3, 92)), -1) << "the strip under the last full row";
    EXPECT_EQ(grid->getCellNumberAt(Point(250, 30)), -1) << "outside the control";
    grid->setOrigin(Point(-10, 0), true);
    grid->getCellRect(5, r);
    EXPECT_EQ(r.x1, 114);
    // Scrolling by 10 moves column 1 to x 114, so x 120 now falls in it; unscrolled, the same
    // point would belong to cell 1 in the first column.
    EXPECT_EQ(grid->getCellNumberAt(Point(120, 30)), 5);
}

TEST_F(Explorer, ShiftRangesFromTheAnchorCommandTogglesAndAPressOnMarkedCellsKeepsThem)
{
    // A plain click also sets the anchor that later Shift clicks measure from.
    click(2);
    EXPECT_EQ(grid->getSelectedCellNumber(), 2);
    click(5, kShift);
    EXPECT_EQ(marks(), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(grid->getSelectedCellNumber(), 5);
    // The new range replaces the old one: 3, 4 and 5 lose their marks although the last click was
    // on 5.
    click(0, kShift);
    EXPECT_EQ(marks(), (std::vector<int>{0, 1, 2})) << "ranges count from the anchor, not the last click";
    click(7, kCommand);
    EXPECT_EQ(marks(), (std::vector<int>{0, 1, 2, 7}));
    click(7, kCommand);
    EXPECT_EQ(marks(), (std::vector<int>{0, 1, 2}));
    press(1);
    EXPECT_EQ(marks(), (std::vector<int>{0, 1, 2})) << "a press on a marked cell keeps the group for dragging";
    // A cell selected alone is not marked, so the set is empty while the selected number is 1.
    press(1, 0, 2);
    EXPECT_EQ(marks(), std::vector<int>{}) << "its release selects the cell alone";
    EXPECT_EQ(grid->getSelectedCellNumber(), 1);
}

TEST_F(Explorer, ShiftWithoutAnchorStartsAtCellZeroAndRefusedMarksStayUnmarked)
{
    grid->refusedMarks = {1};
    click(3, kShift);
    // A veto leaves a hole in the range and does not end it: 1 is skipped, 2 and 3 are still
    // marked.
    EXPECT_EQ(marks(), (std::vector<int>{0, 2, 3}));
}

TEST_F(Explorer, OneCellReselectsOnEveryClick)
{
    grid->cells = 1;
    click(0);
    click(0);
    // Two clicks of a press and a release each give four notifications, although the selection
    // never changes.
    EXPECT_EQ(grid->selections.size(), 4u) << "every press and every release";
}

TEST_F(Explorer, KeysMoveByRowsAndPages)
{
    // The keys need a selection to start from; without one, an ordinary key would just select cell
    // 0, as the next test shows.
    click(5);
    struct Step {
        uint32_t key;
        int selected;
        bool handled;
    };
    // With four rows, left, right and the page keys move by 4. Right from 9 would reach 13, past
    // the last cell, so it stays and is not handled, whereas page up from 1 stops at 0 and is.
    // Home on cell 0 is still handled, and a held Shift makes Down an unknown key.
    const Step steps[] = {
        {ExplorerControl::kKeyDown, 6, true},     {ExplorerControl::kKeyUp, 5, true},
        {ExplorerControl::kKeyRight, 9, true},    {ExplorerControl::kKeyRight, 9, false},
        {ExplorerControl::kKeyLeft, 5, true},     {ExplorerControl::kKeyPageUp, 1, true},
        {ExplorerControl::kKeyPageUp, 0, true},   {ExplorerControl::kKeyEnd, 9, true},
        {ExplorerControl::kKeyHome, 0, true},     {ExplorerControl::kKeyHome, 0, true},
        {'a', 0, false},                          {ExplorerControl::kKeyDown | kShift, 0, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        EXPECT_EQ(keyUp(s.key), s.handled);
        EXPECT_EQ(grid->getSelectedCellNumber(), s.selected);
    }
    EXPECT_TRUE(keyUp(ExplorerControl::kKeySpace));
    EXPECT_TRUE(keyUp(ExplorerControl::kKeyF2));
    // Space and F2 both start editing the selected cell, which is 0 after the steps above, so two
    // entries of 0 are logged.
    EXPECT_EQ(grid->edits, (std::vector<int>{0, 0}));
}

TEST_F(Explorer, AnyOtherKeyWithoutSelectionSelectsCellZeroAndEndWithoutCellsDoesNothing)
{
    EXPECT_TRUE(keyUp('x'));
    EXPECT_EQ(grid->getSelectedCellNumber(), 0);
    grid->cells = 0;
    // With no cells there is no last one to go to, so the key is reported as unhandled, and Select
    // All returns false likewise.
    EXPECT_FALSE(keyUp(ExplorerControl::kKeyEnd));
    EXPECT_FALSE(grid->onMenuCommandSelectAll());
}

TEST_F(Explorer, TypedNumbersWithinASecond)
{
    grid->cells = 20;
    struct Case {
        std::vector<std::pair<char, uint64_t>> typed; // digit, ms after the previous
        int selected;
    };
    // Typed numbers count from 1, so 12 selects cell 11. A second digit joins the first up to a
    // second later: 0 and 5 after 999 ms give 15, cell 14, but 3 after 1001 ms starts anew and
    // gives cell 2. 99 is more than the 20 cells and ends on the last, 19.
    const Case cases[] = {
        {{{'1', 0}, {'2', 300}}, 11},
        {{{'0', 0}, {'5', 999}}, 14},
        {{{'2', 0}, {'3', 1001}}, 2},
        {{{'9', 0}, {'9', 10}}, 19},
    };
    for (const Case& c : cases) {
        // Five seconds between cases keep the first digit from joining the last one of the case
        // before.
        s_now += 5000;
        for (const auto& [digit, after] : c.typed) {
            s_now += after;
            EXPECT_TRUE(keyUp(uint32_t(digit)));
        }
        EXPECT_EQ(grid->getSelectedCellNumber(), c.selected);
    }
    s_now += 5000;
    // Digits of the number pad count like the others: 7 selects cell 6.
    EXPECT_TRUE(keyUp(ExplorerControl::kKeyPad0 + 7));
    EXPECT_EQ(grid->getSelectedCellNumber(), 6);
}

TEST_F(Explorer, SelectAllAsksEveryCell)
{
    grid->refusedMarks = {3, 4};
    EXPECT_TRUE(grid->onMenuCommandSelectAll());
    EXPECT_EQ(marks(), (std::vector<int>{0, 1, 2, 5, 6, 7, 8, 9}));
}

TEST_F(Explorer, TheWheelScrollsSidewaysInColumnsAndDownInOneColumn)
{
    UIA::MouseWheelEventData wheel;
    wheel.delta = -1;
    grid->onEvent(UIA::eEvtMouseWheel, &wheel);
    // One wheel step moves by one cell with its gap, 122 sideways in columns and 22 down in one
    // column. The origin turns negative as the content moves left or up.
    EXPECT_EQ(grid->getOrigin(), Point(-122, 0));
    grid->setOrigin(Point(0, 0), true);
    grid->layout = ExplorerControl::eLayoutOneColumn;
    grid->onEvent(UIA::eEvtMouseWheel, &wheel);
    EXPECT_EQ(grid->getOrigin(), Point(0, -22));
    wheel.modifiers = kShift;
    grid->setOrigin(Point(0, 0), true);
    grid->onEvent(UIA::eEvtMouseWheel, &wheel);
    EXPECT_EQ(grid->getOrigin().y, 0) << "Shift turns the direction";
}

// ---- drag and drop

namespace {

// The constructor sends a drag-over in the accepted format, so each test starts with a drag
// already running; setupDropInfo offers no place without one. Cells are 26 apart here, 24 high
// plus the gap of 2.
struct DropBands : Explorer {
    DropBands()
    {
        grid->layout = ExplorerControl::eLayoutOneColumn;
        grid->cells = 3;
        grid->cellHeight = 24; // band 4, cell 1 from y 28 to 52, middle 40
        UIA::DragDropRequestEventData over;
        over.format = 7;
        over.x = 10;
        over.y = 10;
        grid->onEvent(UIA::eEvtDragOver, &over);
    }
    // Sets the drop info straight from a point, without a mouse event, so a test can go through
    // single pixel rows and read back the cell and the kind of drop.
    std::pair<int, int> at(int y)
    {
        grid->setupDropInfo(Point(10, y));
        return grid->getDropInfo();
    }
    // The pointer moved over the control with the modifiers held, then the
    // control drawn on black.
    void moveAndDraw(int x, int y, uint32_t modifiers)
    {
        UIA::MouseMoveEventData move;
        move.x = x;
        move.y = y;
        move.modifiers = modifiers;
        grid->onEvent(UIA::eEvtMouseMove, &move);
        picture.setSize(300, 200, true);
        // The picture starts opaque black on each call, so nothing drawn for an earlier case can
        // show through in the next.
        picture.clear(0xFF000000);
        grid->onDraw(picture, QZ::GP::Region(Rect(0, 0, 200, 100)));
    }
    QZ::UIA::Picture picture;
};

// Takes the colour channels from a 0xAARRGGBB pixel and asks for strong red with hardly any green
// or blue. Limits instead of one exact value let the shade of the marker vary.
bool isMarkerRed(uint32_t p) { return (p >> 16 & 0xFF) > 0x80 && (p >> 8 & 0xFF) < 0x20 && (p & 0xFF) < 0x20; }

} // namespace

TEST_F(DropBands, UpperPartInsertsBeforeMiddleReplacesLowerPartInsertsAfter)
{
    using D = DNDExplorerControl;
    EXPECT_EQ(int(24 * 0.16666667f), 4);
    struct Case {
        int y;
        std::pair<int, int> info;
    };
    // Cell 1 has its middle at 40. Inserting before it lasts until 36, one band above the middle,
    // and inserting after it starts at 48, one band above its lower edge of 52. Rows 37 to 47
    // between them replace. For the last cell the limit is 66 + 5 * 4 = 86.
    const Case cases[] = {
        {29, {1, D::eDropBefore}}, {36, {1, D::eDropBefore}}, {37, {1, D::eDropReplace}},
        {47, {1, D::eDropReplace}}, {48, {1, D::eDropAfter}}, {51, {1, D::eDropAfter}},
        // below the last cell (2, middle 66): after it up to five bands below its middle
        {86, {2, D::eDropAfter}}, {87, {0, D::eDropNone}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(at(c.y), c.info);
    }
}

TEST_F(DropBands, ReplaceOnlyTargetsAlwaysReplaceAndRefusedMiddlesOfferNothing)
{
    grid->inserts = false;
    // The three rows fall in the upper, middle and lower part. When inserting is refused, all of
    // them turn into a replacing drop on the same cell.
    for (int y : {29, 40, 51})
        EXPECT_EQ(at(y), std::make_pair(1, int(DNDExplorerControl::eDropReplace)));
    grid->inserts = true;
    grid->replaces = false;
    // A refused middle reports cell -1, unlike a point below all cells, which reports 0. Both
    // carry eDropNone, so that is the value to test for.
    EXPECT_EQ(at(40), std::make_pair(-1, int(DNDExplorerControl::eDropNone)));
}

TEST_F(DropBands, AnotherFormatLeavesNoDropAndNoDrag)
{
    // The fixture has already begun a drag in format 7. A drag-over in another format has to end
    // it, after which even the middle of cell 1 offers no drop.
    UIA::DragDropRequestEventData over;
    over.format = 9;
    EXPECT_FALSE(grid->onEvent(UIA::eEvtDragOver, &over));
    EXPECT_FALSE(grid->isDragging());
    EXPECT_EQ(at(40), std::make_pair(0, int(DNDExplorerControl::eDropNone)));
}

TEST_F(DropBands, AutoScrollWithinFiftyPixelsOfAnEdge)
{
    // Work area from y 2 to 98; cells 24 high: speed 50 at the edge gives
    // 50 * 24 * 0.002 = 2 pixels, 40 (10 pixels outside) 1 pixel.
    struct Case {
        int y;
        int dy;
    };
    // The speed falls by one for each pixel away from the edge. At 40 and 60 the pointer is 38
    // pixels from the nearer edge, so the speed is 12 and 12 * 24 * 0.002 = 0.576 is cut to 0. At
    // -8 the result 1.92 is cut to 1.
    const Case cases[] = {{2, 2}, {-8, 1}, {40, 0}, {60, 0}, {98, -2}};
    grid->cells = 30; // taller than the control, so the origin can move
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        // Starting at -20 leaves room to scroll both ways, so neither result is cut short by the
        // end of the content.
        grid->setOrigin(Point(0, -20), true);
        // x 100 is 98 pixels from either side of the work area, too far for any sideways
        // scrolling.
        grid->setLastMousePosition(Point(100, c.y));
        grid->doAutoScroll();
        EXPECT_EQ(grid->getOrigin().y, -20 + c.dy);
    }
}

TEST_F(DropBands, TheShadowFollowsThePointerAndThePlusSignNeedsOptionAndCopying)
{
    struct Case {
        uint32_t modifiers;
        bool copies;
        bool plus;
    };
    // The plus sign needs both conditions: copying allowed without Option, and Option without
    // copying, each have to show the plain shadow.
    const Case cases[] = {{0, true, false}, {UIA::eModOption, false, false}, {UIA::eModOption, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modifiers << " " << c.copies);
        grid->copies = c.copies;
        moveAndDraw(40, 30, c.modifiers);
        // Cell 1 (y 28 to 52) lies under all three points.
        const uint32_t bare = picture.getPixel(42, 32);
        const uint32_t shadow = picture.getPixel(48, 38); // the shadow starts 6 pixels right of and below the pointer
        const uint32_t centre = picture.getPixel(58, 48); // where the plus sign's bars cross
        EXPECT_NE(shadow, bare);
        EXPECT_EQ(centre != shadow, c.plus);
    }
}

TEST_F(DropBands, AnInsertMarkerBracketsTheGapBetweenTwoCells)
{
    // This sets the drop that the marker belongs to. The marker is still expected after the move
    // to (170, 90), a point that lies beside and below the cells.
    ASSERT_EQ(at(48), std::make_pair(1, int(DNDExplorerControl::eDropAfter)));
    moveAndDraw(170, 90, 0); // the drag shadow out of the way
    // Cell 1 from y 28 to 52 (middle 40), cell 2 from 54 to 78 (middle 66),
    // both from x 2 to 122, 2 pixels apart.
    struct Case {
        int x, y;
        bool marked;
    };
    // The bracket runs from the middle of cell 1 at 40 to the middle of cell 2 at 66, just right
    // of the cells' edge at 122. The points at 38 and 68 lie 2 pixels beyond its ends.
    const Case cases[] = {
        {60, 52, true},  {60, 53, true},  // the bar across the gap
        {123, 41, true}, {123, 51, true}, // right of cell 1's lower half
        {123, 55, true}, {123, 65, true}, // right of cell 2's upper half
        {123, 38, false}, {123, 68, false}, // not beyond the middles
        {60, 27, false}, {60, 79, false},   // nor in the other gaps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(isMarkerRed(picture.getPixel(c.x, c.y)), c.marked);
    }
}

}  // namespace PresetBrowserExplorer_test
