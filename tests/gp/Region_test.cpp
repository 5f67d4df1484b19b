/*
 * Checks set operations on regions made of rectangles. A region holds either one bare rectangle,
 * with no list items, or a list ordered in horizontal bands, and the tests look at both forms.
 * Exact cases pin down merging, shared operands, copying and edge rules; a random test then
 * compares results with a plain bitmap. List items come from a shared, counted pool that has to be
 * initialised before regions build lists and must outlive them, so the fixture opens it before
 * each test and closes it after the test's locals are gone.
 */
#include "gp/src/Common/Region_GP.h"
#include "gp/src/Common/RegularAllocatorDA_GP.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace Region_test {

using QZ::GP::Rect;
using QZ::GP::Region;

namespace {

// Every test here holds the item pool for its duration.
class RegionTest : public ::testing::Test {
protected:
    // ASSERT in SetUp keeps the test body from running when the pool cannot be made.
    void SetUp() override { ASSERT_TRUE(Region::init()); }
    void TearDown() override { Region::deInit(); }
};

// Uses the iterators and not the item list, as a region in rectangle form has no items to walk.
std::vector<Rect> rectsOf(const Region& r)
{
    return {r.begin(), r.end()};
}

// out is operand and result at once, so this helper relies on the aliasing that
// OutputMayBeAnOperand checks. Touching rectangles may merge, so the result can have fewer items
// than were passed.
Region unionOf(std::initializer_list<Rect> rects)
{
    Region out;
    for (const Rect& r : rects)
        Region::add(out, out, Region(r));
    return out;
}

// The list invariants every operation keeps, and bounds, count and area.
void expectWellFormed(const Region& region)
{
    std::vector<Rect> list;
    int count = 0;
    for (const Region::Item* item = region.getHead(); item; item = item->pNext) {
        list.push_back(item->value);
        ++count;
    }
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(region.getCount(), count);
    // No items means either an empty region or one in rectangle form. Only the empty one has fixed
    // bounds to check, and neither has bands.
    if (list.empty()) {
        if (region.isEmpty()) {
            EXPECT_EQ(region.getBounds(), Rect());
        }
        return;
    }
    Rect bounds = list.front();
    int area = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const Rect& r = list[i];
        ASSERT_FALSE(r.isEmpty());
        area += r.getWidth() * r.getHeight();
        bounds = Rect(std::min(bounds.x1, r.x1), std::min(bounds.y1, r.y1), std::max(bounds.x2, r.x2),
                      std::max(bounds.y2, r.y2));
        if (i == 0)
            continue;
        const Rect& p = list[i - 1];
        // The same top means the same band. In the holed square below, (0,2,2,4) and (4,2,10,4)
        // form the band from 2 to 4.
        if (p.y1 == r.y1) {
            EXPECT_EQ(p.y2, r.y2) << "rectangles of a band share their bottom";
            // Equal values pass, so this check accepts neighbours that touch and rejects only
            // overlap or wrong order.
            EXPECT_LE(p.x2, r.x1) << "rectangles of a band neither overlap nor go backwards";
        } else {
            // Equal values are bands that touch, a larger top leaves a gap; both are allowed.
            EXPECT_LE(p.y2, r.y1) << "bands do not overlap";
        }
    }
    EXPECT_EQ(region.getBounds(), bounds);
    EXPECT_EQ(region.getArea(), area);

    // Touching bands never have the same x-intervals.
    std::vector<std::vector<Rect>> bands;
    // The list is sorted by band, so a change of y1 is enough to start a new group.
    for (const Rect& r : list) {
        if (bands.empty() || bands.back().front().y1 != r.y1)
            bands.emplace_back();
        bands.back().push_back(r);
    }
    for (size_t b = 1; b < bands.size(); ++b) {
        const auto& up = bands[b - 1];
        const auto& down = bands[b];
        // Bands with a gap between them, or with different numbers of rectangles, cannot be
        // merged, so they need no comparison.
        if (up.front().y2 != down.front().y1 || up.size() != down.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < up.size(); ++i)
            same = same && up[i].x1 == down[i].x1 && up[i].x2 == down[i].x2;
        EXPECT_FALSE(same) << "touching bands with equal intervals must be merged";
    }
}

