// The multi-column list: its record, geometry and hit tests, text fitting,
// selection by mouse with its control events, sorting, the rubber band,
// header splits, drag and drop, and what it draws.
#include "SkinTestKit.h"

#include "xgl/src/Controls/ListControl_XGL.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"
#include "xgl/src/Detail/TextMeasure_XGL.h"

#include <memory>
#include <string>

namespace ListControl_test {

using namespace xgl_test;
using QZ::UIA::eModCommand;
using QZ::UIA::eModShift;

namespace {

struct ListNotice {
    uint32_t event;
    int row;
    int column;
    bool onHeader;
    // Comparing all members lets a test check a whole sequence of notices with one EXPECT_EQ on
    // vectors, order included.
    bool operator==(const ListNotice&) const = default;
};

// GoogleTest uses this operator to print the notices when a comparison fails; without it the
// message would show raw bytes.
std::ostream& operator<<(std::ostream& out, const ListNotice& n)
{
    return out << '{' << n.event << ", row " << n.row << ", col " << n.column << (n.onHeader ? ", header}" : "}");
}

// Every event's data is cast to the list's own type without a check, so this listener may be added
// to a ListControl only. `answer` is returned for each notice, and the drag tests set it to true
// to accept a drop.
struct ListLog : ControlListener {
    bool onControlEvent(uint32_t, uint32_t event, ControlEventData* data) override
    {
        const auto* list = static_cast<ListControl::ListControlEventData*>(data);
        notices.push_back({event, list->row, list->column, list->onHeader});
        return answer;
    }
    // The notices other than plain mouse-button reports.
    std::vector<ListNotice> changes() const
    {
        std::vector<ListNotice> out;
        for (const ListNotice& n : notices)
            if (n.event != ListControl::eLstMouseButton)
                out.push_back(n);
        return out;
    }
    bool answer = false;
    std::vector<ListNotice> notices;
};

constexpr uint32_t kListFont = 1;

// A list over the whole 200 x 150 form with a 10-pixel font of 6-pixel
// glyphs: columns 0 (40 px), 1 (0 px), 2 (30 px), the others absent; five
// rows "r0".."r4".
struct ListFixture : SkinResourcesFixture {
    // The font is added before the list refers to it. The listener is attached after the rows are
    // filled, so the log starts empty. Line height and draw area are read last, when fonts and
    // columns are settled; a test that changes the spacing or the header must not rely on these
    // two copies.
    ListFixture()
    {
        addFont(kListFont, 100, 10, 6);
        list = new ListControl;
        list->getListItem().setFontID(kListFont);
        list->getHeaderItem().setFontID(kListFont);
        place(list);
        list->setPosition(Rect(0, 0, 200, 150));
        // Each column is followed by a gap of 3, the 0-px one included. Column 0 therefore takes 0
        // to 42, the gap of column 1 takes 43 to 45, column 2 starts at 46, and the line ends at
        // 79.
        list->setColumnWidth(0, 40);
        list->setColumnWidth(1, 0);
        list->setColumnWidth(2, 30);
        for (int row = 0; row < 5; ++row) {
            list->addEntry();
            list->setString(row, 0, ("r" + std::to_string(row)).c_str(), nullptr);
        }
        list->addEventListener(&log);
        line = list->getLineHeight();
        area = list->getDrawArea();
    }
    // The middle of a row's first column.
    Point rowPoint(int row) const { return {area.x1 + 20, area.y1 + line * (row + 1) + line / 2}; }
    void press(int row, uint32_t modifiers = 0, uint32_t action = kPress)
    {
        const Point p = rowPoint(row);
        click(*list, p.x, p.y, action, 1, modifiers);
    }
    // Reads the flags of the rows themselves, independent of the anchor that getSelectedEntry()
    // and shift clicks work with.
    std::vector<int> selectedRows() const
    {
        std::vector<int> rows;
        for (int row = 0; row < list->getEntryCount(); ++row)
            if (list->getEntry(row)->selected)
                rows.push_back(row);
        return rows;
    }

