/*
 * Checks fills, block copies, stretched drawing and layer colouring of Picture against exact pixel
 * words. Many tests paint a source with paintCoded, whose colour encodes the position, so one read
 * from the destination tells which source pixel landed there; 0 works as background because coded
 * colours have alpha 255. The two fill routines are instead run on identical noise and compared.
 * stretchedSource models the nine-part drawing independently, using the border sizes that
 * paintBorderedSkin sets. The processor-flag test changes statics shared between pictures, so it
 * has to set them again before it ends.
 */
#include "uia/src/Services/Picture_UIA.h"

#include "gp/src/Common/SystemInfo_GP.h"

#include "PictureTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace PictureFills_test {

using QZ::GP::Point;
using QZ::GP::Rect;
using QZ::GP::SystemInfo;
using QZ::UIA::Picture;
using picture_test::codedPixel;
using picture_test::paintCoded;
using picture_test::paintNoise;
using picture_test::pixelsOf;

namespace {

TEST(PictureFills, TheSSE2FillGivesTheScalarPixels)
{
    // The largest area starts at x = 3 and is 40 wide, ending at column 43, and covers rows 1 to
    // 3. That leaves pixels on the right and a whole row above as untouched noise.
    constexpr int kW = 48, kH = 4;
    Picture scalar, vector;
    ASSERT_TRUE(scalar.setSize(kW, kH, true));
    ASSERT_TRUE(vector.setSize(kW, kH, true));
    uint32_t noise = 12345;
    for (uint32_t alpha = 1; alpha <= 255; ++alpha) {
        // The three colour bytes change along with the alpha, so rounding is tried on many values.
        // Alpha 0 is left out here; 255 is included.
        const uint32_t colour = alpha << 24 | (0x9E3779B9u * alpha & 0x00FFFFFFu);
        for (int w = 1; w <= 40; ++w) {
            for (int i = 0; i < kW * kH; ++i) {
                noise = noise * 1664525u + 1013904223u;
                // Both buffers get the same word and are refilled completely for each width, so an
                // earlier fill can't influence a later comparison. The unsigned arithmetic wraps
                // by definition.
                scalar.getData()[i] = vector.getData()[i] = noise;
            }
            const int x = int(alpha + w) % 4; // unaligned starts
            const int h = 1 + w % 3;
            scalar.fillAreaUC_SCALAR(x, 1, w, h, colour);
            vector.fillAreaUC_ISSE2(x, 1, w, h, colour);
            // Comparing the whole buffers, four bytes to a pixel, also catches a vector store that
            // runs past the requested width or rows.
            ASSERT_EQ(std::memcmp(scalar.getData(), vector.getData(), kW * kH * 4), 0)
                << "alpha " << alpha << " width " << w << " at " << x;
        }
    }
}

// With x = 0 and the width equal to the picture's, the five rows are 185 consecutive words in
// memory. 185 is not a multiple of four, so a single pixel is left over after groups of four.
TEST(PictureFills, FullWidthRowsFillAsOneRun)
{
    Picture scalar, vector;
    paintNoise(scalar, 37, 9, 5);
    paintNoise(vector, 37, 9, 5);
    scalar.fillAreaUC_SCALAR(0, 2, 37, 5, 0x80336699u);
    vector.fillAreaUC_ISSE2(0, 2, 37, 5, 0x80336699u);
    EXPECT_EQ(pixelsOf(scalar), pixelsOf(vector));
    // The last pixel of the last filled row must have been blended: a colour with alpha 0x80
    // leaves the alpha byte at 0.
    EXPECT_EQ(vector.getPixel(36, 6) >> 24, 0u);
}

// The SSE2 routine is expected only when the MMX, SSE and SSE2 flags are all set and the static
// switch allows it. The SSE2 flag alone is not enough, and extra flags such as SSE3 do no harm.
TEST(PictureFills, FillRoutineFollowsTheProcessorFlags)
{
    const uint32_t saved = SystemInfo::s_eSIMDSupport;
    struct Case {
        uint32_t simd;
        bool allow;
        bool sse2;
    };
    const uint32_t all = SystemInfo::eMMX | SystemInfo::eSSE | SystemInfo::eSSE2;
    const Case cases[] = {
        {0, true, false},
        {SystemInfo::eMMX, true, false},
        {SystemInfo::eMMX | SystemInfo::eSSE, true, false},
        {SystemInfo::eSSE2, true, false},
        {all, true, true},
        {all | SystemInfo::eSSE3, true, true},
        {all, false, false},
    };
    for (const Case& c : cases) {
        SystemInfo::s_eSIMDSupport = c.simd;
        Picture::s_bAllowISSE2Fill = c.allow;
        // Constructed after both statics are set, so the result holds whether the routine is
        // chosen on construction or on request.
        Picture p;
        EXPECT_EQ(p.getFillRoutine() == &Picture::fillAreaUC_ISSE2, c.sse2) << c.simd;
    }
    // The loop uses EXPECT rather than ASSERT, so a failed case still reaches these lines and
    // later tests don't inherit its flags.
    SystemInfo::s_eSIMDSupport = saved;
    Picture::s_bAllowISSE2Fill = true;
}

TEST(PictureFills, AlphaZeroFillsNothingAndOpaqueFillsStoreTheWord)
{
    Picture p;
    paintNoise(p, 8, 8, 3);
    p.setAlphaChannel(true);
    const std::vector<uint32_t> before = pixelsOf(p);
    p.fillArea(0, 0, 8, 8, 0x00FFFFFFu);
    EXPECT_EQ(pixelsOf(p), before);
    p.fillArea(2, 2, 3, 3, 0xFF445566u);
    EXPECT_EQ(p.getPixel(3, 3), 0xFF445566u);
    // Black at alpha 128 keeps 128/256 of the pixel: 0x44 becomes 0x22, 0x55 (85) becomes 42 =
    // 0x2A, 0x66 becomes 0x33, and the alpha byte ends as 0.
    p.fillArea(2, 2, 3, 3, 0x80000000u);
    EXPECT_EQ(p.getPixel(3, 3), 0x00222A33u);
    // The buffer is 8 wide, so index 9 is (1, 1), the pixel diagonally next to the filled block.
    EXPECT_EQ(p.getPixel(1, 1), before[9]);
}

// Inversion is an XOR with 0x00FFFFFF, which is its own inverse and leaves the top byte alone. The
// clip's right and bottom edges are exclusive: columns 2 to 7 and rows 1 to 5 change.
TEST(PictureFills, InvertAreaTwiceRestoresAndKeepsAlpha)
{
    Picture p;
    paintNoise(p, 9, 7, 11);
    const std::vector<uint32_t> before = pixelsOf(p);
    p.setClipRect(Rect(2, 1, 8, 6));
    p.invertArea(0, 0, 9, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            const bool inside = x >= 2 && x < 8 && y >= 1 && y < 6;
            EXPECT_EQ(p.getPixel(x, y), before[y * 9 + x] ^ (inside ? 0x00FFFFFFu : 0u));
        }
    p.invertArea(0, 0, 9, 7);
    EXPECT_EQ(pixelsOf(p), before);
}

// Each channel is (source * alpha + dest * (255 - alpha)) >> 8, shifted after the sum: 255 * 128 +
// 255 * 127 = 65025, which gives 254. The weights add up to 255, not 256, so the formula would
// darken opaque and transparent pixels too; those two cases must bypass it. A blended pixel ends
// with alpha 0.
TEST(PictureCopies, CopyBlendUsesWeights255MinusAlpha)
{
    struct Case {
        uint32_t dest;
        uint32_t source;
        bool alphaChannel;
        uint32_t expected;
    };
    const Case cases[] = {
        {0xFF00FF00u, 0x12345678u, false, 0x12345678u}, // no alpha channel: the word itself
        {0xFF00FF00u, 0xFF345678u, true, 0xFF345678u},  // opaque: exact
        {0xFF00FF00u, 0x00345678u, true, 0xFF00FF00u},  // transparent: untouched
        {0xFFFF0000u, 0x80FF0000u, true, 0x00FE0000u},  // red 255 at 128 over red 255
        {0xFFFF0000u, 0xC8FF0000u, true, 0x00FE0000u},  // 200 over 255: 254
        {0xFF000000u, 0x80FF0000u, true, 0x007F0000u},  // 128 of 255 over 0: 127
    };
    for (const Case& c : cases) {
        Picture source, dest;
        ASSERT_TRUE(source.setSize(1, 1, true));
        ASSERT_TRUE(dest.setSize(1, 1, true));
        source.getData()[0] = c.source;
        // The flag is set on the source alone; it decides whether the source's top byte counts as
        // alpha or is copied as plain data.
        source.setAlphaChannel(c.alphaChannel);
        dest.getData()[0] = c.dest;
        dest.copyArea(0, 0, 1, 1, source, 0, 0);
        EXPECT_EQ(dest.getPixel(0, 0), c.expected) << std::hex << c.source;
    }
}

// Cutting three columns off the left of the destination must move the source start by the same
// three, from 5 to 8. Otherwise the image would slide sideways at the clip edge.
TEST(PictureCopies, AClippedCopyShiftsItsSource)
{
    Picture source, dest;
    paintCoded(source, 20, 20);
    ASSERT_TRUE(dest.setSize(20, 20, true));
    dest.clear(0);
    dest.setClipRect(Rect(3, 0, 20, 20));
    dest.copyArea(0, 0, 10, 2, source, 5, 6);
    EXPECT_EQ(dest.getPixel(2, 0), 0u);
    EXPECT_EQ(dest.getPixel(3, 0), codedPixel(8, 6)); // read from sx + 3
    EXPECT_EQ(dest.getPixel(9, 1), codedPixel(14, 7));
    EXPECT_EQ(dest.getPixel(10, 0), 0u);
}

TEST(PictureCopies, CopyCutsItsSourceBlockToTheSourcePicture)
{
    Picture source, dest;
    paintCoded(source, 10, 10);
    ASSERT_TRUE(dest.setSize(30, 30, true));
    dest.clear(0);
    // The block starts five pixels before the source on both axes. Its valid part, 10 x 10,
    // therefore lands at (5, 5) to (14, 14), and the rest of the 30 x 30 area stays at the
    // background.
    dest.copyArea(0, 0, 30, 30, source, -5, -5);
    EXPECT_EQ(dest.getPixel(4, 5), 0u);
    EXPECT_EQ(dest.getPixel(5, 5), codedPixel(0, 0));
    EXPECT_EQ(dest.getPixel(14, 14), codedPixel(9, 9));
    EXPECT_EQ(dest.getPixel(15, 14), 0u);
    EXPECT_EQ(picture_test::inkedPixels(dest, 0).size(), 100u);

    // A source with an origin reads relative to it.
    source.setOrigin(Point(2, 3));
    dest.clear(0);
    dest.copyArea(0, 0, 1, 1, source, 0, 0);
    EXPECT_EQ(dest.getPixel(0, 0), codedPixel(2, 3));
}

// The tile is source columns 2 to 5, so ten destination columns hold two whole tiles and half a
// third. With the clip at column 1 the first visible pixel is source column 3: the pattern stays
// anchored at the requested corner, not at the clip edge.
TEST(PictureCopies, RepeatedCopiesTileFromTheUncutCorner)
{
    Picture source;
    paintCoded(source, 8, 4);
    const int expectedColumns[] = {2, 3, 4, 5, 2, 3, 4, 5, 2, 3};
    for (const bool clipped : {false, true}) {
        Picture dest;
        ASSERT_TRUE(dest.setSize(12, 6, true));
        dest.clear(0);
        if (clipped)
            dest.setClipRect(Rect(1, 1, 12, 6));
        dest.copyAreaRepeated(0, 0, 10, 4, source, 2, 0, 4, 4);
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 4; ++y) {
                const bool drawn = !clipped || (x >= 1 && y >= 1);
                EXPECT_EQ(dest.getPixel(x, y), drawn ? codedPixel(expectedColumns[x], y) : 0u)
                    << (clipped ? "clipped " : "") << x << "," << y;
            }
        EXPECT_EQ(dest.getPixel(10, 0), 0u);
        dest.copyAreaRepeated(0, 0, 10, 4, source, 2, 0, 0, 4); // an empty tile draws nothing
    }
}

