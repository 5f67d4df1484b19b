// The default skinned list: row geometry from its items and icons, sort
// directions, selection modes and the drawing of its panels.
#include "ControlTestKit.h"

#include "SkinTestKit.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"
#include "xgl/src/Controls/ValueEditControl_XGL.h"
#include "xgl/src/Detail/ListControlDefImpl_XGL.h"
#include "xgl/src/Fonts/Font_XGL.h"
#include "xgl/src/Init_XGL.h"

#include <string>
#include <vector>

namespace ListControlDefImpl_test {

using namespace xgl_test;
using QZ::XGL::DETAIL::ListControlDefImpl;

namespace {

// Rows of text cells "r<row>c<col>"; selection in a vector.
struct TextList : ListControlDefImpl {
    // The row count is not stored: getNumRows() takes it from the size of `selected`, so the two
    // cannot disagree.
    explicit TextList(int rows, int cols = 2) : selected(size_t(rows), false), cols(cols) {}
    int getNumRows() const override { return int(selected.size()); }
    int getNumCols() const override { return cols; }
    // at() checks the index, so a row outside the list throws and fails the test instead of
    // touching memory beyond the vector.
    void setRowSelected(int row, bool on) override { selected.at(size_t(row)) = on; }
    bool getRowSelected(int row) const override { return selected.at(size_t(row)); }
    void getCellValue(int row, int col, AlphaNumericalValue& value) override
    {
        value.setString("r" + std::to_string(row) + "c" + std::to_string(col));
    }
    std::string getHeaderText(int col) override { return "h" + std::to_string(col); }
    int getCellType(int) const override { return cellType; }