TEST_F(RegionTest, TouchingRectanglesMergeInABandAndAcrossBands)
{
    Region sideBySide;
    Region::add(sideBySide, Region(Rect(0, 0, 10, 10)), Region(Rect(10, 0, 20, 10)));
    EXPECT_EQ(rectsOf(sideBySide), std::vector<Rect>{Rect(0, 0, 20, 10)});
    // The merged result is a list of one item, not the rectangle form, for which the count would
    // be 0.
    EXPECT_EQ(sideBySide.getCount(), 1);

    Region stacked;
    Region::add(stacked, Region(Rect(0, 0, 10, 10)), Region(Rect(0, 10, 10, 20)));
    EXPECT_EQ(rectsOf(stacked), std::vector<Rect>{Rect(0, 0, 10, 20)});
    EXPECT_EQ(stacked.getCount(), 1);
}

TEST_F(RegionTest, DifferenceOfAHoleGivesThreeBands)
{
    Region out;
    // The hole splits the square at y = 2 and y = 4: a full band, a band of two pieces left and
    // right of the hole, and a full band. The area is 100 - 2 * 2 = 96.
    Region::sub(out, Region(Rect(0, 0, 10, 10)), Region(Rect(2, 2, 4, 4)));
    const std::vector<Rect> expected{Rect(0, 0, 10, 2), Rect(0, 2, 2, 4), Rect(4, 2, 10, 4), Rect(0, 4, 10, 10)};
    EXPECT_EQ(rectsOf(out), expected);
    EXPECT_EQ(out.getBounds(), Rect(0, 0, 10, 10));
    EXPECT_EQ(out.getArea(), 96);
    expectWellFormed(out);
}

TEST_F(RegionTest, IntersectionOfTwoRectanglesStaysInRectangleForm)
{
    Region out;
    Region::intersect(out, Region(Rect(0, 0, 10, 10)), Region(Rect(5, 5, 20, 20)));
    EXPECT_EQ(out.getBounds(), Rect(5, 5, 10, 10));
    // Two plain rectangles meet in at most one rectangle, so no item is taken from the pool.
    EXPECT_EQ(out.getHead(), nullptr);
    EXPECT_TRUE(out.isRect());

    // The right edge is exclusive, so rectangles that touch at x = 10 share nothing. out still
    // holds the earlier result, whose bounds have to be cleared.
    Region::intersect(out, Region(Rect(0, 0, 10, 10)), Region(Rect(10, 0, 20, 10)));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(out.getBounds(), Rect());
}

TEST_F(RegionTest, FastPathsCopyWithoutBandSweep)
{
    const Region big(Rect(0, 0, 100, 100));
    // Built in a lambda called at once, so the holed region can be const and no later step can
    // change the value it is compared with.
    const Region holed = [] {
        Region r;
        Region::sub(r, Region(Rect(10, 10, 30, 30)), Region(Rect(15, 15, 20, 20)));
        return r;
    }();

    Region out;
    // holed lies within (0,0,100,100), so the union is big itself and stays without items.
    Region::add(out, big, holed); // a single rectangle containing b
    EXPECT_TRUE(out.isRect());
    EXPECT_EQ(out.getHead(), nullptr);
    EXPECT_EQ(out.getBounds(), big.getBounds());

    Region::add(out, holed, holed); // same object
    EXPECT_TRUE(out.equals(holed));

    Region::intersect(out, big, holed); // a single rectangle containing b: b
    EXPECT_TRUE(out.equals(holed));

    // The bounds end at 30 and begin at 50, so nothing can be cut away.
    Region::sub(out, holed, Region(Rect(50, 50, 60, 60))); // bounds apart: a
    EXPECT_TRUE(out.equals(holed));

    Region::sub(out, holed, Region()); // empty subtrahend: a
    EXPECT_TRUE(out.equals(holed));
}

// Each operation runs three times: into a separate region, into its first operand and into its
// second. Both sides matter since subtraction is not symmetric, and an operation that overwrote
// its output while still reading would differ from the separate result.
TEST_F(RegionTest, OutputMayBeAnOperand)
{
    const Region a = unionOf({Rect(0, 0, 10, 10), Rect(20, 5, 30, 15)});
    const Region b = unionOf({Rect(5, 5, 25, 8), Rect(0, 12, 40, 14)});

    // 0 is union, 1 is difference, 2 is intersection.
    for (int op = 0; op < 3; ++op) {
        auto run = [op](Region& out, const Region& x, const Region& y) {
            if (op == 0)
                Region::add(out, x, y);
            else if (op == 1)
                Region::sub(out, x, y);
            else
                Region::intersect(out, x, y);
        };
        Region separate;
        run(separate, a, b);
        // Works on copies, because the run overwrites the operand and a and b are needed again for
        // the next operation.
        Region asFirst(a);
        run(asFirst, asFirst, b);
        Region asSecond(b);
        run(asSecond, a, asSecond);
        EXPECT_TRUE(asFirst.equals(separate)) << "operation " << op;
        EXPECT_TRUE(asSecond.equals(separate)) << "operation " << op;
        expectWellFormed(separate);
    }
}