TEST(PictureCopies, PutPictureDrawsOneFrameOfAStrip)
{
    Picture strip;
    paintCoded(strip, 10, 40); // four frames of 10 x 10, stacked
    strip.setNumAnimations(4);
    Picture dest;
    ASSERT_TRUE(dest.setSize(10, 10, true));
    // Frame 7 of four is limited to frame 3, whose rows start at 3 * 10 = 30.
    dest.putPicture(0, 0, strip, 7, nullptr); // cut to the last frame
    EXPECT_EQ(dest.getPixel(0, 0), codedPixel(0, 30));
    EXPECT_EQ(dest.getPixel(9, 9), codedPixel(9, 39));

    Picture row;
    paintCoded(row, 40, 10);
    row.setNumAnimations(4);
    row.setAnimationOrientation(Picture::eFramesSideBySide);
    dest.putPicture(0, 0, row, 2, nullptr);
    EXPECT_EQ(dest.getPixel(0, 0), codedPixel(20, 0));

    const Rect part(1, 1, 3, 3);
    dest.clear(0);
    // Frame 1 starts at column 10, so the part's corner (1, 1) is source pixel (11, 1). It is
    // drawn at (4, 4) itself, not offset by the part's corner, and its 2 x 2 pixels end before (6,
    // 6).
    dest.putPicture(4, 4, row, 1, &part); // the rectangle moves with the frame
    EXPECT_EQ(dest.getPixel(4, 4), codedPixel(11, 1));
    EXPECT_EQ(dest.getPixel(6, 6), 0u);
}