    std::vector<bool> selected;
    int cols;
    // One type serves every column. The editing tests change it before the list goes on the form,
    // since it decides which editor a cell gets.
    int cellType = eCellText;
};

} // namespace

TEST(ListControlDefImpl, RowHeightFollowsTheListItem)
{
    TextList list(3);
    // No font: a character height of 8 plus the text borders.
    list.setListTextBorderTop(2);
    list.setListTextBorderBottom(2);
    // The item is 8 + 2 + 2 = 12 high and the line adds the spacing of 2, giving 14. The header
    // height checked below leaves the spacing out.
    EXPECT_EQ(list.getLineHeight(), 2 + 12);
    list.setHeaderTextBorderTop(3);
    EXPECT_EQ(list.getHeaderHeight(), 12); // 8 + 3 + the default border 1
    EXPECT_EQ(list.getLineSpacing(), 2);
    EXPECT_EQ(list.getColumnSpacing(), 2);
}

TEST(ListControlDefImpl, SortDirectionsAsSigns)
{
    TextList list(1, 4);
    struct Case {
        int col, set, read;
    };
    // Only 1 and -1 are kept as directions. Column 1 is set twice: it first holds 1, then 5 turns
    // it into 0, so an unknown value replaces the old direction instead of being ignored.
    for (const Case& c : {Case{1, 1, 1}, Case{2, -1, -1}, Case{1, 5, 0}, Case{3, 0, 0}}) {
        list.setColumnSortDirection(c.col, c.set);
        EXPECT_EQ(list.getColumnSortDirection(c.col), c.read) << "column " << c.col << " set " << c.set;
    }
    // Column 2 still holds its -1 after columns 1 and 3 were set later, so each column keeps its
    // own direction.
    EXPECT_EQ(list.getColumnSortDirection(2), -1);
}

TEST(ListControlDefImpl, SelectionModes)
{
    struct Case {
        QZ::XGL::eSelectionMode mode;
        bool allowed, multiple;
    };
    // Both queries are derived from the one mode, and single selection is the case that separates
    // them: selecting is allowed, selecting several rows is not.
    for (const Case& c : {Case{QZ::XGL::eSelectionNone, false, false}, Case{QZ::XGL::eSelectionSingle, true, false},
                          Case{QZ::XGL::eSelectionMultiple, true, true}}) {
        TextList list(2);
        list.setSelectionMode(c.mode);
        EXPECT_EQ(list.isSelectionAllowed(), c.allowed);
        EXPECT_EQ(list.isMultipleSelectionAllowed(), c.multiple);
    }
}

namespace {

// All three colours have full alpha, so a drawn pixel can be compared with the constant itself,
// without any blending.
constexpr uint32_t kRowColor = 0xFF2040C0;
constexpr uint32_t kSelectionColor = 0xFF30C040;
constexpr uint32_t kListBackground = 0xFF101010;

// A text list on a form with skin resources: rows 8 + 2 + 2 = 12 high, 2
// apart, the header alike; the first row starts at 3 + 12 + 2.
struct DefList : SkinResourcesFixture {
    // Borders, colours and icon are set before place() puts the list on the form. The list is kept
    // in `list` too, so the tests may ignore the return value.
    TextList* make(int rows, uint32_t iconID = 0)
    {
        auto* created = new TextList(rows);
        created->setPosition(Rect(0, 0, 200, 150));
        created->setListTextBorderTop(2);
        created->setListTextBorderBottom(2);
        created->setHeaderTextBorderTop(2);
        created->setHeaderTextBorderBottom(2);
        created->setListColor(kRowColor);
        created->setListSelectionColor(kSelectionColor);
        created->setBackgroundColor(kListBackground);
        created->setIcon1PictureID(iconID);
        created->addEventListener(&events);
        list = place(created);
        return list;
    }
    // The top pane border is 3, then the header and each row take 12 plus the spacing of 2. Row 2,
    // for example, starts at 3 + 14 + 28 = 45.
    static int rowTop(int row) { return 3 + 14 + 14 * row; }
    TextList* list = nullptr;
    RecordingListener events;
};

} // namespace

// The taller of icon and text item sets the row height: max(16, 12) = 16, and with the spacing the
// line is 18. The picture's use count shows that the list holds it once while on the form and
// gives it back when removed.
TEST_F(DefList, IconsRaiseTheLineHeight)
{
    addStrip(7, 16, 16, 3);
    make(3, 7);
    // Icon 16 over an item of 12, line spacing 2.
    EXPECT_EQ(list->getLineHeight(), 18);
    EXPECT_EQ(list->getStandardRowHeight(), 16);
    EXPECT_EQ(list->getIconHeight(), 16);
    EXPECT_EQ(list->getIconsWidth(), 16 + 1);
    EXPECT_EQ(useCount(7), 1u);
    form.removeAllControls();
    EXPECT_EQ(useCount(7), 0u);
}

// Row 0 covers y 17 to 28 and row 1 starts at 31, so the pixel one above row 1, at 30, lies in the
// gap of two lines where the background must show through.
TEST_F(DefList, RowsDrawInTheirLooksOverTheBackground)
{
    make(4);
    list->setRowSelected(1, true);
    draw();
    EXPECT_EQ(list->getStandardRowHeight(), 12);
    EXPECT_EQ(pixel(10, rowTop(0) + 1), kRowColor);
    EXPECT_EQ(pixel(10, rowTop(1) + 1), kSelectionColor);
    EXPECT_EQ(pixel(10, rowTop(1) - 1), kListBackground); // the line spacing
    EXPECT_EQ(pixel(1, 1), kListBackground);              // the pane border
}

// The tilde counts towards the width. At 55 it takes 10 and leaves 45, enough for four glyphs of
// 10, hence "Hell~". At 15 only the tilde fits, and at 5 not even that, so the text becomes empty.
// "Hello" needs exactly 50 and stays whole.
TEST_F(DefList, ShrinkStringCutsToTheWidthWithATilde)
{
    addFont(3, 4, 12); // fixed glyphs 10 wide
    make(1);
    list->setListFontID(3);
    const QZ::XGL::Font* font = list->getListFont();
    ASSERT_NE(font, nullptr);
    struct Case {
        const char* text;
        int width;
        const char* shown;
    };
    for (const Case& c : {Case{"Hello", 50, "Hello"}, Case{"", 5, ""}, Case{"HelloWorld!", 55, "Hell~"},
                          Case{"HelloWorld!", 15, "~"}, Case{"HelloWorld!", 5, ""}}) {
        std::string text = c.text;
        ListControlDefImpl::shrinkString(text, c.width, font);
        EXPECT_EQ(text, c.shown) << c.text << " in " << c.width;
    }
    // Without a font nothing can be measured, so the text stays as it is even for a width of 1.
    std::string unchanged = "abc";
    ListControlDefImpl::shrinkString(unchanged, 1, nullptr);
    EXPECT_EQ(unchanged, "abc");
}

TEST_F(DefList, RecordRoundTripsInTheNewestLayout)
{
    // The values have to differ from what a new list holds, or a field that was never read would
    // pass unnoticed. A standard column width left unread, for instance, is 100, not 77.
    TextList written(1);
    written.setHideHeader(true);
    written.setSelectionMode(QZ::XGL::eSelectionMultiple);
    written.setStandardColumnWidth(77);
    written.setColumnSpacing(4);
    written.setListSelectionColor(0xFF123456);
    written.setIcon2PictureID(9);
    written.setGrid(true);
    Record record;
    ASSERT_TRUE(written.write(record.out));

    TextList read(1);
    ASSERT_TRUE(read.read(record.in()));
    EXPECT_TRUE(read.getHideHeader());
    EXPECT_EQ(read.getSelectionMode(), QZ::XGL::eSelectionMultiple);
    EXPECT_EQ(read.getStandardColumnWidth(), 77);
    EXPECT_EQ(read.getColumnSpacing(), 4);
    EXPECT_EQ(read.getListSelectionColor(), 0xFF123456u);
    EXPECT_EQ(read.getIcon2PictureID(), 9u);
    EXPECT_TRUE(read.getGrid());
}

// The header flag and the standard column width are set but have no place in the old layout, so
// the reading list keeps its own values, false and 100. Line spacing and background colour do
// travel with it.
TEST_F(DefList, OldWriteVersionsWriteVersionElevenWhichLeavesTheNewFieldsAlone)
{
    TextList written(1);
    written.setHideHeader(true);
    written.setStandardColumnWidth(77);
    written.setLineSpacing(6);
    written.setBackgroundColor(0x00FFFFFF); // no alpha: the background is not drawn
    QZ::XGL::Lib::setWriteVersion(QZ::XGL::Lib::eWriteVersion3000004);
    Record record;
    // The write version is a setting of the whole library. The result is kept and checked only
    // after the newest version is restored, because a failing ASSERT_TRUE leaves the test at once
    // and later tests would go on writing the old layout.
    const bool done = written.write(record.out);
    QZ::XGL::Lib::setWriteVersion(QZ::XGL::Lib::eWriteVersionNewest);
    ASSERT_TRUE(done);
    QZ::GP::MemoryStream& in = record.in();

    TextList read(1);
    ASSERT_TRUE(read.read(in));
    EXPECT_FALSE(read.getHideHeader());
    EXPECT_EQ(read.getStandardColumnWidth(), 100);
    EXPECT_EQ(read.getLineSpacing(), 6);
    // The draw mode is not taken from a setter here: it follows from the colour in the record,
    // whose alpha is 0.
    EXPECT_EQ(read.getBackgroundDrawMode(), eDrawNothing);
    // The row height follows the read line spacing: item 10 (8 + borders 1).
    EXPECT_EQ(read.getStandardRowHeight(), 10);
}

TEST_F(DefList, RecordVersionsOutsideNineToTwelveAreRefused)
{
    // These are the nearest versions on either side of the accepted range, so a limit that is off
    // by one shows up.
    for (uint32_t version : {8u, 13u}) {
        Record record;
        // The qualified call writes just the base class part, which comes first in a list's
        // record. The version number follows it, so read() gets as far as the version check and
        // fails there.
        TextList(1).Control::write(record.out);
        record.out.writeU32(version);
        TextList read(1);
        EXPECT_FALSE(read.read(record.in())) << "version " << version;
    }
}

namespace {

// Cells are editable; the editor set up over a cell is recorded.
struct EditableList : TextList {
    using TextList::TextList;
    bool isCellEditable(int, int) const override { return true; }
    void getCellValue(int row, int col, AlphaNumericalValue& value) override
    {
        // The number encodes its cell: row 1, column 2 gives 12, so a test can tell from the
        // editor's value which cell was fetched.
        if (cellType == eCellNumeric)
            value = AlphaNumericalValue(row * 10 + col, QZ::XGL::eValueModeInt);
        else
            TextList::getCellValue(row, col, value);
    }
};

// Logs each event in order, along with the editor announced and the cells named. The data pointer
// is cast only after the event is known, since its real type depends on the event.
struct EditorSeen : ControlListener {
    bool onControlEvent(uint32_t, uint32_t event, ControlEventData* data) override
    {
        events.push_back(event);
        if (event == ListControlDefImpl::kEditorSetUp)
            editor = static_cast<ListControlDefImpl::EditorEventData*>(data)->editor;
        if (event == 100001 || event == 100110) {
            const auto* e = static_cast<ListControlDefImpl::ListControlEventData*>(data);
            cells.emplace_back(e->getRow(), e->getCol());
        }
        return false;
    }
    std::vector<uint32_t> events;
    Control* editor = nullptr;
    std::vector<std::pair<int, int>> cells;
};

// makeEditable() returns the list and does not store it, so DefList::list stays null in these
// tests and each one works with a local `list`. Events go to `seen`, not to `events`.
struct DefListEditing : DefList {
    EditableList* makeEditable(int type)
    {
        auto* created = new EditableList(4);
        created->cellType = type;
        created->setPosition(Rect(0, 0, 200, 150));
        created->addEventListener(&seen);
        place(created);
        return created;
    }
    EditorSeen seen;
};

} // namespace

TEST_F(DefListEditing, TextCellsOpenTheTextEditorOverTheCell)
{
    EditableList* list = makeEditable(ListControlDefImpl::eCellText);
    QZ::XGL::TextEditControl* editor = list->getTextEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getID(), ListControlDefImpl::kTextEditorID);
    // The editor already exists once the list is on the form, but stays hidden until
    // startEditMode() moves it over a cell.
    EXPECT_FALSE(editor->isVisible());