// The rectangle has a height but no width. The region drops its coordinates and reports Rect() as
// bounds, so it looks like any other empty region.
TEST_F(RegionTest, RegionOfAnEmptyRectangleIsEmpty)
{
    Region r(Rect(5, 5, 5, 10));
    EXPECT_TRUE(r.isEmpty());
    EXPECT_EQ(r.getBounds(), Rect());
    EXPECT_EQ(r.testRect(Rect(0, 0, 10, 10)), 1);
    EXPECT_EQ(r.getArea(), 0);
    // Moving must leave the bounds at Rect(); shifting them by (3, 4) would break the comparison
    // below.
    r.moveBy(3, 4);
    EXPECT_TRUE(r.isEmpty());
    EXPECT_EQ(r.getBounds(), Rect());
    EXPECT_EQ(r.begin(), r.end());
}

// The answers are 0 for inside, 1 for outside and 2 for partly.
TEST_F(RegionTest, TestRectAnswersInsideOutsideOrPartly)
{
    // The gap from x = 10 to 20 lies within the bounds (0,0,30,10), so a test of the bounds alone
    // would give wrong answers here.
    const Region twoBoxes = unionOf({Rect(0, 0, 10, 10), Rect(20, 0, 30, 10)});
    const Region single(Rect(0, 0, 10, 10));
    struct Case {
        const Region* region;
        Rect r;
        int expected;
    };
    const Case cases[] = {
        {&twoBoxes, Rect(2, 2, 8, 8), 0},
        {&twoBoxes, Rect(8, 2, 22, 8), 2},
        {&twoBoxes, Rect(12, 2, 18, 8), 1},   // inside the bounds, outside the region
        {&twoBoxes, Rect(22, 2, 30, 10), 0},
        {&twoBoxes, Rect(25, 5, 35, 20), 2},
        {&twoBoxes, Rect(40, 0, 50, 10), 1},
        {&twoBoxes, Rect(5, 5, 5, 9), 1},     // empty rectangle
        {&single, Rect(0, 0, 10, 10), 0},
        {&single, Rect(-1, 0, 10, 10), 2},
        {&single, Rect(0, 0, 10, 11), 2},
        {&single, Rect(10, 0, 20, 10), 1},    // right edge exclusive
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.region->testRect(c.r), c.expected)
            << c.r.x1 << "," << c.r.y1 << "," << c.r.x2 << "," << c.r.y2;
}

TEST_F(RegionTest, ContainsExcludesTheRightAndBottomEdges)
{
    const Region single(Rect(0, 0, 10, 10));
    EXPECT_FALSE(single.contains(10, 5));
    EXPECT_FALSE(single.contains(5, 10));
    EXPECT_TRUE(single.contains(9, 9));
    EXPECT_TRUE(single.contains(0, 0));

    const Region twoBoxes = unionOf({Rect(0, 0, 10, 10), Rect(20, 0, 30, 10)});
    EXPECT_TRUE(twoBoxes.contains(25, 5));
    // 15 is in the gap between the boxes although it is within the bounds.
    EXPECT_FALSE(twoBoxes.contains(15, 5));
    EXPECT_FALSE(twoBoxes.contains(30, 5));
}

// Covers a destination with more items than the source, one with none, and a source in rectangle
// form.
TEST_F(RegionTest, CopyToReusesTheDestinationsItems)
{
    const Region three = unionOf({Rect(0, 0, 5, 5), Rect(10, 0, 15, 5), Rect(0, 10, 5, 15)});
    ASSERT_EQ(three.getCount(), 3);
    // Gaps between these rectangles keep them from merging, so there really are five items to
    // reuse.
    Region five = unionOf({Rect(0, 0, 1, 1), Rect(2, 0, 3, 1), Rect(4, 0, 5, 1), Rect(0, 2, 1, 3), Rect(0, 4, 1, 5)});
    ASSERT_EQ(five.getCount(), 5);

    // The copy has to write into the existing items: the head keeps its address while the count
    // drops from 5 to 3.
    const Region::Item* firstItem = five.getHead();
    three.copyTo(five);
    EXPECT_EQ(five.getCount(), 3);
    EXPECT_EQ(five.getHead(), firstItem);
    EXPECT_TRUE(five.equals(three));
    expectWellFormed(five);

    Region none;
    three.copyTo(none);
    EXPECT_EQ(none.getCount(), 3);
    EXPECT_TRUE(none.equals(three));

    // A single rectangle arrives in rectangle form.
    Region(Rect(1, 1, 2, 2)).copyTo(none);
    // none held three items before; in rectangle form it must have none left.
    EXPECT_EQ(none.getCount(), 0);
    EXPECT_EQ(none.getBounds(), Rect(1, 1, 2, 2));
}

