// The scope: its flat start, traces with gaps, bars and middle bars drawn
// where they belong, copies bounded by its columns, columns that follow
// the width, and its records.
#include "ControlTestKit.h"

#include "xgl/src/Controls/GenericControl_XGL.h"
#include "xgl/src/Controls/ScopeControl_XGL.h"

namespace ScopeControl_test {

using namespace xgl_test;

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;

// The drawing tests place a scope with make, draw the form and read the surface back one column at
// a time with rowsOf. The right and bottom edges of the rectangle are exclusive, so a scope w wide
// covers columns 10 to 9 + w, and a value v falls on row 9 + h - v: with h = 41, the value 20 is
// on row 30.
struct Scope : FormSurface {
    // A scope at (10, 10) of the given size, colour red, line colour green.
    ScopeControl* make(int32_t w, int32_t h, ScopeControl::eBehaviour behaviour)
    {
        auto* s = place(new ScopeControl);
        s->setPosition(Rect(10, 10, 10 + w, 10 + h));
        s->setColor(kRed);
        s->setLineColor(kGreen);
        s->setBehaviour(behaviour);
        return s;
    }
    // The rows of column x (from y0 to y1 exclusive) that hold the colour.
    std::vector<int32_t> rowsOf(int32_t x, int32_t y0, int32_t y1, uint32_t color)
    {
        // The rows come out from top to bottom, so comparing the result with a full list also
        // proves that no other row in the range holds the colour.
        std::vector<int32_t> rows;
        for (int32_t y = y0; y < y1; ++y)
            if (pixel(x, y) == color)
                rows.push_back(y);
        return rows;
    }
};

// Both ends are included, unlike in rowsOf: span(26, 29) is four rows.
std::vector<int32_t> span(int32_t from, int32_t to)
{
    std::vector<int32_t> out;
    for (int32_t y = from; y <= to; ++y)
        out.push_back(y);
    return out;
}

} // namespace

TEST_F(Scope, AFreshScopeShowsAFlatLineAcrossTheMiddle)
{
    ScopeControl* s = make(100, 41, ScopeControl::eOscilloscope);
    // The flat line sits at half the height, 41 / 2 = 20, with one value for each column of the
    // width.
    EXPECT_EQ(s->getData(), std::vector<int32_t>(100, 20));
    draw();
    for (int32_t x : {10, 60, 108})
        EXPECT_EQ(rowsOf(x, 0, 150, kRed), std::vector<int32_t>{30}) << x;
    EXPECT_EQ(rowsOf(109, 0, 150, kRed), std::vector<int32_t>{}); // no column follows the last
}

TEST_F(Scope, ATraceSkipsColumnsWithoutAPoint)
{
    ScopeControl* s = make(4, 20, ScopeControl::eOscilloscope);
    // The value uint32_t(-1) marks a column without a point.
    const uint32_t values[] = {0, 0, uint32_t(-1), 5};
    s->setData(values, 4);
    draw();
    const int32_t bottom = 29;
    EXPECT_EQ(rowsOf(10, 0, 150, kRed), std::vector<int32_t>{bottom});
    // Column 11 still shows its own point although the column after it is a gap.
    EXPECT_EQ(rowsOf(11, 0, 150, kRed), std::vector<int32_t>{bottom});
    EXPECT_EQ(rowsOf(12, 0, 150, kRed), std::vector<int32_t>{});
    // The value 5 would be row 24, but column 13 is the last one and has no next column to run to.
    EXPECT_EQ(rowsOf(13, 0, 150, kRed), std::vector<int32_t>{});
}

TEST_F(Scope, BarsStandOnTheBottomRowAndStopBelowTheTop)
{
    ScopeControl* s = make(4, 20, ScopeControl::eSpectrum);
    // A bar of value v reaches from the bottom row 29 up to row 29 - v, so 3 fills rows 26 to 29,
    // while 0 draws nothing. The value 20 would reach row 9, one above the scope, and is cut at
    // row 10 just like 500.
    const uint32_t values[] = {0, 3, 20, 500};
    s->setData(values, 4);
    draw();
    EXPECT_EQ(rowsOf(10, 0, 150, kRed), std::vector<int32_t>{});
    EXPECT_EQ(rowsOf(11, 0, 150, kRed), span(26, 29));
    EXPECT_EQ(rowsOf(12, 0, 150, kRed), span(10, 29));
    EXPECT_EQ(rowsOf(13, 0, 150, kRed), span(10, 29));
}