    ASSERT_TRUE(list->startEditMode(2, 1));
    EXPECT_EQ(seen.events, (std::vector<uint32_t>{100109, ListControlDefImpl::kEditorSetUp}));
    EXPECT_EQ(seen.editor, editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->getPosition(), list->getCellPos(2, 1));
    EXPECT_EQ(editor->getText(), "r2c1");
    EXPECT_NE(editor->getEditState(), QZ::XGL::TextEditControl::eIdle);

    // The editor's commit reaches the listeners as the list's, for the edit cell.
    editor->endEditMode(0, nullptr);
    EXPECT_FALSE(list->isInEditMode());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->getPosition().getTopLeft(), Point(0, 0));
    // Two events name a cell on commit and both name the edited one, so the list must still know
    // its edit cell while it sends them. The last one sent is 100110.
    EXPECT_EQ(seen.cells, (std::vector<std::pair<int, int>>{{2, 1}, {2, 1}}));
    EXPECT_EQ(seen.events.back(), 100110u);
}

TEST_F(DefListEditing, NumericCellsInSliderModeAreDraggedNotTyped)
{
    EditableList* list = makeEditable(ListControlDefImpl::eCellNumeric);
    QZ::XGL::ValueEditControl* editor = list->getValueEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getSliderMode(), QZ::XGL::ValueEditControl::eSliderModeLinear);
    list->enableDragSource(true);
    // In slider mode a drag on a numeric cell changes its value, so the cell does not count as a
    // drag source although dragging is enabled for the list.
    EXPECT_FALSE(list->isCellDragSource(1, 0));

    ASSERT_TRUE(list->startEditMode(1, 2));
    EXPECT_EQ(seen.editor, editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->getValue().getInt(), 12);
    // The editor is visible but idle: in slider mode it waits for the mouse, while the same call
    // with the slider off, further down, puts it into a typing state.
    EXPECT_EQ(editor->getEditState(), QZ::XGL::ValueEditControl::eIdle);
    list->endEditMode(false);
    EXPECT_FALSE(editor->isVisible());

    editor->setSliderMode(QZ::XGL::ValueEditControl::eSliderModeNone);
    EXPECT_TRUE(list->isCellDragSource(1, 0));
    ASSERT_TRUE(list->startEditMode(3, 0));
    EXPECT_NE(editor->getEditState(), QZ::XGL::ValueEditControl::eIdle);
}