TEST_F(RegionTest, EqualsComparesRectanglesNotJustBounds)
{
    // holed and full have the same bounds (0,0,10,10), so only a look at the rectangles can tell
    // them apart.
    Region holed;
    Region::sub(holed, Region(Rect(0, 0, 10, 10)), Region(Rect(4, 4, 6, 6)));
    const Region full(Rect(0, 0, 10, 10));
    EXPECT_FALSE(full.equals(holed));
    EXPECT_FALSE(holed.equals(full));

    // One list item equals the rectangle form of the same rectangle.
    Region oneItem;
    // Cutting off the lower half leaves (0,0,10,10) as a single list item, whereas full holds the
    // same rectangle without items.
    Region::sub(oneItem, Region(Rect(0, 0, 10, 20)), Region(Rect(0, 10, 10, 20)));
    ASSERT_EQ(oneItem.getCount(), 1);
    EXPECT_TRUE(oneItem.equals(full));
    EXPECT_TRUE(full.equals(oneItem));
    EXPECT_TRUE(Region().equals(Region(Rect(3, 3, 3, 3))));
}

TEST_F(RegionTest, ExpropriateAndSwapMoveContent)
{
    Region source = unionOf({Rect(0, 0, 5, 5), Rect(10, 0, 15, 5)});
    // Kept for the comparisons, since source is emptied by expropriate.
    const Region copy(source);
    Region target(Rect(50, 50, 60, 60));
    target.expropriate(source);
    EXPECT_TRUE(target.equals(copy));
    EXPECT_TRUE(source.isEmpty());
    EXPECT_EQ(source.getCount(), 0);

    Region single(Rect(1, 2, 3, 4));
    // Swaps a rectangle form with a list, so both kinds of content have to change places.
    single.swap(target);
    EXPECT_TRUE(single.equals(copy));
    EXPECT_EQ(target.getBounds(), Rect(1, 2, 3, 4));
}

TEST_F(RegionTest, MoveByShiftsEveryRectangle)
{
    Region r = unionOf({Rect(0, 0, 5, 5), Rect(10, 0, 15, 5)});
    // Both the items and the bounds must move: (10,0,15,5) becomes (7,7,12,12).
    r.moveBy(-3, 7);
    EXPECT_EQ(rectsOf(r), (std::vector<Rect>{Rect(-3, 7, 2, 12), Rect(7, 7, 12, 12)}));
    EXPECT_EQ(r.getBounds(), Rect(-3, 7, 12, 12));
}

// A pixel set over a small window, against which random regions are checked.
class PixelModel {
public:
    // Random rectangles start at -2 or later and end at 48 + 20 = 68 at most, so the window from
    // -4 up to, but not including, 72 holds them with a margin.
    static constexpr int kLo = -4;
    static constexpr int kHi = 72;
    static constexpr int kSpan = kHi - kLo;

    // Clips to the window, so a rectangle that sticks out loses pixels instead of writing outside
    // the bitmap.
    void add(const Rect& r)
    {
        for (int y = std::max(r.y1, kLo); y < std::min(r.y2, kHi); ++y)
            for (int x = std::max(r.x1, kLo); x < std::min(r.x2, kHi); ++x)
                m_bits[index(x, y)] = true;
    }
    // Does not clip: x and y must be at least kLo and less than kHi.
    bool at(int x, int y) const { return m_bits[index(x, y)]; }
    int area() const
    {
        int n = 0;
        for (bool b : m_bits)
            n += b;
        return n;
    }
    // Pixels painted twice count once, so overlapping rectangles do not show in the bitmap. They
    // show when its area is compared with getArea.
    static PixelModel of(const Region& region)
    {
        PixelModel m;
        for (const Rect& r : region)
            m.add(r);
        return m;
    }
    std::vector<bool> m_bits = std::vector<bool>(kSpan * kSpan, false);

private:
    // Row by row from the top left: (-4,-4) is 0 and (71,71) is 75 * 76 + 75 = 5775, the last of
    // 76 * 76 bits.
    static int index(int x, int y) { return (y - kLo) * kSpan + (x - kLo); }
};