    ListControl* list = nullptr;
    ListLog log;
    int line = 0;
    Rect area;
};

using ListControlTest = ListFixture;

} // namespace

// The list is never placed on a form, so these values come from its constructor alone.
TEST_F(ListControlTest, NewListHasItsDefaults)
{
    ListControl fresh;
    EXPECT_EQ(fresh.getSelectionColor(), 0x80FFFFFFu);
    EXPECT_EQ(fresh.getHighlightColor(), 0x80000080u);
    EXPECT_EQ(fresh.getRubberBandColor(), 0xC0000000u);
    EXPECT_EQ(fresh.getSelectionMode(), ListControl::eSelectSingle);
    EXPECT_TRUE(fresh.getSortable());
    EXPECT_TRUE(fresh.isSelectable());
    EXPECT_EQ(fresh.getTopEntryVisible(), 0);
}

TEST_F(ListControlTest, RegisteredAsList)
{
    registerStandardControls();
    std::unique_ptr<Control> made(Control::createObject("List"));
    EXPECT_NE(dynamic_cast<ListControl*>(made.get()), nullptr);
    // The class registry is shared by all tests, so it is emptied again to keep this registration
    // from reaching the next ones.
    Control::unregisterAllControlClasses();
}

namespace {

// Writes a list record of the version the way older skins hold it, with
// recognisable values in every field the version has.
void writeOldRecord(QZ::GP::Stream& out, uint32_t version)
{
    // A list record begins with the record of the base Control, and the list's own version number
    // follows.
    Control base;
    base.write(out);
    out.writeU32(version);
    // Versions 0 and 1 end after the number. For version 1 that is a complete record; version 0 is
    // used to test the refusal.
    if (version < 2)
        return;
    QZ::XGL::DETAIL::TextPanelItem header;
    header.setColor(0xFF111111);
    header.write(out);
    // Up to version 5 the rows had text properties only. From version 6 they are a panel item,
    // which adds a colour, so the two forms differ in length and the reader must choose by
    // version.
    if (version < 6) {
        QZ::XGL::DETAIL::TextItem text;
        text.setFontID(77);
        text.setHorzAlignment(eAlignFar);
        text.write(out);
    } else {
        QZ::XGL::DETAIL::TextPanelItem rows;
        rows.setFontID(77);
        rows.setHorzAlignment(eAlignFar);
        rows.setColor(0xFF222222);
        rows.write(out);
    }
    if (version >= 3)
        out.writeS32(2); // selection mode
    if (version >= 4) {
        out.writeS32(5); // column spacing
        out.writeS32(6); // line spacing
    }
    // Icon spacing came later than the colours below but sits before them, so the fields are not
    // simply appended from version to version.
    if (version >= 7)
        out.writeS32(4); // icon spacing
    if (version >= 5) {
        out.writeU32(0xFF010101); // background
        out.writeU32(0xFF020202); // bar
        out.writeU32(0x11111111); // selection
        out.writeU32(0x22222222); // highlight
        // Versions 5 to 7 hold one more colour here. The reader has to skip it: otherwise
        // 0xDEADBEEF would become the rubber band colour and all later fields would shift.
        if (version <= 7)
            out.writeU32(0xDEADBEEF); // unused
        out.writeU32(0x33333333); // rubber band
        out.writeBoolean(true);   // grid
        out.writeU32(0x44444444); // grid colour
    }
    if (version >= 7) {
        out.writeU32(91);
        out.writeU32(92);
    }
    if (version >= 8)
        out.writeBoolean(false); // sortable
    if (version >= 9)
        out.writeBoolean(true); // marks under
}

} // namespace

// Each expectation switches at the version that introduced the field: before it the list must keep
// its default, from it on it must take the recorded value. The line spacing, for example, is 2 for
// versions 1 to 3 and 6 from version 4.
TEST_F(ListControlTest, ReadsEveryRecordVersion)
{
    for (uint32_t version = 1; version <= 9; ++version) {
        SCOPED_TRACE(version);
        Record record;
        writeOldRecord(record.out, version);
        ListControl read;
        ASSERT_TRUE(read.read(record.in()));
        EXPECT_EQ(read.getListItem().getFontID(), version >= 2 ? 77u : 0u);
        EXPECT_EQ(read.getListItem().getHorzAlignment(), version >= 2 ? eAlignFar : ListControl().getListItem().getHorzAlignment());
        // Records before 6 give the rows a font only, never a panel.
        EXPECT_EQ(read.getListItem().getColor(), version >= 6 ? 0xFF222222u : QZ::XGL::DETAIL::PanelItem::kDefaultColor);
        EXPECT_EQ(read.getSelectionMode(), version >= 3 ? 2 : 1);
        EXPECT_EQ(read.getLineSpacing(), version >= 4 ? 6 : 2);
        EXPECT_EQ(read.getIconSpacing(), version >= 7 ? 4 : 1);
        EXPECT_EQ(read.getRubberBandColor(), version >= 5 ? 0x33333333u : 0xC0000000u);
        EXPECT_EQ(read.getGridColor(), version >= 5 ? 0x44444444u : 0xFF808080u);
        EXPECT_EQ(read.getIcon2PictureID(), version >= 7 ? 92u : 0u);
        // The record holds false from version 8 on, while the default is true, so older records
        // leave the list sortable.
        EXPECT_EQ(read.getSortable(), version < 8);
        EXPECT_EQ(read.getMarksUnder(), version >= 9);
        // Every byte was consumed: nothing is left to read.
        record.reader.readU8();
        EXPECT_FALSE(record.reader.isOk());
    }
}

TEST_F(ListControlTest, RefusesVersionZeroAndNewerThanNine)
{
    for (uint32_t version : {0u, 10u}) {
        Record record;
        writeOldRecord(record.out, version);
        ListControl read;
        EXPECT_FALSE(read.read(record.in())) << version;
    }
}

TEST_F(ListControlTest, WritesVersionNineThatReadsBack)
{
    ListControl source;
    source.setSelectionMode(ListControl::eSelectMultiple);
    source.setColumnSpacing(7);
    source.setHighlightColor(0x12345678);
    source.setGrid(true);
    source.setMarksUnder(true);
    source.setSortable(false);
    Record record;
    ASSERT_TRUE(source.write(record.out));
    // The list read back is written once more and the bytes are compared. This covers every field
    // in the record, also those that have no check of their own below.
    Record copy;
    ListControl read;
    ASSERT_TRUE(read.read(record.in()));
    ASSERT_TRUE(read.write(copy.out));
    // The returned stream is not needed. The first record has been through in() as well, so both
    // are in the same state when their bytes are compared.
    copy.in();
    EXPECT_EQ(copy.bytes, record.bytes);
    EXPECT_EQ(read.getColumnSpacing(), 7);
    EXPECT_EQ(read.getHighlightColor(), 0x12345678u);
    EXPECT_TRUE(read.getMarksUnder());
    EXPECT_FALSE(read.getSortable());
}

// A negative spacing larger than the item would make the height negative. It is held at 1, so the
// number of visible rows and the top row can still be worked out from it.
TEST_F(ListControlTest, LineHeightNeverBelowOne)
{
    list->setLineSpacing(-1000);
    EXPECT_EQ(list->getLineHeight(), 1);
    EXPECT_GE(list->getNumEntriesVisible(), 0);
    EXPECT_EQ(list->getTopEntryVisible(), 0);
}

TEST_F(ListControlTest, HitTests)
{
    const int x0 = area.x1;
    const int headerY = area.y1 + line / 2;
    const int rowY = area.y1 + line + line / 2; // row 0
    const struct {
        Point point;
        int row, column;
        bool onHeader;
    } cases[] = {
        {{x0, rowY}, 0, 0, false},
        {{x0 + 40 + 2, rowY}, 0, 0, false},  // the gap belongs to its column
        {{x0 + 43, rowY}, -1, -1, false},    // the 0-px column 1 is never hit, only its gap
        {{x0 + 46, rowY}, 0, 2, false},
        {{x0 + 78, rowY}, 0, 2, false},
        {{x0 + 79, rowY}, -1, -1, false},    // right of the last column
        {{x0 + 5, headerY}, -1, 0, true},
        {{x0 + 46, headerY}, -1, 2, true},
        {{x0 + 5, area.y1 + line * 6 + 1}, -1, -1, false}, // below the last row
        {{1, rowY}, -1, -1, false},           // outside the draw area
    };
    for (const auto& c : cases) {
        // The outputs start with values that a miss must overwrite: column 99 and onIcon true. A
        // call that returned early without setting them would fail here.
        int column = 99;
        bool onIcon = true, onHeader = false;
        EXPECT_EQ(list->findFromClick(c.point, column, onIcon, onHeader), c.row) << c.point.x << ',' << c.point.y;
        EXPECT_EQ(column, c.column) << c.point.x << ',' << c.point.y;
        EXPECT_EQ(onHeader, c.onHeader) << c.point.x << ',' << c.point.y;
        EXPECT_FALSE(onIcon);
    }
    // The split is found on the last pixel of the column, 39 of 40, but not one pixel further
    // left, and only at the height of the header.
    EXPECT_EQ(list->findHeaderSplit({x0 + 39, headerY}), 0);
    EXPECT_EQ(list->findHeaderSplit({x0 + 38, headerY}), -1);
    EXPECT_EQ(list->findHeaderSplit({x0 + 39, rowY}), -1);
    // Row 1 starts two lines down, one for the header and one for row 0. The rectangle is 30 wide,
    // without the column gap, and ends above the line spacing.
    const Rect cell = list->getCellPos(1, 2);
    EXPECT_EQ(cell, Rect(x0 + 43, area.y1 + 2 * line, x0 + 73, area.y1 + 3 * line - list->getLineSpacing()));
}

TEST_F(ListControlTest, HeaderlessListWithoutColumnsHitsNothing)
{
    list->setHeaderHidden(true);
    // A width of -1 makes a column absent, unlike 0, which still takes up its gap. With all of
    // them absent the line width is 0 and no point can hit a row.
    for (int c = 0; c < ListControl::kMaxColumns; ++c)
        list->setColumnWidth(c, -1);
    int column = 0;
    bool onIcon = false, onHeader = false;
    EXPECT_EQ(list->findFromClick({area.x1 + 1, area.y1 + 1}, column, onIcon, onHeader), -1);
    EXPECT_EQ(list->getLineWidth(), 0);
}

// One character's width goes to the tilde: 4 * w holds "abc~", and a pixel less holds only "ab~".
// The tilde is written even where it does not fit, as in "W" at w - 1, but an empty text stays
// empty.
TEST_F(ListControlTest, FitsTextToTheWidth)
{
    const QZ::XGL::DETAIL::TextItem& item = list->getListItem();
    const int w = QZ::XGL::DETAIL::getTextWidth(item, "M");
    ASSERT_GT(w, 0);
    // The caller provides the buffer, with one character more than the longest fitted text for the
    // terminating zero. A text of 300 characters is cut to 255 without a tilde when the width is
    // no limit.
    char out[ListControl::kMaxFittedText + 1];
    const struct {
        std::string text;
        int width;
        std::string fitted;
    } cases[] = {
        {"abc", 3 * w, "abc"},
        {"abcdef", 4 * w, "abc~"},
        {"abcdef", 4 * w - 1, "ab~"},
        {"W", w - 1, "~"},
        {"abc", 0, "~"},
        {"", 0, ""},
        {std::string(300, 'x'), 1000 * w, std::string(255, 'x')},
        {std::string(300, 'x'), 10 * w, std::string(9, 'x') + "~"},
    };
    for (const auto& c : cases) {
        ListControl::fitText(item, c.text.c_str(), c.width, out);
        EXPECT_EQ(std::string(out), c.fitted) << c.text.size() << " in " << c.width;
    }
}

// The first press selects row 2. The second finds it already selected and activates it. Selection
// notices carry column -1, since they concern the whole row, while the activation names the column
// hit.
TEST_F(ListControlTest, ClickSelectsAndSecondClickActivates)
{
    press(2);
    press(2, 0, kRelease);
    press(2);
    EXPECT_EQ(log.changes(), (std::vector<ListNotice>{{ListControl::eLstSelected, 2, -1, false},
                                                     {ListControl::eLstActivated, 2, 0, false}}));
    // Three button events plus the two changes make five.
    EXPECT_EQ(log.notices.size(), 5u); // each button event reported once
    EXPECT_EQ(list->getSelectedEntry(), 2);
}

// Selecting a row that is already selected is not skipped: listeners get a deselection and then a
// selection for the same row.
TEST_F(ListControlTest, ReselectInSingleModeDeselectsFirst)
{
    list->setSelection(1, true, true, false);
    // The first call asked for notices too, so its own must go before the second is measured.
    log.notices.clear();
    list->setSelection(1, true, true, false);
    EXPECT_EQ(log.changes(), (std::vector<ListNotice>{{ListControl::eLstDeselected, 1, -1, false},
                                                     {ListControl::eLstSelected, 1, -1, false}}));
}

TEST_F(ListControlTest, ModeZeroNeverSelectsAndActivatesEveryClick)
{
    list->setSelectionMode(ListControl::eSelectNone);
    press(0);
    press(3);
    EXPECT_TRUE(selectedRows().empty());
    EXPECT_EQ(log.changes(), (std::vector<ListNotice>{{ListControl::eLstActivated, 0, 0, false},
                                                     {ListControl::eLstActivated, 3, 0, false}}));
}

TEST_F(ListControlTest, RightClickOnlyReports)
{
    const Point p = rowPoint(1);
    // The button argument is 2. The list reports the click with its cell but returns false and
    // leaves selection and activation alone.
    EXPECT_FALSE(click(*list, p.x, p.y, kPress, 2));
    EXPECT_EQ(log.notices, (std::vector<ListNotice>{{ListControl::eLstMouseButton, 1, 0, false}}));
    EXPECT_TRUE(selectedRows().empty());
}

TEST_F(ListControlTest, MultipleSelectionByShiftAndCommand)
{
    list->setSelectionMode(ListControl::eSelectMultiple);
    press(3, eModShift); // no anchor: only the row, which becomes the anchor
    EXPECT_EQ(selectedRows(), (std::vector<int>{3}));
    // The command press adds row 0 and moves the anchor there from row 3.
    press(0, eModCommand); // the new anchor
    log.notices.clear();
    // Row 0 is already selected, so notices come only for rows 1 and 2, which really change.
    press(2, eModShift); // from the anchor to the row; 3 stays
    EXPECT_EQ(selectedRows(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(log.changes(), (std::vector<ListNotice>{{ListControl::eLstSelected, 1, -1, false},
                                                     {ListControl::eLstSelected, 2, -1, false}}));
    press(4, eModCommand);
    press(4, eModCommand); // toggled off again
    EXPECT_EQ(selectedRows(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ListControlTest, EmptyAreaClickClearsWithOneNotice)
{
    list->setSelectionMode(ListControl::eSelectMultiple);
    for (int row : {0, 2, 4})
        list->setSelection(row, true, false, false);
    log.notices.clear();
    click(*list, area.x1 + 20, area.y1 + line * 7, kPress);
    EXPECT_EQ(log.changes(), (std::vector<ListNotice>{{ListControl::eLstDeselected, -1, -1, false}}));
    EXPECT_TRUE(selectedRows().empty());
    EXPECT_TRUE(list->isRubberBandActive());
    click(*list, area.x1 + 20, area.y1 + line * 7, kRelease);
    EXPECT_FALSE(list->isRubberBandActive());
}

TEST_F(ListControlTest, ReleaseOnSelectedRowKeepsOnlyIt)
{
    list->setSelectionMode(ListControl::eSelectMultiple);
    for (int row : {1, 2, 3})
        list->setSelection(row, true, false, false);
    // A press on a row that is part of a selection cannot yet be told from the start of a drag, so
    // the reduction to this single row waits for the release.
    press(2);
    EXPECT_EQ(selectedRows(), (std::vector<int>{1, 2, 3})); // kept for a drag
    press(2, 0, kRelease);
    EXPECT_EQ(selectedRows(), (std::vector<int>{2}));
}

TEST_F(ListControlTest, RubberBandSelectsWhatItTouches)
{
    list->setSelectionMode(ListControl::eSelectMultiple);
    list->setSelection(4, true, false, false);
    const int below = area.y1 + line * 7;
    click(*list, area.x1 + 100, below, kPress, 1, eModShift);
    moveTo(*list, area.x1 + 10, area.y1 + line * 4 + 1, eModShift); // rows 3 and 4
    EXPECT_EQ(selectedRows(), (std::vector<int>{3, 4}));
    moveTo(*list, area.x1 + 10, area.y1 + line * 2 + 1, eModShift); // rows 1 to 4, shift keeps
    EXPECT_EQ(selectedRows(), (std::vector<int>{1, 2, 3, 4}));
    moveTo(*list, area.x1 + 10, area.y1 + line * 5 + 1); // without shift: only row 4
    EXPECT_EQ(selectedRows(), (std::vector<int>{4}));
    EXPECT_EQ(list->getCursorKind(), ListControl::eCursorCross);
}

TEST_F(ListControlTest, SortsCaseBlindAndFirstClickDescending)
{
    const char* texts[] = {"b", "ABC", "a", "abcd", "B"};
    for (int row = 0; row < 5; ++row) {
        list->setString(row, 0, texts[row], nullptr);
        // The user data holds each row's starting index, so the order after sorting can be read
        // back even where texts compare equal.
        list->setUserData(row, row);
    }
    auto order = [&] {
        std::vector<int> out;
        for (int row = 0; row < 5; ++row)
            out.push_back(list->getEntry(row)->userData);
        return out;
    };
    // The comparison ignores case and stops at the end of the shorter text, which is why "a"
    // equals "abcd". Rows that compare equal keep their order. This direct call sends no notice;
    // only the header click below does.
    list->sortByColumn(0); // ascending; "ABC", "a", "abcd" all compare equal
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 0, 4}));
    click(*list, area.x1 + 5, area.y1 + line / 2, kPress); // header of column 0
    // Descending is not the ascending order reversed: rows 0 and 4 move to the front, but within
    // each group of equal rows the earlier order stays.
    EXPECT_EQ(order(), (std::vector<int>{0, 4, 1, 2, 3}));
    EXPECT_EQ(log.changes(), (std::vector<ListNotice>{{ListControl::eLstSorted, -1, 0, true}}));
    EXPECT_EQ(list->getColumnSortDirection(0), -1);
}

// Sort texts are used only if both rows have one. In the second case row 1 has none, so "b" is
// compared with "a" and the rows swap. An empty cell text equals anything, because no characters
// are left to compare.
TEST_F(ListControlTest, SortTextsCountOnlyWhenBothRowsHaveThem)
{
    const struct {
        const char *a, *sortA, *b, *sortB;
        int sign;
    } cases[] = {
        {"b", "1", "a", "2", -1},  // by sort texts
        {"b", "1", "a", nullptr, 1}, // by cell texts
        {"", nullptr, "a", nullptr, 0},
        {"abc", nullptr, "ABCD", nullptr, 0},
    };
    for (const auto& c : cases) {
        list->setString(0, 0, c.a, c.sortA);
        list->setString(1, 0, c.b, c.sortB);
        list->setUserData(0, 0);
        list->setUserData(1, 1);
        list->sortByColumn(0);
        // A sign of 0 and a negative one both leave row 0 in front, so this check only tells them
        // apart from a positive one.
        EXPECT_EQ(list->getEntry(0)->userData, c.sign > 0 ? 1 : 0) << c.a << " vs " << c.b;
    }
}

TEST_F(ListControlTest, SplitDragStopsAtTheMinimum)
{
    list->setColumnMinWidth(0, 25);
    const int y = area.y1 + line / 2;
    // The press lands just past the 40-px column, on its split, and captures the mouse so that the
    // drag goes on when the pointer leaves the header.
    click(*list, area.x1 + 40, y, kPress);
    EXPECT_TRUE(list->hasMouseCapture());
    moveTo(*list, area.x1 + 50, y);
    EXPECT_EQ(list->getColumnWidth(0), 50);
    moveTo(*list, area.x1 + 10, y);
    // Both moves ask for less than the minimum of 25 and the width stays there. The second one
    // changes nothing but is still reported, which makes three notices for three moves.
    moveTo(*list, area.x1 + 0, y);
    EXPECT_EQ(list->getColumnWidth(0), 25);
    EXPECT_EQ(log.changes(), (std::vector<ListNotice>(3, {ListControl::eLstColumnResized, -1, 0, false})));
    click(*list, area.x1, y, kRelease);
    EXPECT_FALSE(list->hasMouseCapture());
    // The press is reported before the drag begins. With the three resize notices that makes four,
    // so the release added none.
    EXPECT_EQ(log.notices.front().event, ListControl::eLstMouseButton);
    EXPECT_EQ(log.notices.size(), 4u); // no button report while the split is dragged
}

TEST_F(ListControlTest, CursorFollowsTheHeader)
{
    const int y = area.y1 + line / 2;
    const struct {
        Point point;
        ListControl::eCursorKind kind;
    } cases[] = {
        {{area.x1 + 10, y}, ListControl::eCursorArrow},
        {{area.x1 + 40, y}, ListControl::eCursorResize},
        {{area.x1 + 10, y + line}, ListControl::eCursorDefault},
    };
    for (const auto& c : cases) {
        // Moving without a button only changes the cursor; the list returns false and so does not
        // claim the event.
        EXPECT_FALSE(moveTo(*list, c.point.x, c.point.y));
        EXPECT_EQ(list->getCursorKind(), c.kind) << c.point.x << ',' << c.point.y;
    }
}

TEST_F(ListControlTest, DragSourceArmsOnPressAndStartsOnMove)
{
    list->setDragSource(true);
    list->setSelection(1, true, false, false);
    press(1); // on a selected row: no activation, a drag is armed
    // The first move after the press starts the drag and is claimed. That uses up the armed state,
    // so the next move returns false and no second start notice is sent.
    EXPECT_TRUE(moveTo(*list, 30, 30));
    EXPECT_FALSE(moveTo(*list, 31, 30));
    press(1, 0, kDoubleClick);
    EXPECT_EQ(log.changes(), (std::vector<ListNotice>{{ListControl::eLstStartDrag, -1, -1, false},
                                                     {ListControl::eLstActivated, 1, 0, false}}));
    EXPECT_FALSE(moveTo(*list, 32, 30)); // a double click disarms
}

TEST_F(ListControlTest, DragOverScrollsNearTheEdges)
{
    list->setDragAndDrop(true);
    log.answer = true;
    // The scroll zones lie inside the row area, below the header: the speed is 20 minus the
    // distance from the edge, and 0 from 16 pixels on. At 15 pixels from either edge it is 5,
    // positive near the top and negative near the bottom.
    const Rect rows(area.x1, area.y1 + line, area.x2, area.y2);
    const struct {
        int y;
        int speed;
    } cases[] = {
        {rows.y1, 20}, {rows.y1 + 15, 5}, {rows.y1 + 16, 0}, {rows.y2 - 1, -19}, {rows.y2 - 15, -5},
        {rows.y2 - 16, 0}, {rows.y1 - 1, 0},
    };
    // With 25 rows the list is taller than its view, which leaves room to scroll both ways from
    // the offset of -100.
    for (int extra = 0; extra < 20; ++extra)
        list->addEntry();
    for (const auto& c : cases) {
        list->setScrollOffset({0, -100});
        QZ::UIA::DragDropRequestEventData drag;
        drag.x = area.x1 + 10;
        drag.y = c.y;
        EXPECT_TRUE(list->sendEvent(QZ::UIA::eEvtDragOver, &drag));
        EXPECT_EQ(drag.target, list);
        // The drag event only sets the speed; the offset moves on the timer tick.
        tick(*list);
        EXPECT_EQ(list->getScrollOffset().y, -100 + c.speed) << c.y;
    }
}

TEST_F(ListControlTest, DropMarkerNeedsAnAcceptingListener)
{
    list->setDragAndDrop(true);
    QZ::UIA::DragDropRequestEventData drag;
    const Point p = rowPoint(2);
    drag.x = p.x;
    drag.y = p.y;
    // The listener is asked but answers false, so there is neither a marker nor a target. The drag
    // source can tell from the null target that nothing here takes the data.
    list->sendEvent(QZ::UIA::eEvtDragOver, &drag);
    EXPECT_EQ(list->getDropMarkerRow(), -1);
    EXPECT_EQ(drag.target, nullptr);
    log.answer = true;
    list->sendEvent(QZ::UIA::eEvtDragOver, &drag);
    EXPECT_EQ(list->getDropMarkerRow(), 2);
    // No position is set in the drop event. Its notice still names row 2, which the list remembers
    // from the last accepted drag over it.
    QZ::UIA::DragDropReceiveEventData drop;
    EXPECT_TRUE(list->sendEvent(QZ::UIA::eEvtDrop, &drop));
    QZ::UIA::DragDropFinishedEventData finished;
    EXPECT_TRUE(list->sendEvent(QZ::UIA::eEvtDragFinished, &finished));
    EXPECT_EQ(list->getDropMarkerRow(), -1);
    EXPECT_EQ(log.changes(), (std::vector<ListNotice>{{ListControl::eLstDragOver, 2, -1, false},
                                                     {ListControl::eLstDragOver, 2, -1, false},
                                                     {ListControl::eLstDrop, 2, -1, false}}));
}

TEST_F(ListControlTest, WithoutDragAndDropTheListIsNoTarget)
{
    QZ::UIA::DragDropRequestEventData drag;
    EXPECT_FALSE(list->sendEvent(QZ::UIA::eEvtDragOver, &drag));
    QZ::UIA::DragDropGetDataEventData request;
    EXPECT_FALSE(list->sendEvent(QZ::UIA::eEvtDragGetData, &request));
    EXPECT_TRUE(log.notices.empty());
}

TEST_F(ListControlTest, BadRowsChangeNothing)
{
    list->setSelection(0, true, false, false);
    // Row 5 is the first index past the five rows, and kMaxColumns below is the same limit for
    // columns. Bad setters return false, getEntry() gives null, and even a selection call that
    // asks for notices sends none.
    for (int row : {-1, 5, 1000}) {
        list->removeEntry(row);
        list->setHighlighted(row, true);
        list->setSelection(row, true, true, false);
        EXPECT_FALSE(list->setString(row, 0, "x", nullptr));
        EXPECT_FALSE(list->setUserData(row, 1));
        EXPECT_EQ(list->getEntry(row), nullptr);
    }
    EXPECT_FALSE(list->setString(0, ListControl::kMaxColumns, "x", nullptr));
    EXPECT_EQ(list->getEntryCount(), 5);
    EXPECT_EQ(selectedRows(), (std::vector<int>{0}));
    EXPECT_TRUE(log.notices.empty());
}

TEST_F(ListControlTest, RowsComeAndGo)
{
    list->setSelection(4, true, false, false);
    list->resize(3, false);
    // The anchor was row 4, which the resize removed, so it is reset rather than left pointing
    // beyond the end.
    EXPECT_EQ(list->getAnchorRow(), -1);
    // A negative count is taken as 0 and empties the list.
    list->resize(-2, false);
    EXPECT_EQ(list->getEntryCount(), 0);
    EXPECT_EQ(list->addEntry(), 0);
    list->setUserData(0, 42);
    EXPECT_EQ(list->findFromUserData(42), 0);
    EXPECT_EQ(list->getListIndex(list->getEntry(0)), 0);
    list->clear();
    EXPECT_EQ(list->findFromUserData(42), -1);
}

TEST_F(ListControlTest, ScrollToViewKeepsTheRowInSight)
{
    for (int extra = 0; extra < 30; ++extra)
        list->addEntry();
    // The header does not scroll, so its line is taken off the height available to the rows.
    const int visible = area.getHeight() - line;
    list->scrollToView(20, 0, false);
    // The row is scrolled no further than needed: row 20 comes from below and ends at the bottom
    // edge, so its lower end at 21 lines meets the end of the view. Row 2, coming from above,
    // meets the top edge instead.
    EXPECT_EQ(list->getScrollOffset().y, visible - 21 * line);
    list->scrollToView(2, 0, false);
    EXPECT_EQ(list->getScrollOffset().y, -2 * line);
    list->scrollToView(10, 0, true);
    // With the last argument true, the top of the row is put at the middle of the view.
    EXPECT_EQ(list->getScrollOffset().y, visible / 2 - 10 * line);
    EXPECT_EQ(list->getTopEntryVisible(), (10 * line - visible / 2) / line);
}

// Marks are blended over the rows with an alpha of 0x80. Navy over white halves red and green to
// 0x7F, while blue lies between 0x80 and 0xFF at 0xBF. The selection colour is white as well, so
// row 3 looks unmarked on this background.
TEST_F(ListControlTest, DrawsMarksAndTheDropMarker)
{
    list->setBackgroundColor(0xFFFFFFFF);
    list->setHighlighted(1, true);
    list->setSelection(3, true, false, false);
    list->setDragAndDrop(true);
    log.answer = true;
    QZ::UIA::DragDropRequestEventData drag;
    const Point p = rowPoint(4);
    drag.x = p.x;
    drag.y = p.y;
    list->sendEvent(QZ::UIA::eEvtDragOver, &drag);
    draw();
    const int x = area.x1 + 70; // inside column 2, away from any text
    auto rowY = [&](int row) { return area.y1 + line * (row + 1); };
    auto rgb = [&](int px, int py) { return pixel(px, py) & 0xFFFFFFu; };
    EXPECT_EQ(rgb(x, rowY(0) + 1), 0xFFFFFFu);
    EXPECT_EQ(rgb(x, rowY(1) + 1), 0x7F7FBFu); // half navy over white
    EXPECT_EQ(rgb(x, rowY(3) + 1), 0xFFFFFFu); // half white over white
    // The drop marker lies over the top of its row: pixels 0 to 2 are tinted and pixel 3 shows the
    // background again.
    EXPECT_EQ(rgb(x, rowY(4)), 0xFF7F7Fu);     // half red bar, 3 pixels high
    EXPECT_EQ(rgb(x, rowY(4) + 2), 0xFF7F7Fu);
    EXPECT_EQ(rgb(x, rowY(4) + 3), 0xFFFFFFu);
    EXPECT_EQ(rgb(area.x1 + 80, rowY(1) + 1), 0xFFFFFFu); // beyond the line width
}

namespace {

// Column 2 of the fixture's list is editable; row 1 is selected.
struct EditingList : ListFixture {
    // Row 1 is selected beforehand because only a click on an already selected row opens the
    // editor. The log is emptied last, so the tests see just their own notices.
    EditingList()
    {
        list->setColumnEditable(2, true);
        list->setString(1, 2, "old", "sort");
        list->setSelection(1, true, false, false);
        editor = list->getEditor();
        log.notices.clear();
    }
    Point cellPoint(int row) const { return {area.x1 + 50, rowPoint(row).y}; }
    TextEditControl* editor = nullptr;
};

} // namespace

TEST_F(EditingList, ClickOnEditableCellOfSelectedRowOpensTheEditor)
{
    ASSERT_NE(editor, nullptr);
    // The editor is a control of its own on the form, and its ID is the list's ID with one bit
    // added.
    EXPECT_EQ(form.getControl(list->getID() | ListControl::kEditorIDBit), editor);
    EXPECT_FALSE(list->isInEditMode());
    click(*list, cellPoint(1).x, cellPoint(1).y, kPress);
    ASSERT_TRUE(list->isInEditMode());
    EXPECT_EQ(editor->getText(), "old");
    EXPECT_EQ(editor->getEditState(), TextEditControl::eEditing);
    EXPECT_TRUE(list->getCellPos(1, 2).encloses(editor->getPosition()));
    // The click still counts as an activation and reports the cell, and the editor opens as well.
    EXPECT_EQ(log.changes(), (std::vector<ListNotice>{{ListControl::eLstActivated, 1, 2, false}}));
}

TEST_F(EditingList, CommittedTextGoesIntoTheCell)
{
    ASSERT_TRUE(list->startEditMode(1, 2));
    editor->setText("new");
    editor->endEditMode(0, nullptr); // as Return does
    EXPECT_FALSE(list->isInEditMode());
    EXPECT_EQ(list->getEntry(1)->texts[2], "new");
    // A sort text kept from the old value would go on ordering the row by it, so the commit clears
    // it and sorting falls back to the cell text.
    EXPECT_EQ(list->getEntry(1)->sortTexts[2], ""); // the sort text goes with the edit
    EXPECT_EQ(log.changes(), (std::vector<ListNotice>{{ListControl::eLstEditAccepted, 1, 2, false}}));
}

TEST_F(EditingList, ClickElsewhereCommitsAndWheelIsSwallowed)
{
    ASSERT_TRUE(list->startEditMode(1, 2));
    editor->setText("typed");
    const int before = list->getScrollOffset().y;
    QZ::UIA::MouseWheelEventData wheel;
    wheel.delta = -3;
    // The wheel event is claimed but does not scroll, since the open editor would otherwise no
    // longer lie over its cell.
    EXPECT_TRUE(list->sendEvent(QZ::UIA::eEvtMouseWheel, &wheel));
    EXPECT_EQ(list->getScrollOffset().y, before);
    press(3, 0, kRelease); // a release elsewhere keeps the edit
    EXPECT_TRUE(list->isInEditMode());
    // The press does two things: it first commits the edit into row 1, then acts as a normal click
    // and selects row 3.
    press(3);
    EXPECT_FALSE(list->isInEditMode());
    EXPECT_EQ(list->getEntry(1)->texts[2], "typed");
    EXPECT_EQ(selectedRows(), (std::vector<int>{3}));
}

// Cancelling closes the editor without copying its text. A cancel with no edit open is allowed and
// still sends a notice, so listeners must be ready for row and column -1.
TEST_F(EditingList, CancelRestoresTheCell)
{
    ASSERT_TRUE(list->startEditMode(1, 2));
    editor->setText("dropped");
    list->cancelEditMode();
    EXPECT_FALSE(list->isInEditMode());
    EXPECT_EQ(editor->getEditState(), TextEditControl::eIdle);
    EXPECT_EQ(list->getEntry(1)->texts[2], "old");
    EXPECT_EQ(log.changes(), (std::vector<ListNotice>{{ListControl::eLstEditCancelled, 1, 2, false}}));
    list->cancelEditMode(); // nothing edited: row and column -1
    EXPECT_EQ(log.changes().back(), (ListNotice{ListControl::eLstEditCancelled, -1, -1, false}));
}

TEST_F(EditingList, RemovingTheListTakesTheEditorAlong)
{
    // The ID is worked out before the removal, as the list must not be used after it.
    const uint32_t editorID = list->getID() | ListControl::kEditorIDBit;
    form.removeControl(list->getID());
    EXPECT_EQ(form.getControl(editorID), nullptr);
}

TEST_F(ListControlTest, HeaderTextIsFittedToItsColumn)
{
    // Six glyphs of 6 px take 36 of the 40 px, so the header shows "abcde~", with 'e' as the fifth
    // glyph and the tilde as the sixth.
    list->setColumnHeaderText(0, "abcdefgh"); // 48 px in a 40-px column
    list->setColumnHeaderText(2, "xy");
    draw();
    const int y = area.y1 + 5;
    const int textX = area.x1 + 1; // the header item's left border
    EXPECT_EQ(pixel(textX + 1, y), glyphColor('a'));
    EXPECT_EQ(pixel(textX + 4 * 6 + 1, y), glyphColor('e'));
    EXPECT_EQ(pixel(textX + 5 * 6 + 1, y), glyphColor('~'));
    EXPECT_EQ(pixel(area.x1 + 46 + 1 + 1, y), glyphColor('x')); // column 2 follows the 0-px column's gap
    EXPECT_EQ(pixel(textX + 1, y + line), glyphColor('r')); // row 0 below the header line
    // Without a header the rows move up by one line, so the text of row 0 now appears where the
    // header text was.
    list->setHeaderHidden(true);
    draw();
    EXPECT_EQ(pixel(textX + 1, y), glyphColor('r'));
}

TEST_F(ListControlTest, InitialisingTheFormInitialisesTheListOnce)
{
    Form other;
    other.resize(Point(200, 150));
    other.setResourceManager(&resources);
    auto* top = new ListControl;
    top->getListItem().setFontID(kListFont);
    top->setID(5);
    top->setFormLayer(7); // its editor lands on layer 6, in front of it in the walk
    top->setPosition(Rect(0, 0, 200, 150));
    top->setColumnWidth(0, 40);
    top->resize(30, false);
    other.addControl(top);
    ASSERT_TRUE(other.init());
    // The list adds its editor while the form is being initialised. Exactly two controls show that
    // this happened once.
    EXPECT_EQ(other.getControls().size(), 2u);
    // One timer subscription: a drag at the row area's top scrolls 20 per tick.
    ListLog accepting;
    accepting.answer = true;
    top->addEventListener(&accepting);
    top->setDragAndDrop(true);
    top->setScrollOffset({0, -100});
    QZ::UIA::DragDropRequestEventData drag;
    drag.x = top->getDrawArea().x1 + 5;
    drag.y = top->getDrawArea().y1 + top->getLineHeight();
    top->sendEvent(QZ::UIA::eEvtDragOver, &drag);
    tick(other);
    // One tick moves the offset from -100 by 20 to -80. A second subscription would move it twice,
    // to -60.
    EXPECT_EQ(top->getScrollOffset().y, -80);
    // The list must leave the form while `accepting` still exists: locals are destroyed in reverse
    // order, so the listener would go before the form. The resource manager is detached only after
    // the controls that use it are gone.
    other.removeAllControls();
    other.setResourceManager(nullptr);
}

}  // namespace ListControl_test