// Where the nine-part drawing takes a destination coordinate from: the
// fixed border at each end, the middle repeated.
int stretchedSource(int at, int destSize, int border1, int middle, int border2)
{
    if (at < border1)
        return at;
    // For a size of 100 with borders and middle of 10, position 95 is 5 into the end border and
    // reads 95 - 90 + 20 = 25.
    if (at >= destSize - border2)
        return at - (destSize - border2) + border1 + middle;
    // The middle must be above zero here. With the same sizes position 37 reads 10 + 27 % 10 = 17.
    return border1 + (at - border1) % middle;
}

// A coded 30 x 30 picture resizable both ways with 10-pixel borders.
void paintBorderedSkin(Picture& source)
{
    paintCoded(source, 30, 30);
    source.setHorzResizable(true);
    source.setVertResizable(true);
    source.setFixedLeft(10);
    source.setFixedRight(10);
    source.setFixedTop(10);
    source.setFixedBottom(10);
}

TEST(PictureStretch, NinePartsLandWhereTheyBelong)
{
    Picture source;
    paintBorderedSkin(source);

    Picture dest;
    ASSERT_TRUE(dest.setSize(110, 60, true));
    dest.clear(0);
    dest.putStretched(Rect(5, 5, 105, 55), source, 0, nullptr);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 110; ++x) {
            const bool inside = x >= 5 && x < 105 && y >= 5 && y < 55;
            const uint32_t expected
                = inside ? codedPixel(stretchedSource(x - 5, 100, 10, 10, 10), stretchedSource(y - 5, 50, 10, 10, 10))
                         : 0u;
            ASSERT_EQ(dest.getPixel(x, y), expected) << x << "," << y;
        }
    // Drawing the parts must leave no clip behind on a destination that had none.
    EXPECT_FALSE(dest.isClipping()); // the caller's state is back
}