// Edit mode starts even when the cell type has no editor. The set-up event still goes out,
// carrying a null editor, so a listener must check the pointer before using it. `seen.editor`
// starts as null too, so the event list is the proof that the announcement came.
TEST_F(DefListEditing, CellTypesWithoutEditorAnnounceNone)
{
    EditableList* list = makeEditable(1);
    ASSERT_TRUE(list->startEditMode(0, 0));
    EXPECT_EQ(seen.events, (std::vector<uint32_t>{100109, ListControlDefImpl::kEditorSetUp}));
    EXPECT_EQ(seen.editor, nullptr);
    EXPECT_FALSE(list->getTextEditor()->isVisible());
    EXPECT_FALSE(list->getValueEditor()->isVisible());
}

TEST_F(DefList, SelectedEntryIsTheAnchorOfASingleSelection)
{
    make(5);
    EXPECT_EQ(list->getSelectedEntry(), -1);
    // The point is two pixels into row 2, at y 47, and the click makes that row the anchor.
    click(*list, 20, rowTop(2) + 2, kPress);
    EXPECT_EQ(list->getSelectedEntry(), 2);
    list->setSelection(4, true, true, false);
    // Row 4 was selected by a call and not by a click, and the entry now reads -1, not 4. A caller
    // cannot use getSelectedEntry() to find rows selected this way.
    EXPECT_EQ(list->getSelectedEntry(), -1);
    list->clearSelection(false);
    // The vector belongs to the test's list, so the base class can only have emptied it through
    // setRowSelected(), row by row.
    EXPECT_EQ(list->selected, std::vector<bool>(5, false));
}

}  // namespace ListControlDefImpl_test