TEST_F(Scope, MiddleBarsGrowUpOrDownFromTheMiddle)
{
    // 40 high: top 10, bottom row 49, middle row 30. A see-through line
    // colour leaves the bars alone on the surface.
    ScopeControl* s = make(3, 40, ScopeControl::eSpectrumMiddle);
    s->setLineColor(0);
    // Half of the height is 20. The value 25 lies above it and fills rows 24 to 29, the value 10
    // lies below it and fills rows 30 to 39, and 20 itself leaves no bar.
    const uint32_t values[] = {25, 10, 20};
    s->setData(values, 3);
    draw();
    const int32_t top = 10;
    const int32_t bottom = 50;
    EXPECT_EQ(rowsOf(10, 0, 150, kRed), span(bottom - 26, top + 19));
    EXPECT_EQ(rowsOf(11, 0, 150, kRed), span(top + 20, top + 29));
    EXPECT_EQ(rowsOf(12, 0, 150, kRed), std::vector<int32_t>{});
}

TEST_F(Scope, TheTraceGoesOverTheBars)
{
    ScopeControl* s = make(3, 40, ScopeControl::eSpectrumTrace);
    // The value 10 is row 49 - 10 = 39. The bar alone would be red there too, so finding green on
    // that row shows that the line is drawn after the bars.
    const uint32_t values[] = {10, 10, 10};
    s->setData(values, 3);
    draw();
    EXPECT_EQ(rowsOf(10, 0, 150, kGreen), std::vector<int32_t>{39});
    EXPECT_EQ(rowsOf(10, 0, 150, kRed), span(40, 49));
}

TEST_F(Scope, CopiesStopAtTheColumnsAndTheColumnsFollowTheWidth)
{
    ScopeControl* s = make(4, 20, ScopeControl::eOscilloscope);
    const uint32_t many[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    s->setData(many, 10);
    EXPECT_EQ(s->getData(), (std::vector<int32_t>{1, 2, 3, 4}));
    // A copy shorter than the width replaces only the leading columns; 3 and 4 stay from the copy
    // before.
    const uint32_t few[] = {7, 7};
    s->setData(few, 2);
    EXPECT_EQ(s->getData(), (std::vector<int32_t>{7, 7, 3, 4}));
    // The width goes from 4 to 9 columns. The old values are not carried over: the data starts
    // again as a flat line at half the height, 20 / 2 = 10.
    s->setPosition(Rect(10, 10, 19, 30));
    EXPECT_EQ(s->getData(), std::vector<int32_t>(9, 10));
    s->setData(many, 10);
    EXPECT_EQ(s->getData().back(), 9);
    ScopeControl unplaced;
    unplaced.setData(many, 10); // no columns before it is on a form: nothing
    EXPECT_TRUE(unplaced.getData().empty());
}

TEST_F(Scope, RecordsOfEveryVersion)
{
    // What each version must give back. Fields that a record lacks are filled on reading: version
    // 3 gets a white line colour, and versions 2 and 1 use the scope's colour for the line.
    const struct {
        uint32_t version;
        bool reads;
        uint32_t color, lineColor;
        ScopeControl::eBehaviour behaviour;
    } cases[] = {
        {4, true, kRed, kGreen, ScopeControl::eSpectrumTrace},
        {3, true, kRed, 0xFFFFFFFF, ScopeControl::eSpectrum},
        {2, true, kRed, kRed, ScopeControl::eOscilloscope},
        {1, true, 0xFF0000FF, 0xFF0000FF, ScopeControl::eOscilloscope},
        {0, false, 0, 0, ScopeControl::eOscilloscope},
        {5, false, 0, 0, ScopeControl::eOscilloscope},
    };
    for (const auto& c : cases) {
        Record record;
        if (c.version == 4) {
            ScopeControl out;
            out.setColor(kRed);
            out.setLineColor(kGreen);
            out.setBehaviour(ScopeControl::eSpectrumTrace);
            ASSERT_TRUE(out.write(record.out));
        } else {
            // Older records are built by hand, since write is used only for version 4 here: first
            // the base control's part, then the version number, then the fields that version had.
            GenericControl().write(record.out);
            record.out.writeU32(c.version);
            if (c.version >= 2)
                record.out.writeU32(kRed);
            if (c.version == 3) {
                record.out.writeBoolean(true);
                DETAIL::PanelItem().write(record.out);
            }
        }
        ScopeControl in;
        // Version 1 stores no colour, so this one must survive the read and also become the line
        // colour.
        in.setColor(0xFF0000FF);
        ASSERT_EQ(in.read(record.in()), c.reads) << c.version;
        if (!c.reads)
            continue;
        EXPECT_EQ(in.getColor(), c.color) << c.version;
        EXPECT_EQ(in.getLineColor(), c.lineColor) << c.version;
        EXPECT_EQ(in.getBehaviour(), c.behaviour) << c.version;
    }
}

}  // namespace ScopeControl_test
