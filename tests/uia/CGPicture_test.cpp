/*
 * Checks that drawing through a CGPicture gives the same pixels as drawing into a plain Picture.
 * One script of drawing calls runs on both, with the CGPicture unattached, attached to a surface
 * of its own size, or attached to a smaller one. A DeviceContext links the two: it takes a Picture
 * as its OS handle, and the attached CGPicture then draws there. Further tests cover line bunches,
 * which collect segments by colour and draw them later, and CachePicture, which keeps drawing into
 * its own pixels and tracks whether its cache is stale.
 */
#include "uia/src/Services/CGPicture_UIA.h"
#include "uia/src/Services/CachePicture_UIA.h"
#include "uia/src/Services/DeviceContext_UIA.h"

#include "gp/src/Common/Region_GP.h"

#include "PictureTestSupport.h"

#include <gtest/gtest.h>

namespace CGPicture_test {

using QZ::GP::Point;
using QZ::GP::Rect;
using QZ::GP::Region;
using QZ::UIA::CachePicture;
using QZ::UIA::CGPicture;
using QZ::UIA::DeviceContext;
using QZ::UIA::Picture;
using picture_test::codedPixel;
using picture_test::paintCoded;
using picture_test::pixelsOf;

namespace {

// The unchecked calls in drawScript reach column 35, so a picture of 35 columns or fewer would be
// too small for them.
constexpr int kSize = 40;
constexpr uint32_t kBackground = 0xFF203040u;

// Every primitive, checked and unchecked, with origins and clips, blended
// and opaque, and copies of skin pictures with and without alpha.
void drawScript(Picture& p)
{
    Picture skin;
    paintCoded(skin, 12, 12);
    skin.setHorzResizable(true);
    skin.setVertResizable(true);
    skin.setFixedLeft(3);
    skin.setFixedRight(3);
    skin.setFixedTop(4);
    skin.setFixedBottom(2);
    Picture glass;
    picture_test::paintNoise(glass, 6, 6, 4);
    glass.setAlphaChannel(true);

    p.setPixelUC(1, 1, 0xFFFF0000u);
    p.setPixelUC(2, 1, 0x80FF0000u);
    p.invertPixelUC(3, 1);
    p.drawLineHUC(0, 3, 30, 0x9000FF00u);
    p.drawLineVUC(35, 0, 30, 0xFF0000FFu);
    p.drawLineUC(2, 5, 30, 17, 0xFFFFFF00u);
    p.drawRectangleUC(4, 20, 10, 8, 0x70FFFFFFu);
    p.fillAreaUC(16, 20, 9, 7, 0x60112233u);
    p.invertAreaUC(18, 22, 4, 4);
    p.copyAreaUC(26, 20, 6, 6, glass, 0, 0);
    // From here coordinates are shifted by (5, 6), so the segment starting at (0, 10) starts at
    // (5, 16) in the picture. Several of the checked calls that follow run past the edges, as the
    // one ending at (50, 9) does, and have to be cut.
    p.setOrigin(Point(5, 6));
    p.setClipRect(Rect(-3, 0, 25, 25));
    p.drawLine(-20, -10, 40, 30, 0xFF00FFFFu);
    Point segments[] = {{0, 10}, {30, 10}, {7, -5}, {7, 40}, {-10, 2}, {50, 9}};
    p.drawLines(segments, 6, 0xC0FF00FFu);
    p.drawRectangle(-2, 2, 30, 15, 0xFFFFFFFFu);
    p.fillArea(10, 12, 40, 3, 0xA0804020u);
    p.invertArea(0, 0, 3, 30);
    // The source area starts at column -3 and is 12 by 12, so it leaves the 6 by 6 glass on the
    // left, on the right and below.
    p.copyArea(12, 16, 12, 12, glass, -3, 0);
    // The repeated tile is exactly the part of skin inside its fixed edges: 12 - 3 - 3 = 6 columns
    // from 3, and 12 - 4 - 2 = 6 rows from 4.
    p.copyAreaRepeated(0, 18, 25, 5, skin, 3, 4, 6, 6);
    p.putStretched(Rect(1, 1, 19, 9), skin, 0, nullptr);
    p.resetClipRect();
    // The clip is gone but the origin still applies, so glass lands at (25, 31) and ends in row
    // 36, inside the 40 rows.
    p.putPicture(20, 25, glass, 0, nullptr);
    // The script can run twice on one picture; an origin left behind would shift the second run.
    p.resetOrigin();
}

TEST(CGPicture, WithoutADeviceContextItDrawsLikeAPicture)
{
    Picture plain;
    CGPicture cg;
    // The cast gives both entries the type Picture*, without which the braced list has no common
    // element type.
    for (Picture* p : {&plain, static_cast<Picture*>(&cg)}) {
        ASSERT_TRUE(p->setSize(kSize, kSize, true));
        // Blended colours and inversions depend on what lies beneath them, so the pictures must
        // start from equal pixels to end up equal.
        p->clear(kBackground);
        drawScript(*p);
    }
    EXPECT_EQ(pixelsOf(cg), pixelsOf(plain));

    // Bunching changes nothing without a surface.
    cg.clear(kBackground);
    cg.beginLineBunch();
    drawScript(cg);
    cg.endLineBunch();
    EXPECT_EQ(pixelsOf(cg), pixelsOf(plain));
}

TEST(CGPicture, AttachedItDrawsTheSamePixelsIntoTheSurface)
{
    Picture plain;
    ASSERT_TRUE(plain.setSize(kSize, kSize, true));
    plain.clear(kBackground);
    drawScript(plain);

    Picture surface;
    ASSERT_TRUE(surface.setSize(kSize, kSize, true));
    surface.clear(kBackground);
    DeviceContext dc(0, 0);
    // The context is given the surface's address, so the surface is declared first and outlives
    // the attachment.
    dc.attachOSHandle(&surface);

    CGPicture window;
    ASSERT_TRUE(window.setSize(kSize, kSize, true));
    // Starting from 0 everywhere makes any pixel written into the window's own buffer show up as
    // ink in the last check.
    window.clear(0);
    window.attachDDContext(&dc, true);
    drawScript(window);
    window.detachDDContext();
    dc.detachOSHandle();

    EXPECT_EQ(pixelsOf(surface), pixelsOf(plain));
    EXPECT_EQ(picture_test::inkedPixels(window, 0).size(), 0u) << "its own pixels stay untouched";
}

TEST(CGPicture, DrawingIsCutToASmallerSurface)
{
    Picture plain;
    ASSERT_TRUE(plain.setSize(kSize, kSize, true));
    plain.clear(kBackground);
    drawScript(plain);

    Picture surface;
    // The window stays 40 by 40, so even unchecked calls can miss this surface: the vertical line
    // at column 35 lies wholly outside its 23 columns and must write nothing.
    ASSERT_TRUE(surface.setSize(23, 17, true));
    surface.clear(kBackground);
    DeviceContext dc(0, 0);
    dc.attachOSHandle(&surface);
    CGPicture window;
    ASSERT_TRUE(window.setSize(kSize, kSize, true));
    window.attachDDContext(&dc, true);
    drawScript(window);
    window.detachDDContext();
    dc.detachOSHandle();

    // Only the 23 by 17 corner that both pictures share can be compared.
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x)
            ASSERT_EQ(surface.getPixel(x, y), plain.getPixel(x, y)) << x << "," << y;
}

TEST(CGPicture, AttachRemembersTheUpdateRegionOnlyWhenAsked)
{
    Picture surface;
    ASSERT_TRUE(surface.setSize(4, 4, true));
    // The checks compare addresses: the window hands back this very object, not a copy, so it has
    // to outlive the attachment.
    const Region invalid(Rect(1, 1, 3, 3));
    DeviceContext dc(0, 0);
    dc.attachOSHandle(&surface);
    dc.markAreaInvalid(&invalid);

    CGPicture window;
    window.attachDDContext(&dc, false);
    EXPECT_EQ(window.getUpdateRegion(), &invalid);
    EXPECT_EQ(window.getCGContext(), &surface);
    window.detachDDContext();
    EXPECT_EQ(window.getUpdateRegion(), nullptr);
    EXPECT_EQ(window.getCGContext(), nullptr);
    // With true the region is left out, although the context still holds it.
    window.attachDDContext(&dc, true);
    EXPECT_EQ(window.getUpdateRegion(), nullptr);
    window.detachDDContext();
    dc.detachOSHandle();
    // Detaching the handle also makes the context forget its invalid area.
    EXPECT_EQ(dc.getInvalidArea(), nullptr);
}

// Surface and window are one object here, so the fill has to end up in the window's own buffer
// instead of being sent on to another picture.
TEST(CGPicture, APictureAttachedToItselfDrawsIntoItsPixels)
{
    CGPicture window;
    ASSERT_TRUE(window.setSize(4, 4, true));
    window.clear(0);
    DeviceContext dc(0, 0);
    dc.attachOSHandle(&window);
    window.attachDDContext(&dc, true);
    window.fillAreaUC(0, 0, 2, 2, 0xFFFFFFFFu);
    EXPECT_EQ(window.getPixel(1, 1), 0xFFFFFFFFu);
    window.detachDDContext();
    dc.detachOSHandle();
}

// A surface with a CGPicture attached to it, both of 20 x 20.
struct AttachedFixture : ::testing::Test {
    void SetUp() override
    {
        // The sizes are asserted in SetUp because gtest's ASSERT macros return from the function,
        // which a constructor does not allow.
        ASSERT_TRUE(surface.setSize(20, 20, true));
        surface.clear(0);
        ASSERT_TRUE(window.setSize(20, 20, true));
        dc.attachOSHandle(&surface);
        window.attachDDContext(&dc, true);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the window lets go of the context before the context lets go of
        // the surface.
        window.detachDDContext();
        dc.detachOSHandle();
    }
    Picture surface;
    DeviceContext dc{0, 0};
    CGPicture window;
};

// Gives opaque greys that differ from each other and from the cleared 0: number 0 is 0xFF010101
// and number 8 is 0xFF090909. Beyond i = 254 the product overflows its three bytes and the result
// is no longer grey.
uint32_t colourNumber(int i)
{
    return 0xFF000000u | uint32_t(i + 1) * 0x010101u;
}

using CGPictureBunches = AttachedFixture;

TEST_F(CGPictureBunches, LinesOfOneColourAreDrawnTogether)
{
    window.beginLineBunch();
    // All three lines pass through (5, 5), so that pixel shows which was drawn last. The third
    // call joins the bunch opened by the first, while (2, 2) lies on the diagonal alone.
    window.drawLineHUC(0, 5, 10, colourNumber(0));
    window.drawLineVUC(5, 0, 10, colourNumber(1));
    window.drawLineUC(0, 0, 10, 10, colourNumber(0));
    EXPECT_EQ(surface.getPixel(5, 5), 0u) << "nothing drawn while collecting";
    window.endLineBunch();
    // Colour 0's lines first, then colour 1's over them, unlike the order of
    // the calls.
    EXPECT_EQ(surface.getPixel(5, 5), colourNumber(1));
    EXPECT_EQ(surface.getPixel(2, 2), colourNumber(0));
    EXPECT_FALSE(window.isBunching());
}

TEST_F(CGPictureBunches, ANinthColourDrawsTheEightBunchesFirst)
{
    window.beginLineBunch();
    // Eight colours fill all the bunches. Each line covers the same pixels, so the surface shows
    // the last colour drawn.
    for (int i = 0; i < 8; ++i)
        window.drawLineHUC(0, 4, 10, colourNumber(i));
    EXPECT_EQ(surface.getPixel(3, 4), 0u);
    window.drawLineHUC(0, 4, 10, colourNumber(8));
    EXPECT_EQ(surface.getPixel(3, 4), colourNumber(7)) << "bunches 0 to 7 drawn in order";
    // The eight bunches were emptied, and the ninth colour starts again in bunch 0. The count is
    // in points, two for each segment, so 2 means one line is waiting.
    EXPECT_EQ(window.getBunch(0).colour, colourNumber(8));
    EXPECT_EQ(window.getBunch(0).count, 2u);
    EXPECT_EQ(window.getBunch(1).count, 0u);
    // Colour 0 has no bunch any more and opens a new one behind colour 8, so it is drawn last and
    // ends on top.
    window.drawLineHUC(0, 4, 10, colourNumber(0));
    window.endLineBunch();
    EXPECT_EQ(surface.getPixel(3, 4), colourNumber(0));
}

TEST_F(CGPictureBunches, TheSixtyFifthSegmentFirstDrawsTheBunch)
{
    window.beginLineBunch();
    // Each pixel is collected as a segment of its own. The 64 of them fill rows 0 to 2 and the
    // first four columns of row 3, so (3, 3) is the last.
    for (int i = 0; i < 64; ++i)
        window.setPixelUC(i % 20, i / 20, colourNumber(0));
    window.drawLineHUC(0, 0, 20, colourNumber(1)); // over the first row
    EXPECT_EQ(surface.getPixel(0, 0), 0u);
    window.setPixelUC(10, 10, colourNumber(0)); // the 65th segment of colour 0
    // Only the full bunch of colour 0 was drawn. Colour 1 is still waiting, or its line would
    // cover this pixel.
    EXPECT_EQ(surface.getPixel(0, 0), colourNumber(0));
    EXPECT_EQ(surface.getPixel(3, 3), colourNumber(0));
    EXPECT_EQ(surface.getPixel(10, 10), 0u);
    // The 65th segment was not drawn with the others: it is now the only one in the emptied bunch,
    // as two points.
    EXPECT_EQ(window.getBunch(0).count, 2u);
    window.endLineBunch();
    EXPECT_EQ(surface.getPixel(10, 10), colourNumber(0));
    EXPECT_EQ(surface.getPixel(0, 0), colourNumber(1));
}

TEST_F(CGPictureBunches, BunchesDrawAtTheOriginInForceWhenDrawn)
{
    window.beginLineBunch();
    window.drawLineHUC(0, 0, 3, colourNumber(0));
    window.drawLineVUC(0, 1, 2, colourNumber(1));
    // The collected points do not include the origin of their time. It is added on drawing, so the
    // line's last pixel (2, 0) lands at (12, 10).
    window.setOrigin(Point(10, 10));
    window.endLineBunch();
    EXPECT_EQ(picture_test::inkedPixels(surface, 0),
              (picture_test::PixelSet{{10, 10}, {11, 10}, {12, 10}, {10, 11}, {10, 12}}));
}

TEST_F(CGPictureBunches, DrawLinesDrawsAtOnceEvenWhileBunching)
{
    window.beginLineBunch();
    // Points are taken in pairs. A start with kSkipSegment as its x drops the whole pair, so
    // nothing is drawn towards (9, 9). End points are left out: (0, 0) to (4, 0) covers columns 0
    // to 3.
    const Point segments[] = {{0, 0}, {4, 0}, {Picture::kSkipSegment, 0}, {9, 9}, {0, 2}, {0, 5}};
    window.drawLinesUC(segments, 6, colourNumber(3));
    EXPECT_EQ(picture_test::inkedPixels(surface, 0),
              (picture_test::PixelSet{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 2}, {0, 3}, {0, 4}}));
    EXPECT_EQ(window.getBunch(0).count, 0u);
    window.endLineBunch();
}