// Borders of 3 and 4 leave a middle of 5 in the 12-pixel frame. The 26 columns between the borders
// take five whole repeats and one extra column, so the last repeat is cut. Frame 1 adds 12 to the
// source column, and the origin shifts the result by 2 in the buffer.
TEST(PictureStretch, OneDirectionFramesAndUnevenBorders)
{
    Picture source;
    paintCoded(source, 24, 20); // two frames of 12 x 20 side by side
    source.setNumAnimations(2);
    source.setAnimationOrientation(Picture::eFramesSideBySide);
    source.setHorzResizable(true);
    source.setFixedLeft(3);
    source.setFixedRight(4);
    source.setFixedTop(7); // ignored: not vertically resizable

    Picture dest;
    ASSERT_TRUE(dest.setSize(40, 20, true));
    dest.clear(0);
    dest.setOrigin(Point(2, 0));
    dest.putStretched(Rect(0, 0, 33, 20), source, 1, nullptr);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 33; ++x)
            ASSERT_EQ(dest.getPixel(x + 2, y), codedPixel(12 + stretchedSource(x, 33, 3, 5, 4), y)) << x << "," << y;
    EXPECT_EQ(dest.getPixel(1, 0), 0u);
    EXPECT_EQ(dest.getPixel(35, 0), 0u);
    EXPECT_EQ(dest.getOrigin(), Point(2, 0));
}

TEST(PictureStretch, ClipAndCallerClipBothLimitTheDrawing)
{
    Picture source;
    paintBorderedSkin(source);

    Picture dest;
    ASSERT_TRUE(dest.setSize(100, 50, true));
    dest.clear(0);
    dest.setClipRect(Rect(0, 0, 60, 50));
    const Rect clip(40, 0, 100, 20);
    dest.putStretched(Rect(0, 0, 100, 50), source, 0, &clip);
    // The two clips overlap in columns 40 to 59 and rows 0 to 19, which is 400 pixels. The tiling
    // still counts from the full rectangle: column 40 reads 10 + 30 % 10 = 10.
    EXPECT_EQ(picture_test::inkedPixels(dest, 0).size(), 20u * 20u);
    EXPECT_EQ(dest.getPixel(40, 0), codedPixel(10, 0));
    EXPECT_EQ(dest.getClipRect(), Rect(0, 0, 60, 50));
}

