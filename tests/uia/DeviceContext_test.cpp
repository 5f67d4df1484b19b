/*
 * Draws through a DeviceContext into an in-memory Picture and checks the result pixel by pixel.
 * The fixture clears a surface to one paper colour and attaches it; each test then draws and
 * compares the set of changed coordinates, and a few exact colours, with what it expects. Other
 * tests cover what attaching and detaching do to origin and clip, text drawn from the standard
 * face, and the global set-up of fonts. The font path and the global fonts are process-wide, so a
 * test that changes them has to put them back.
 */
#include "uia/src/Services/DeviceContext_UIA.h"

#include "uia/src/Services/CGPicture_UIA.h"
#include "uia/src/Services/FontImplFreeType_UIA.h"
#include "uia/src/Services/Pen_UIA.h"

#include "PictureTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace DeviceContext_test {

using QZ::GP::Point;
using QZ::GP::Rect;
using QZ::UIA::CGPicture;
using QZ::UIA::DeviceContext;
using QZ::UIA::Font;
using QZ::UIA::Pen;
using QZ::UIA::Picture;
using QZ::UIA::DETAIL::FontImplFreeType;
using QZ::UIA::DETAIL::PenDetail;
using picture_test::inkedPixels;
using picture_test::PixelSet;

namespace {

// Opaque, with 0x10 in each colour channel: dark but not black, so blending and inverting both
// give values that can be told from the paper.
constexpr uint32_t kPaper = 0xFF101010u;

// A device context attached to a 40 x 30 surface of one colour.
struct DeviceContextTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(surface.setSize(40, 30, true));
        surface.clear(kPaper);
        dc.attachOSHandle(&surface);
    }
    // Detaching hands the surface back its own origin and clip, so it has to happen while the
    // surface still exists.
    void TearDown() override { dc.detachOSHandle(); }

    PixelSet ink() const { return inkedPixels(surface, kPaper); }

    // Declared before the context so that it outlives it: members are destroyed in reverse order,
    // and the context is given this object's address.
    Picture surface;
    DeviceContext dc{0, 0};
};

// Builds the one-pixel frame of a w x h box, whose last column is x + w - 1 and last row y + h -
// 1. Corners are inserted twice but the set keeps one of each, so 10 x 10 gives 36 pixels.
PixelSet outlineOf(int x, int y, int w, int h)
{
    PixelSet set;
    for (int i = 0; i < w; ++i) {
        set.insert({x + i, y});
        set.insert({x + i, y + h - 1});
    }
    for (int j = 0; j < h; ++j) {
        set.insert({x, y + j});
        set.insert({x + w - 1, y + j});
    }
    return set;
}

TEST_F(DeviceContextTest, DrawRectOutlinesOpaqueAndIgnoresThinRectangles)
{
    dc.drawRect(Rect(0, 0, 10, 10), 0x00FF0000u); // strokes ignore the alpha byte
    EXPECT_EQ(ink(), outlineOf(0, 0, 10, 10));
    // The rectangle's right and bottom edges are exclusive, so the far corner of 0..10 is pixel 9.
    // The alpha byte comes out as 0xFF although the colour passed had 0.
    EXPECT_EQ(surface.getPixel(9, 9), 0xFFFF0000u);
    EXPECT_EQ(surface.getPixel(5, 5), kPaper);

    surface.clear(kPaper);
    // One pixel wide or one pixel high is too thin for an outline. The fill below is one wide as
    // well, and a fill covers one less each way, which leaves a width of zero.
    dc.drawRect(Rect(0, 0, 1, 10), 0xFFFFFFFFu);
    dc.drawRect(Rect(0, 0, 10, 1), 0xFFFFFFFFu);
    dc.fillRect(Rect(5, 5, 6, 20), 0xFFFFFFFFu);
    EXPECT_TRUE(ink().empty());
}

TEST_F(DeviceContextTest, FillRectBlendsOneLessEachWay)
{
    dc.fillRect(Rect(2, 3, 8, 7), 0x80FFFFFFu); // 6 x 4: fills 5 x 3
    PixelSet expected;
    for (int y = 3; y < 6; ++y)
        for (int x = 2; x < 7; ++x)
            expected.insert({x, y});
    EXPECT_EQ(ink(), expected);
    // White at alpha 128 over paper 16 gives (255 * 128 + 16 * 127) / 255, about 135.97, cut to
    // 135 or 0x87. A blended fill leaves the alpha byte at 0, where strokes leave 0xFF.
    EXPECT_EQ(surface.getPixel(2, 3), 0x00878787u);
}