TEST(CachePicture, DrawingMarksItStaleAndGoesIntoItsPixels)
{
    Picture surface;
    ASSERT_TRUE(surface.setSize(8, 8, true));
    surface.clear(0);
    DeviceContext dc(0, 0);
    dc.attachOSHandle(&surface);

    CachePicture cache;
    ASSERT_TRUE(cache.setSize(8, 8, true));
    cache.clear(0);
    EXPECT_TRUE(cache.isStale());
    EXPECT_TRUE(cache.isCacheable());
    Rect rect;
    EXPECT_EQ(cache.getCGLayer(0, 0, rect), nullptr);
    EXPECT_FALSE(cache.tryCache(&surface)); // nothing worth caching...
    // A false result therefore does not mean the picture is still stale; isStale has to be asked
    // separately.
    EXPECT_FALSE(cache.isStale());          // ...but the cache matches the pixels now

    // Unlike a CGPicture, it does not redirect drawing to the attached surface: the fill shows in
    // the cache's own pixels and the surface stays 0.
    cache.attachDDContext(&dc, true);
    cache.fillArea(1, 1, 2, 2, 0xFFABCDEFu);
    EXPECT_TRUE(cache.isStale());
    EXPECT_EQ(cache.getPixel(1, 1), 0xFFABCDEFu);
    EXPECT_EQ(surface.getPixel(1, 1), 0u);
    cache.detachDDContext();

    // Clears the stale mark left by the fill, so the next check proves that setCacheable(false)
    // sets it by itself.
    cache.tryCache(&surface);
    cache.setCacheable(false);
    EXPECT_TRUE(cache.isStale());
    EXPECT_FALSE(cache.tryCache(&surface));
    // While caching is switched off, tryCache leaves the stale mark in place.
    EXPECT_TRUE(cache.isStale());
    dc.detachOSHandle();
}

TEST(CachePicture, CopiesFromItReadItsPixels)
{
    CachePicture skin;
    paintCoded(skin, 6, 6);
    Picture surface;
    ASSERT_TRUE(surface.setSize(6, 6, true));
    DeviceContext dc(0, 0);
    dc.attachOSHandle(&surface);
    CGPicture window;
    ASSERT_TRUE(window.setSize(6, 6, true));
    window.attachDDContext(&dc, true);
    window.putPicture(0, 0, skin, 0, nullptr);
    // Changes the source between two copies. The second copy must show the new pixel at (0, 0),
    // not one remembered from the first, while (5, 5) keeps its painted value.
    skin.fillArea(0, 0, 1, 1, 0xFF000000u);
    window.putPicture(0, 0, skin, 0, nullptr);
    window.detachDDContext();
    dc.detachOSHandle();
    EXPECT_EQ(surface.getPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(surface.getPixel(5, 5), codedPixel(5, 5));
}

} // namespace

}  // namespace CGPicture_test