// One direction without a middle is enough to suppress the whole drawing, even when the other has
// one: in the first case the vertical middle is still the full 30 rows.
TEST(PictureStretch, BordersLeavingNoMiddleDrawNothing)
{
    struct Case {
        int left, right, top, bottom;
    };
    const Case cases[] = {
        {15, 15, 0, 0},    // left + right = width
        {40, 0, 0, 0},     // clamped to the frame: no middle
        {0, 0, 10, 20},
    };
    for (const Case& c : cases) {
        Picture source;
        paintCoded(source, 30, 30);
        source.setHorzResizable(true);
        source.setVertResizable(true);
        source.setFixedLeft(c.left);
        source.setFixedRight(c.right);
        source.setFixedTop(c.top);
        source.setFixedBottom(c.bottom);
        Picture dest;
        ASSERT_TRUE(dest.setSize(60, 60, true));
        dest.clear(0);
        dest.putStretched(Rect(0, 0, 60, 60), source, 0, nullptr);
        EXPECT_TRUE(picture_test::inkedPixels(dest, 0).empty());
    }
}

// With both borders taken as 0 the whole 4-pixel frame is the middle, hence the plain x % 4.
TEST(PictureStretch, NegativeBordersCountAsNone)
{
    Picture source;
    paintCoded(source, 4, 4);
    source.setHorzResizable(true);
    source.setFixedLeft(-3);
    source.setFixedRight(-100);
    Picture dest;
    ASSERT_TRUE(dest.setSize(10, 4, true));
    dest.clear(0);
    dest.putStretched(Rect(0, 0, 10, 4), source, 0, nullptr);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(dest.getPixel(x, 2), codedPixel(x % 4, 2));
}

// Neither direction is resizable, so the 8 x 8 picture is not repeated although the rectangle
// reaches to 20. Column 6 is cut by the clip, row 10 lies below the picture.
TEST(PictureStretch, AFixedPictureIsDrawnOnceWithinTheClip)
{
    Picture source;
    paintCoded(source, 8, 8);
    Picture dest;
    ASSERT_TRUE(dest.setSize(20, 20, true));
    dest.clear(0);
    const Rect clip(0, 0, 6, 20);
    dest.putStretched(Rect(2, 2, 20, 20), source, 0, &clip);
    EXPECT_EQ(dest.getPixel(2, 2), codedPixel(0, 0));
    EXPECT_EQ(dest.getPixel(5, 9), codedPixel(3, 7));
    EXPECT_EQ(dest.getPixel(6, 2), 0u);
    EXPECT_EQ(dest.getPixel(2, 10), 0u);
    EXPECT_FALSE(dest.isClipping());
}

TEST(PictureLayers, ProcessLayersColourisesTheMasks)
{
    Picture p;
    ASSERT_TRUE(p.setSize(2, 1, true));
    p.getData()[0] = 0xFF64FF00u; // base 100, green mask 255, blue mask 0
    p.getData()[1] = 0x00647F7Fu; // transparent: skipped with alpha channel
    p.setAlphaChannel(true);
    // The red byte is a grey base for all three channels. The green byte weighs the second colour
    // and the blue byte the first, and the results are added with a ceiling of 255. Here red is
    // 100 + 255, held at 255, while green and blue stay at 100 = 0x64.
    p.processLayers(0x0000FF00u, 0x00FF0000u);
    EXPECT_EQ(p.getPixel(0, 0), 0xFFFF6464u);
    EXPECT_EQ(p.getPixel(1, 0), 0x00647F7Fu);

    p.setAlphaChannel(false);
    // Each mask of 127 adds 127 to the channel of its colour: 100 + 127 = 227 = 0xE3 in red and
    // green, with blue left at the base.
    p.processLayers(0x0000FF00u, 0x00FF0000u); // base 100, both masks 127
    EXPECT_EQ(p.getPixel(1, 0), 0x00E3E364u);
}

TEST(PictureLayers, GrabPictureCopiesABlock)
{
    Picture source, target;
    paintCoded(source, 10, 10);
    source.grabPicture(3, 4, 5, 2, target);
    // The target had no size of its own; the call gives it one. These stop the test before a pixel
    // outside a wrongly sized target is read.
    ASSERT_EQ(target.getWidth(), 5);
    ASSERT_EQ(target.getHeight(), 2);
    EXPECT_EQ(target.getPixel(0, 0), codedPixel(3, 4));
    EXPECT_EQ(target.getPixel(4, 1), codedPixel(7, 5));
}

} // namespace

}  // namespace PictureFills_test
