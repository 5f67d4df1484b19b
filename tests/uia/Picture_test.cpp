/*
 * Checks the pixel arithmetic, lines, clipping, rectangles and buffer handling of Picture. Most
 * drawing tests clear a picture to 0, draw with kInk and compare the positions returned by
 * inkedPixels with an expected set. Those positions are buffer coordinates, while drawing calls
 * and clip rectangles are relative to the origin, so drawnBy and referenceLine convert between the
 * two. Long lines are checked against referenceLine, which computes pixels from a closed formula
 * instead of stepping. Buffer tests look at capacity, ownership and the state that setSize resets.
 */
#include "uia/src/Services/Picture_UIA.h"

#include "PictureTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace Picture_test {

using QZ::GP::Point;
using QZ::GP::Rect;
using QZ::UIA::Picture;
using picture_test::inkedPixels;
using picture_test::PixelSet;

namespace {

// Opaque, so it is stored exactly instead of being blended, and it can't be mistaken for the
// background 0.
constexpr uint32_t kInk = 0xFFFFFFFFu;

// Each channel is (colour * alpha + pixel * (256 - alpha)) >> 8, with one shift after the sum. At
// alpha 200 over 255 that is 255 * 256 >> 8 = 255; shifting the two products separately would give
// 199 + 55 = 254. Red at 128 over 0 gives 127, and white at alpha 1 gives 255 >> 8 = 0.
TEST(PictureBlend, ColourBlendUsesWeights256MinusAlphaAndClearsAlpha)
{
    struct Case {
        uint32_t pixel;
        uint32_t colour;
        uint32_t expected;
    };
    const Case cases[] = {
        {0xFF0000FFu, 0x80FF0000u, 0x007F007Fu}, // red at 128 over blue
        {0xFF123456u, 0x00FF0000u, 0xFF123456u}, // alpha 0 leaves the pixel
        {0x12345678u, 0xFFABCDEFu, 0xFFABCDEFu}, // opaque stores the word
        {0xFFFF0000u, 0xC8FF0000u, 0x00FF0000u}, // 200 over 255: 255 (the copy blend gives 254)
        {0xFF000000u, 0x01FFFFFFu, 0x00000000u}, // truncation
    };
    for (const Case& c : cases) {
        Picture p;
        ASSERT_TRUE(p.setSize(1, 1, true));
        p.getData()[0] = c.pixel;
        p.setPixelUC(0, 0, c.colour);
        EXPECT_EQ(p.getPixel(0, 0), c.expected) << std::hex << c.pixel << " " << c.colour;
        // Lines and fills follow the same rule.
        p.getData()[0] = c.pixel;
        // The pixel is put back before each call because the blend overwrote it, alpha included.
        // The third argument is an exclusive end or a width of 1; either way one pixel is drawn.
        p.drawLineHUC(0, 0, 1, c.colour);
        EXPECT_EQ(p.getPixel(0, 0), c.expected);
        p.getData()[0] = c.pixel;
        p.fillAreaUC(0, 0, 1, 1, c.colour);
        EXPECT_EQ(p.getPixel(0, 0), c.expected);
    }
}

TEST(PictureBlend, InvertPixelFlipsAlphaButInvertAreaKeepsIt)
{
    Picture p;
    ASSERT_TRUE(p.setSize(2, 1, true));
    p.getData()[0] = 0xFF102030u;
    p.getData()[1] = 0xFF102030u;
    // The two calls differ in the top byte only: the pixel is XORed with 0xFFFFFFFF, the area with
    // 0x00FFFFFF.
    p.invertPixelUC(0, 0);
    p.invertAreaUC(1, 0, 1, 1);
    EXPECT_EQ(p.getPixel(0, 0), 0x00EFDFCFu);
    EXPECT_EQ(p.getPixel(1, 0), 0xFFEFDFCFu);
    // Each undoes itself.
    p.invertPixelUC(0, 0);
    p.invertAreaUC(1, 0, 1, 1);
    EXPECT_EQ(p.getPixel(0, 0), 0xFF102030u);
    EXPECT_EQ(p.getPixel(1, 0), 0xFF102030u);
}

// Returns the drawn pixels relative to the line's own coordinates. The origin at (2, 2) in an 8 x
// 8 buffer leaves room for -2 to 5 on both axes; callers must keep within that.
PixelSet drawnBy(int x1, int y1, int x2, int y2)
{
    Picture p;
    p.setSize(8, 8, true);
    p.clear(0);
    p.setOrigin(Point(2, 2));
    p.drawLineUC(x1, y1, x2, y2, kInk);
    PixelSet origin;
    for (auto [x, y] : inkedPixels(p, 0))
        origin.insert({x - 2, y - 2});
    return origin;
}

// The start is drawn and the end is not, so joined lines don't blend their shared point twice and
// a zero-length line draws nothing. Ties step early: from (0, 0) to (4, 1) the row changes at k =
// 2, where (2 * 2 * 1 + 4) / 8 is exactly 1.
TEST(PictureLines, BresenhamLinesExcludeTheirEndPoint)
{
    EXPECT_EQ(drawnBy(5, 5, 5, 5), PixelSet{});
    EXPECT_EQ(drawnBy(0, 0, 3, 0), (PixelSet{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(drawnBy(0, 0, 2, 2), (PixelSet{{0, 0}, {1, 1}}));
    EXPECT_EQ(drawnBy(0, 0, 4, 1), (PixelSet{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    EXPECT_EQ(drawnBy(3, 0, 0, 0), (PixelSet{{3, 0}, {2, 0}, {1, 0}}));
    EXPECT_EQ(drawnBy(0, 3, 1, -1), (PixelSet{{0, 3}, {0, 2}, {1, 1}, {1, 0}}));
}

// The pixels of the integer line from (x1, y1) towards (x2, y2) that lie in
// area, in buffer coordinates, from the closed form: the k-th pixel along
// the major axis moves the minor coordinate by
// floor((2 k dMinor + dMajor) / (2 dMajor)). Only the area's span of the
// major axis is visited, so far-away end points cost nothing.
PixelSet referenceLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const Rect& area, Point origin)
{
    PixelSet set;
    // Taken in 64 bits because two 32-bit coordinates can lie further apart than an int32_t holds,
    // such as 4000000000 between -2000000000 and 2000000000.
    const int64_t dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
    if (dx == 0 && dy == 0)
        return set;
    // Exact diagonals count as y-major. The pixels are the same either way, since the minor step
    // then equals k.
    const bool xMajor = dx > dy;
    const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const int64_t startMajor = xMajor ? x1 : y1, startMinor = xMajor ? y1 : x1;
    const int64_t stepMajor = (xMajor ? x2 < x1 : y2 < y1) ? -1 : 1;
    const int64_t stepMinor = (xMajor ? y2 < y1 : x2 < x1) ? -1 : 1;
    const int64_t lo = xMajor ? area.x1 : area.y1, hi = xMajor ? area.x2 : area.y2;
    for (int64_t m = lo; m < hi; ++m) {
        // Counts pixels from the start in the direction of drawing. Negative values lie before the
        // start, and k = major is the excluded end point.
        const int64_t k = (m - startMajor) * stepMajor;
        if (k < 0 || k >= major)
            continue;
        // With both spans near 4000000000 the product 2 * k * minor reaches about 3.2e19, more
        // than an int64_t holds. No operand is negative, so the division truncates to the floor
        // that the formula needs.
        const auto moved = int64_t((__int128(2) * k * minor + major) / (__int128(2) * major));
        const int64_t n = startMinor + stepMinor * moved;
        const int64_t x = xMajor ? m : n, y = xMajor ? n : m;
        // The area is tested in origin-relative coordinates; the origin is added only for the
        // stored position, to match inkedPixels.
        if (area.contains(int32_t(x), int32_t(y)))
            set.insert({int(x + origin.x), int(y + origin.y)});
    }
    return set;
}

TEST(PictureLines, ClippedLinesDrawExactlyTheVisiblePixelsEvenFromFarAway)
{
    // A fixed seed repeats the same sequence of numbers on each run, so the round number in a
    // failure message can be reproduced.
    std::mt19937 rng(77);
    auto coordinate = [&]() -> int32_t {
        switch (rng() % 4) {
        case 0:
            return int32_t(rng() % 2000000001u) - 1000000000; // far away
        case 1:
            return int32_t(rng() % 4000000u) - 2000000;
        default:
            // Half of the draws land here, between -30 and 89, to get enough lines that touch the
            // 64 x 48 picture.
            return int32_t(rng() % 120) - 30; // near or inside
        }
    };
    Picture p;
    ASSERT_TRUE(p.setSize(64, 48, true));
    for (int round = 0; round < 600; ++round) {
        // The clip has to go before the origin moves, because setOrigin carries an existing clip
        // along. About a third of the rounds set no new clip and would otherwise keep the old one.
        p.resetClipRect();
        p.setOrigin(Point(int(rng() % 9), int(rng() % 9)));
        if (rng() % 3 != 0)
            p.setClipRect(Rect(int(rng() % 30) - 5, int(rng() % 30) - 5, int(rng() % 60), int(rng() % 50)));
        p.clear(0);
        // Often one end inside the picture, so that lines cross its edges.
        const int scheme = int(rng() % 3);
        // Scheme 1 puts the start and scheme 2 the end within the buffer's size; scheme 0 leaves
        // both to coordinate(). The origin and clip can still hide such a point.
        const int32_t x1 = scheme == 1 ? int32_t(rng() % 64) : coordinate();
        const int32_t y1 = scheme == 1 ? int32_t(rng() % 48) : coordinate();
        const int32_t x2 = scheme == 2 ? int32_t(rng() % 64) : coordinate();
        const int32_t y2 = scheme == 2 ? int32_t(rng() % 48) : coordinate();
        // Read back from the picture, because setClipRect may have cut the random rectangle.
        // Without a clip the visible area is the whole buffer seen from the origin, so it starts
        // at negative coordinates.
        const Rect area = p.isClipping() ? p.getClipRect()
                                         : Rect(-p.getOrigin().x, -p.getOrigin().y, 64 - p.getOrigin().x,
                                                48 - p.getOrigin().y);
        p.drawLine(x1, y1, x2, y2, kInk);
        ASSERT_EQ(inkedPixels(p, 0), referenceLine(x1, y1, x2, y2, area, p.getOrigin()))
            << "round " << round << ": " << x1 << "," << y1 << " -> " << x2 << "," << y2;
    }
}

TEST(PictureLines, LineAcrossTheWholeCoordinateRangeDrawsItsVisiblePart)
{
    Picture p;
    ASSERT_TRUE(p.setSize(20, 20, true));
    p.clear(0);
    p.drawLine(-2000000000, 5, 2000000000, 15, kInk);
    EXPECT_EQ(inkedPixels(p, 0), referenceLine(-2000000000, 5, 2000000000, 15, Rect(0, 0, 20, 20), Point()));
    // Guards against the drawing and the reference both being empty. The line is so flat that it
    // stays on row 10 over the 20 visible columns, giving one pixel in each.
    EXPECT_EQ(inkedPixels(p, 0).size(), 20u);
}

TEST(PictureLines, DrawLinesRewritesClippedPairsAndDrawsTheVisibleParts)
{
    Picture p;
    ASSERT_TRUE(p.setSize(30, 30, true));
    p.clear(0);
    p.setClipRect(Rect(0, 0, 20, 20));
    Point points[] = {
        {5, -10}, {5, 50},   // vertical, clamped to (5, 0) .. (5, 20)
        {25, 3}, {-4, 3},    // horizontal leftwards, clamped to (19, 3) .. (-1, 3)
        {40, 40}, {50, 50},  // wholly outside: skipped
        {-10, -10}, {30, 30}, // diagonal reaching outside: drawn, then skipped
        {1, 1}, {3, 2},      // inside: left as it is
    };
    // The array is not const because the call rewrites it. Vertical and horizontal pairs are
    // clamped with the end still exclusive: 20 for a downward line, -1 for a leftward one. Pairs
    // that are outside, or drawn on the spot, get kSkipSegment as the x of their first point.
    p.drawLines(points, 10, kInk);
    EXPECT_EQ(points[0], Point(5, 0));
    EXPECT_EQ(points[1], Point(5, 20));
    EXPECT_EQ(points[2], Point(19, 3));
    EXPECT_EQ(points[3], Point(-1, 3));
    EXPECT_EQ(points[4].x, Picture::kSkipSegment);
    EXPECT_EQ(points[6].x, Picture::kSkipSegment);
    EXPECT_EQ(points[8], Point(1, 1));

    PixelSet expected;
    for (int y = 0; y < 20; ++y)
        expected.insert({5, y});
    for (int x = 0; x < 20; ++x)
        expected.insert({x, 3});
    for (int i = 0; i < 20; ++i)
        expected.insert({i, i});
    // The last pair, (1, 1) to (3, 2), covers these two pixels. They also lie on the diagonal, so
    // its own evidence is the unchanged point checked above.
    expected.insert({1, 1});
    expected.insert({2, 2});
    EXPECT_EQ(inkedPixels(p, 0), expected);
}

TEST(PictureLines, DrawLinesUCSkipsMarkedPairsAndIgnoresAnUnpairedPoint)
{
    Picture p;
    ASSERT_TRUE(p.setSize(10, 10, true));
    p.clear(0);
    const Point points[] = {{Picture::kSkipSegment, 0}, {5, 0}, {0, 2}, {3, 2}, {7, 7}};
    // The count is of points, not pairs: five make two pairs and a leftover. The marker in the
    // first point's x skips the pair, whatever its second point holds.
    p.drawLinesUC(points, 5, kInk);
    EXPECT_EQ(inkedPixels(p, 0), (PixelSet{{0, 2}, {1, 2}, {2, 2}}));
}

TEST(PictureClip, ClippedLinesAndEmptyClips)
{
    Picture p;
    ASSERT_TRUE(p.setSize(20, 20, true));
    p.clear(0);
    p.setClipRect(Rect(0, 0, 10, 10));
    // The last argument is a width: the line runs from -5 up to 4, and the clip leaves columns 0
    // to 4.
    p.drawLineH(-5, 3, 10, kInk);
    EXPECT_EQ(inkedPixels(p, 0), (PixelSet{{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}));

    p.clear(0);
    p.drawLine(-10, 5, 20, 5, kInk);
    PixelSet row;
    for (int x = 0; x < 10; ++x)
        row.insert({x, 5});
    EXPECT_EQ(inkedPixels(p, 0), row);

    p.clear(0);
    // An empty clip rectangle must stay distinct from having no clip; otherwise the two calls
    // below would draw over the whole picture.
    p.setClipRect(Rect(30, 30, 40, 40)); // disjoint: clipping on, nothing drawable
    EXPECT_TRUE(p.isClipping());
    EXPECT_EQ(p.getClipRect(), Rect());
    p.drawLineH(0, 0, 20, kInk);
    p.fillArea(0, 0, 20, 20, kInk);
    EXPECT_TRUE(inkedPixels(p, 0).empty());
}

TEST(PictureClip, ClipRectIsCutToTheDrawableAreaRightOfAndBelowTheOrigin)
{
    Picture p;
    ASSERT_TRUE(p.setSize(100, 100, true));
    p.setOrigin(Point(10, 10));
    p.setClipRect(Rect(-20, -20, 200, 200));
    // The left and top edges are cut to 0, not to -10, although the buffer has pixels to the left
    // of and above the origin. The right and bottom edges are 100 - 10 = 90.
    EXPECT_EQ(p.getClipRect(), Rect(0, 0, 90, 90));

    // Moving the origin keeps the clip on the same pixels.
    p.resetOrigin();
    EXPECT_EQ(p.getClipRect(), Rect(10, 10, 100, 100));
    p.setOrigin(Point(50, 50));
    // Carried along, the clip would be (-40, -40, 50, 50); its part left of and above the new
    // origin is cut off again.
    EXPECT_EQ(p.getClipRect(), Rect(0, 0, 50, 50));

    p.resetClipRect();
    EXPECT_FALSE(p.isClipping());
    EXPECT_EQ(p.getClipRect(), Rect(0, 0, 100, 100));
    EXPECT_EQ(p.getOrigin(), Point(50, 50));
}

TEST(PictureClip, OriginPlacesUncheckedDrawing)
{
    Picture p;
    ASSERT_TRUE(p.setSize(40, 40, true));
    p.clear(0);
    p.setOrigin(Point(10, 20));
    p.setPixelUC(0, 0, kInk);
    EXPECT_EQ(inkedPixels(p, 0), (PixelSet{{10, 20}}));
}

TEST(PictureClip, CheckClipRectReportsTheCutAndKeepsSwappedRectangles)
{
    Picture p;
    ASSERT_TRUE(p.setSize(50, 50, true));
    p.setClipRect(Rect(10, 10, 40, 40));
    int dx = 7, dy = 7;
    Rect r(5, 12, 20, 60);
    // The offsets are the old left and top minus the new ones: 5 - 10 = -5 and 12 - 12 = 0.
    // Starting them at 7 shows that the call writes both, even when nothing was cut on that side.
    EXPECT_TRUE(p.checkClipRect(r, &dx, &dy));
    EXPECT_EQ(r, Rect(10, 12, 20, 40));
    EXPECT_EQ(dx, -5);
    EXPECT_EQ(dy, 0);

    // Its corners lie within the clip, so it comes back true and unsorted. Null offsets are
    // accepted.
    Rect swapped(30, 30, 20, 20); // right < left, bottom < top
    EXPECT_TRUE(p.checkClipRect(swapped, nullptr, nullptr));
    EXPECT_EQ(swapped, Rect(30, 30, 20, 20));

    Rect outside(0, 0, 5, 5);
    EXPECT_FALSE(p.checkClipRect(outside, &dx, &dy));
    EXPECT_EQ(outside, Rect());
    EXPECT_EQ(dx, 0);
}

// The outline is 10 x 5, so its sides are columns 0 and 9 and its bottom is row 4. An edge outside
// the clip must vanish, not be redrawn along the clip: with the clip at column 5 nothing closes
// the left side.
TEST(PictureRectangles, CutRectanglesDrawOnlyTheEdgesThatSurvive)
{
    struct Case {
        Rect clip;
        PixelSet expected;
    };
    PixelSet bottomRow;
    for (int x = 0; x < 10; ++x)
        bottomRow.insert({x, 4});
    const Case cases[] = {
        {Rect(0, 2, 10, 3), {{0, 2}, {9, 2}}}, // one middle row: the two sides
        {Rect(0, 4, 10, 5), bottomRow},       // the bottom row only
        {Rect(5, 0, 20, 20), {{5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {9, 1}, {9, 2}, {9, 3},
                              {5, 4}, {6, 4}, {7, 4}, {8, 4}, {9, 4}}},
    };
    for (const Case& c : cases) {
        Picture p;
        ASSERT_TRUE(p.setSize(20, 20, true));
        p.clear(0);
        p.setClipRect(c.clip);
        p.drawRectangle(0, 0, 10, 5, kInk);
        EXPECT_EQ(inkedPixels(p, 0), c.expected);
    }
}

TEST(PictureRectangles, OutlineDrawsEachPixelOnce)
{
    Picture p;
    ASSERT_TRUE(p.setSize(6, 6, true));
    p.clear(0xFF000000u);
    // One blend of white at alpha 128 over black gives 127 = 0x7F. A second would give 191, so a
    // corner shared by two edges shows up at once. The 4 x 3 outline has 2 * 4 + 2 * 1 = 10
    // pixels.
    p.drawRectangleUC(1, 1, 4, 3, 0x80FFFFFFu); // blended: a pixel drawn twice would differ
    int edge = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool onOutline = (y == 1 || y == 3) ? (x >= 1 && x <= 4) : (y == 2 && (x == 1 || x == 4));
            EXPECT_EQ(p.getPixel(x, y), onOutline ? 0x007F7F7Fu : 0xFF000000u) << x << "," << y;
            edge += onOutline;
        }
    EXPECT_EQ(edge, 10);
}

// Capacity is in bytes, four to a pixel. The third argument permits shrinking: with false the
// 40000-byte buffer and its address stay, with true it drops to 400. An empty picture still keeps
// 16 bytes, so getData() is not null.
TEST(PictureBuffer, ReallocationKeepsLargerBuffersUnlessShrinking)
{
    Picture p;
    ASSERT_TRUE(p.setSize(100, 100, false));
    EXPECT_EQ(p.getCapacity(), 40000);
    const uint32_t* big = p.getData();
    ASSERT_TRUE(p.setSize(10, 10, false));
    EXPECT_EQ(p.getCapacity(), 40000);
    EXPECT_EQ(p.getData(), big);
    ASSERT_TRUE(p.setSize(10, 10, true));
    EXPECT_EQ(p.getCapacity(), 400);
    ASSERT_TRUE(p.setSize(0, 0, true));
    EXPECT_EQ(p.getCapacity(), 16);
    EXPECT_NE(p.getData(), nullptr);
}

TEST(PictureBuffer, SetSizeResetsOriginAndClipAndRefusesNegativeSizes)
{
    Picture p;
    ASSERT_TRUE(p.setSize(20, 10, true));
    p.setOrigin(Point(3, 4));
    p.setClipRect(Rect(1, 1, 5, 5));
    // A refused size must leave the picture as it was, clip included; only a successful call
    // resets origin and clip.
    EXPECT_FALSE(p.setSize(-1, 10, true));
    EXPECT_EQ(p.getWidth(), 20);
    EXPECT_TRUE(p.isClipping());
    ASSERT_TRUE(p.setSize(30, 15, true));
    EXPECT_EQ(p.getOrigin(), Point());
    EXPECT_FALSE(p.isClipping());
    EXPECT_EQ(p.getClipRect(), Rect(0, 0, 30, 15));
}

TEST(PictureBuffer, BorrowedPixelsAreDrawnButNeverFreed)
{
    // Declared outside the inner block because the vector must outlive the picture that borrows
    // its memory. The checks after the block read it once the picture is destroyed.
    std::vector<uint32_t> window(8 * 4, 0);
    {
        Picture p;
        p.setBorrowedPixels(window.data(), 8, 4);
        EXPECT_FALSE(p.ownsData());
        p.fillArea(1, 1, 2, 2, 0xFF00FF00u);
        // 16 pixels fit in the 32 borrowed ones, so the picture goes on using them. The 400 needed
        // next don't fit, which forces a buffer of its own.
        ASSERT_TRUE(p.setSize(4, 4, false)); // fits: still the window's pixels
        EXPECT_EQ(p.getData(), window.data());
        ASSERT_TRUE(p.setSize(20, 20, false)); // larger: a buffer of its own
        EXPECT_TRUE(p.ownsData());
    }
    // In the 8-wide window index 9 is (1, 1) and index 18 is (2, 2), two corners of the filled
    // square.
    EXPECT_EQ(window[9], 0xFF00FF00u);
    EXPECT_EQ(window[18], 0xFF00FF00u);
    EXPECT_EQ(window[0], 0u);
}

TEST(PictureBuffer, AnimationFrameSizes)
{
    Picture p;
    ASSERT_TRUE(p.setSize(100, 30, true));
    p.setNumAnimations(4);
    p.setAnimationOrientation(Picture::eFramesSideBySide);
    EXPECT_EQ(p.getAnimationWidth(), 25);
    EXPECT_EQ(p.getAnimationHeight(), 30);
    p.setAnimationOrientation(Picture::eFramesStacked);
    EXPECT_EQ(p.getAnimationWidth(), 100);
    // 30 / 4 is rounded down to 7, leaving two rows at the bottom outside the frames.
    EXPECT_EQ(p.getAnimationHeight(), 7);

    ASSERT_TRUE(p.setSize(20, 90, true));
    // Zero frames count as one, so the height is not divided by zero and the whole picture is the
    // frame.
    p.setNumAnimations(0);
    EXPECT_EQ(p.getAnimationHeight(), 90);
}

// Row y takes the content of row 4 - y, so row 2 maps to itself and must survive the swapping.
TEST(PictureBuffer, FlipVerticalKeepsTheMiddleRowOfAnOddHeight)
{
    Picture p;
    picture_test::paintCoded(p, 3, 5);
    p.flipVertical();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(p.getPixel(x, y), picture_test::codedPixel(x, 4 - y));
}

// With alpha 0x40 a fill would blend and zero the top byte; clear has to store the word as it is,
// alpha included.
TEST(PictureBuffer, ClearStoresTheWordUnblended)
{
    Picture p;
    ASSERT_TRUE(p.setSize(3, 2, true));
    p.clear(0x40123456u);
    EXPECT_EQ(picture_test::pixelsOf(p), std::vector<uint32_t>(6, 0x40123456u));
}

} // namespace

}  // namespace Picture_test