TEST_F(RegionTest, RandomOperationsMatchAPixelSet)
{
    // The fixed seed gives the same sequence on every run with the same standard library, so a
    // reported round can be repeated.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> coord(-2, 48);
    std::uniform_int_distribution<int> size(1, 20);
    auto randomRect = [&] {
        const int x = coord(rng), y = coord(rng);
        return Rect(x, y, x + size(rng), y + size(rng));
    };
    auto randomRegion = [&] {
        Region r;
        // 0 to 5 pieces, so empty regions and very simple ones turn up as operands too.
        const int n = int(rng() % 6);
        for (int i = 0; i < n; ++i) {
            Region piece(randomRect());
            // About one piece in four is subtracted, which cuts holes and notches that unions
            // alone would seldom give.
            if (rng() % 4 == 0)
                Region::sub(r, r, piece);
            else
                Region::add(r, r, piece);
        }
        return r;
    };

    for (int round = 0; round < 400; ++round) {
        const Region a = randomRegion();
        const Region b = randomRegion();
        const PixelModel ma = PixelModel::of(a);
        const PixelModel mb = PixelModel::of(b);
        const int op = int(rng() % 3);
        Region out;
        if (op == 0)
            Region::add(out, a, b);
        else if (op == 1)
            Region::sub(out, a, b);
        else
            Region::intersect(out, a, b);
        expectWellFormed(out);

        const PixelModel mo = PixelModel::of(out);
        PixelModel expected;
        int containsWrong = 0;
        for (int y = PixelModel::kLo; y < PixelModel::kHi; ++y) {
            for (int x = PixelModel::kLo; x < PixelModel::kHi; ++x) {
                // Works out the expected pixel from the two bitmaps alone, without using the
                // region operation under test.
                const bool in = op == 0 ? (ma.at(x, y) || mb.at(x, y))
                              : op == 1 ? (ma.at(x, y) && !mb.at(x, y))
                                        : (ma.at(x, y) && mb.at(x, y));
                if (in)
                    expected.add(Rect(x, y, x + 1, y + 1));
                // Adds up mismatches and asserts once after the loops instead of once per pixel.
                containsWrong += out.contains(x, y) != in;
            }
        }
        ASSERT_TRUE(mo.m_bits == expected.m_bits) << "round " << round << " op " << op;
        ASSERT_EQ(containsWrong, 0) << "round " << round;
        EXPECT_EQ(out.getArea(), mo.area());

        const Rect probe = randomRect();
        int inside = 0, total = 0;
        for (int y = probe.y1; y < probe.y2; ++y)
            for (int x = probe.x1; x < probe.x2; ++x, ++total)
                inside += mo.at(x, y);
        // The probe is at least 1 by 1, so total is never 0 and the three answers exclude each
        // other.
        const int answer = inside == 0 ? 1 : inside == total ? 0 : 2;
        EXPECT_EQ(out.testRect(probe), answer) << "round " << round;
    }
}

// A plain TEST, because the fixture would already have raised the count, which has to start at 0
// here. That also needs every earlier init to have been paired with a deInit.
TEST(RegionPool, InitCountsAndTheLastDeInitFreesThePool)
{
    ASSERT_EQ(Region::getInitCount(), 0);
    ASSERT_TRUE(Region::init());
    ASSERT_TRUE(Region::init());
    EXPECT_EQ(Region::getInitCount(), 2);
    EXPECT_EQ(Region::getHeap().getElementSize(), int32_t(sizeof(Region::Item)));
    EXPECT_EQ(Region::getHeap().getLargestCount(), 8192);

    // One of two users has gone; the pool must stay usable for the other.
    Region::deInit();
    EXPECT_TRUE(Region::getHeap().isInitialised());
    {
        // The inner scope destroys r, and with it the use of its two items, before the last deInit
        // frees the pool.
        Region r;
        Region::add(r, Region(Rect(0, 0, 2, 2)), Region(Rect(5, 5, 7, 7)));
        EXPECT_EQ(r.getCount(), 2);
    }
    Region::deInit();
    EXPECT_FALSE(Region::getHeap().isInitialised());
    EXPECT_EQ(Region::getInitCount(), 0);
    // One deInit too many leaves the count at 0 and not at -1, so a later init starts from the
    // right number.
    Region::deInit();
    EXPECT_EQ(Region::getInitCount(), 0);
}

} // namespace

}  // namespace Region_test