TEST_F(DeviceContextTest, LinesRunFromTheCurrentPointInOpaqueColour)
{
    dc.moveTo(1, 1);
    // A line leaves out its end point and moves the current point there. This one paints x 1 to 4;
    // the next starts by painting (5, 1) in its own green and stops before (5, 4).
    dc.lineTo(5, 1, 0x00FF8000u);
    dc.lineTo(5, 4, 0x0000FF00u);
    EXPECT_EQ(ink(), (PixelSet{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 2}, {5, 3}}));
    EXPECT_EQ(surface.getPixel(1, 1), 0xFFFF8000u);
    EXPECT_EQ(surface.getPixel(5, 1), 0xFF00FF00u);

    surface.clear(kPaper);
    // Runs along the last row of the surface to its last column; pixel 39 is the end point and
    // keeps the paper colour.
    dc.line(0, 29, 39, 29, Pen(0x0000FF));
    EXPECT_EQ(surface.getPixel(38, 29), 0xFF0000FFu);
    EXPECT_EQ(surface.getPixel(39, 29), kPaper);
}

TEST_F(DeviceContextTest, TheInvertPenComplementsEachPixelOnce)
{
    // The pen's own colour plays no part in this mode: each pixel is XORed with 0x00FFFFFF, so
    // paper 0xFF101010 becomes 0xFFEFEFEF. Inverting a pixel twice would restore the paper, and
    // the pixel would then be missing from the ink set. That is how a joint or corner drawn twice
    // would show up here.
    const Pen invert(0x123456, PenDetail::eModeInvert);
    dc.moveTo(0, 0);
    dc.lineTo(4, 0, invert);
    dc.lineTo(4, 3, invert); // the joint is not inverted twice
    dc.drawRect(Rect(10, 10, 14, 13), invert);
    // Edges 10 to 14 and 10 to 13 make a frame of 4 x 3.
    PixelSet expected = outlineOf(10, 10, 4, 3);
    for (auto p : PixelSet{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2}})
        expected.insert(p);
    EXPECT_EQ(ink(), expected);
    EXPECT_EQ(surface.getPixel(4, 0), kPaper ^ 0x00FFFFFFu);
    EXPECT_EQ(surface.getPixel(10, 10), kPaper ^ 0x00FFFFFFu);

    // Back to a copy pen: its own colour again.
    dc.line(0, 20, 3, 20, Pen(0x00FF00));
    EXPECT_EQ(surface.getPixel(0, 20), 0xFF00FF00u);
    dc.line(0, 21, 3, 21, 0x0000FFu);
    EXPECT_EQ(surface.getPixel(0, 21), 0xFF0000FFu);
}

