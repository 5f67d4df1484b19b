// The default skinned list: row geometry from its items and icons, sort
// directions, selection modes and the drawing of its panels.
#include "ControlTestKit.h"

#include "xgl/src/Detail/ListControlDefImpl_XGL.h"

#include <string>
#include <vector>

using namespace xgl_test;
using QZ::XGL::DETAIL::ListControlDefImpl;

namespace {

// Rows of text cells "r<row>c<col>"; selection in a vector.
struct TextList : ListControlDefImpl {
    explicit TextList(int rows, int cols = 2) : selected(size_t(rows), false), cols(cols) {}
    int getNumRows() const override { return int(selected.size()); }
    int getNumCols() const override { return cols; }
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
    int cellType = eCellText;
};

} // namespace

TEST(ListControlDefImpl, RowHeightFollowsTheListItem)
{
    TextList list(3);
    // No font: a character height of 8 plus the text borders.
    list.setListTextBorderTop(2);
    list.setListTextBorderBottom(2);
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
    for (const Case& c : {Case{1, 1, 1}, Case{2, -1, -1}, Case{1, 5, 0}, Case{3, 0, 0}}) {
        list.setColumnSortDirection(c.col, c.set);
        EXPECT_EQ(list.getColumnSortDirection(c.col), c.read) << "column " << c.col << " set " << c.set;
    }
    EXPECT_EQ(list.getColumnSortDirection(2), -1);
}

TEST(ListControlDefImpl, SelectionModes)
{
    struct Case {
        QZ::XGL::eSelectionMode mode;
        bool allowed, multiple;
    };
    for (const Case& c : {Case{QZ::XGL::eSelectionNone, false, false}, Case{QZ::XGL::eSelectionSingle, true, false},
                          Case{QZ::XGL::eSelectionMultiple, true, true}}) {
        TextList list(2);
        list.setSelectionMode(c.mode);
        EXPECT_EQ(list.isSelectionAllowed(), c.allowed);
        EXPECT_EQ(list.isMultipleSelectionAllowed(), c.multiple);
    }
}