TEST_F(DeviceContextTest, OffsetAndOriginPlaceItsOwnDrawing)
{
    DeviceContext shifted(5, 7);
    Picture other;
    ASSERT_TRUE(other.setSize(20, 20, true));
    other.clear(0);
    shifted.attachOSHandle(&other);
    shifted.setOrigin(Point(1, 2));
    // The 2 x 2 rectangle fills a single pixel, placed at offset plus origin: 0 + 5 + 1 across and
    // 0 + 7 + 2 down, which is (6, 9).
    shifted.fillRect(Rect(0, 0, 2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(inkedPixels(other, 0), (PixelSet{{6, 9}}));
    shifted.detachOSHandle();
    // Detaching clears the origin, while the offset given to the constructor stays for the
    // context's life in this test.
    EXPECT_EQ(shifted.getOrigin(), Point());
    EXPECT_EQ(shifted.getOffset(), Point(5, 7));
}

TEST(DeviceContext, AttachAndDetachResetTheOriginAndLendTheSurface)
{
    Picture surface;
    ASSERT_TRUE(surface.setSize(10, 10, true));
    // The surface gets an origin and a clip of its own first. Attaching replaces them with a zero
    // origin and the full 10 x 10 area, and detaching must bring exactly these values back.
    surface.setOrigin(Point(3, 3));
    surface.setClipRect(Rect(0, 0, 2, 2));
    DeviceContext dc(0, 0);
    dc.setOrigin(Point(4, 4));
    dc.attachOSHandle(&surface);
    EXPECT_EQ(dc.getOrigin(), Point());
    EXPECT_EQ(dc.getSurface(), &surface);
    EXPECT_EQ(surface.getOrigin(), Point());
    EXPECT_EQ(surface.getClipRect(), Rect(0, 0, 10, 10));
    // Set again while attached, so that the zero origin seen after detaching is the work of the
    // detach and not left from the attach.
    dc.setOrigin(Point(1, 1));
    dc.detachOSHandle();
    EXPECT_EQ(dc.getOrigin(), Point());
    EXPECT_EQ(dc.getSurface(), nullptr);
    EXPECT_EQ(surface.getOrigin(), Point(3, 3));
    EXPECT_TRUE(surface.isClipping());
    EXPECT_EQ(surface.getClipRect(), Rect(0, 0, 2, 2));

    // Detached, drawing reaches nothing.
    dc.drawRect(Rect(0, 0, 5, 5), 0xFFFFFFFFu);
    // There is no pixel to compare here; both calls pass by returning without a surface to draw
    // on.
    dc.textOut(0, 8, "x", DeviceContext::eStdFontANSIVar, {0, 0xFFFFFF});
}

TEST_F(DeviceContextTest, UpdateFromPictureCopiesToTheTopLeft)
{
    CGPicture picture;
    picture_test::paintCoded(picture, 5, 4);
    // An origin that would move ordinary drawing by nine pixels; the copy still lands at (0, 0),
    // so updateFromPicture does not apply it.
    dc.setOrigin(Point(9, 9));
    dc.updateFromPicture(picture);
    EXPECT_EQ(surface.getPixel(0, 0), picture_test::codedPixel(0, 0));
    EXPECT_EQ(surface.getPixel(4, 3), picture_test::codedPixel(4, 3));
    EXPECT_EQ(surface.getPixel(5, 0), kPaper);
}

// --- Text -------------------------------------------------------------------

TEST_F(DeviceContextTest, TextInkStaysInsideItsBoxWhateverTheFont)
{
    // The bounds below are computed from this face's metrics for all three ways of naming a font,
    // so whichever font is passed, the text must keep to the standard face's box.
    const FontImplFreeType& face = FontImplFreeType::getStandard();
    ASSERT_TRUE(face.isLoaded()) << "fonts-dejavu-core is installed by scripts/setup";
    const FontImplFreeType::tMetrics& m = face.getMetrics();
    EXPECT_GT(m.advance, 3);
    EXPECT_GT(m.ascent, 5);

    Font real;
    ASSERT_TRUE(real.create({"Helvetica", 0, Font::eRealFont}));
    Font plain;
    const char* text = "Gain 10 \x80";
    // Counts bytes, and the Mac Roman byte 0x80 is one character, so the text has nine characters
    // and its box is nine advances wide.
    const int length = int(std::strlen(text));
    for (int pass = 0; pass < 3; ++pass) {
        surface.clear(kPaper);
        const DeviceContext::TextOutMode mode{0, 0x00FFD700u};
        if (pass == 0)
            dc.textOut(2, 15, text, real, mode);
        else if (pass == 1)
            dc.textOut(2, 15, text, plain, mode);
        else
            dc.textOut(2, 15, text, DeviceContext::eStdFontANSIVar, mode);
        const PixelSet ink = this->ink();
        EXPECT_GT(ink.size(), 30u) << pass;
        bool opaqueInk = false;
        for (auto [x, y] : ink) {
            EXPECT_GE(x, 2);
            EXPECT_LT(x, 2 + length * m.advance);
            EXPECT_GE(y, 15 - m.ascent);
            EXPECT_LT(y, 15 + m.descent);
            // Pixels on the edge of a glyph may be a mixture with the paper, so one pixel in the
            // exact opaque text colour is enough.
            opaqueInk = opaqueInk || surface.getPixel(x, y) == 0xFFFFD700u;
        }
        EXPECT_TRUE(opaqueInk) << "fully covered pixels take the text colour";
    }
    real.destroy();
}

TEST_F(DeviceContextTest, TextIsCutAtTheSurfaceAndMappedFromMacRoman)
{
    // Only four columns are left from x = 36 and the baseline is three rows down, so four letters
    // overrun the surface to the right and at the top. The part that fits must still be drawn.
    dc.textOut(36, 3, "WWWW", DeviceContext::eStdFontANSIVar, {0, 0xFFFFFF});
    EXPECT_FALSE(ink().empty());

    // Mac Roman 0x80 is A with diaeresis: the letter A with dots above it.
    surface.clear(kPaper);
    dc.textOut(2, 20, "\x80", DeviceContext::eStdFontANSIVar, {0, 0xFFFFFF});
    const PixelSet umlaut = ink();
    surface.clear(kPaper);
    dc.textOut(2, 20, "A", DeviceContext::eStdFontANSIVar, {0, 0xFFFFFF});
    const PixelSet plainA = ink();
    // Rows count downwards, so the smallest y is the highest pixel. An empty set gives 1000, below
    // the surface.
    auto top = [](const PixelSet& set) {
        int y = 1000;
        for (auto p : set)
            y = std::min(y, p.second);
        return y;
    };
    EXPECT_GT(umlaut.size(), plainA.size());
    EXPECT_LT(top(umlaut), top(plainA)) << "the dots stand above the letter";
}

TEST_F(DeviceContextTest, AMissingFaceDrawsNothing)
{
    // The path is shared by the whole process. It is put back before the last check, and the
    // checks in between are EXPECTs, which do not leave the test early, so later tests get their
    // face back.
    FontImplFreeType::setStandardPath("/nonexistent/font.ttf");
    dc.textOut(2, 15, "Gain", DeviceContext::eStdFontANSIVar, {0, 0xFFFFFF});
    EXPECT_FALSE(FontImplFreeType::getStandard().isLoaded());
    FontImplFreeType::setStandardPath(FontImplFreeType::kStandardPath);
    EXPECT_TRUE(ink().empty());
}

TEST(Font, MetricsAreFixed)
{
    Font font;
    EXPECT_EQ(font.getFontHeight(), 1);
    EXPECT_EQ(font.getFontLineHeight(), 1);
    // Before create the size is a fixed (1, 1), whatever the string.
    EXPECT_EQ(font.getStringSize("abc"), Point(1, 1));

    ASSERT_TRUE(font.create({"Courier", 0, Font::eRealFont}));
    EXPECT_EQ(font.getStyle(), Font::kCreatedStyle);
    EXPECT_EQ(font.getFontHeight(), 10);
    EXPECT_EQ(font.getFontLineHeight(), 8);
    // Ten pixels for each character: three of them give 30, at the font height of 10.
    EXPECT_EQ(font.getStringSize("abc"), Point(30, 10));
    // A font that already holds one refuses another create until destroy is called.
    EXPECT_FALSE(font.create({"Courier", 0, Font::eRealFont}));
    font.destroy();
    EXPECT_EQ(font.getFontHeight(), 1);
    EXPECT_TRUE(font.create({"Courier", 0, 0}));
    EXPECT_EQ(font.getFontHeight(), 1) << "without the flag the font is no real one";
}

TEST(Font, GlobalInitOnceUntilDeinit)
{
    // The flag is process-wide, so this needs earlier tests to have left it clear. Each successful
    // init here is paired with a deinit for the same reason.
    ASSERT_FALSE(Font::isGlobalInit());
    EXPECT_TRUE(Font::globalInit());
    EXPECT_FALSE(Font::globalInit());
    Font::globalDeinit();
    EXPECT_TRUE(Font::globalInit());
    Font::globalDeinit();

    EXPECT_TRUE(DeviceContext::globalInit());
    EXPECT_TRUE(DeviceContext::s_stdfontANSIVar.holdsFont());
    EXPECT_EQ(DeviceContext::s_stdfontANSIVar.getFontHeight(), 1) << "set up, but no real font";
    EXPECT_FALSE(DeviceContext::globalInit());
    DeviceContext::globalDeinit();
    EXPECT_FALSE(DeviceContext::s_stdfontANSIVar.holdsFont());
}

} // namespace

}  // namespace DeviceContext_test
