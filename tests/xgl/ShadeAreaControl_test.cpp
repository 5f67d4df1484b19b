// The shade area: its defaults, when it counts as transparent, the blend it
// draws while active, and its record.
#include "ControlTestKit.h"

#include "xgl/src/Controls/ShadeAreaControl_XGL.h"

#include <cstdlib>

namespace ShadeAreaControl_test {

using namespace xgl_test;

namespace {

// Fixture with one shade of 40 by 30 pixels placed in the form for the drawing and repaint tests.
struct Shade : FormSurface {
    Shade() { shade = place(new ShadeAreaControl); shade->setPosition(Rect(20, 20, 60, 50)); }
    ShadeAreaControl* shade;
};

// A channel of the straight-alpha blend of colour over background.
int32_t blendChannel(uint32_t colour, uint32_t background, int shift)
{
    // For a colour channel of 64 at alpha 128 over 0 this gives 64 * 128 / 255 = 32. The division
    // drops the remainder, which is why the caller accepts a difference of 1.
    const int32_t alpha = int32_t(colour >> 24);
    const int32_t top = int32_t((colour >> shift) & 0xFF);
    const int32_t under = int32_t((background >> shift) & 0xFF);
    return (top * alpha + under * (255 - alpha)) / 255;
}

} // namespace

// Any alpha below 255 makes the shade transparent, even 0xFE, and the active state has no say in
// it: each colour is tried both ways.
TEST_F(Shade, DefaultsAndTransparencyByAlphaOnly)
{
    ShadeAreaControl fresh;
    EXPECT_EQ(fresh.getFormLayer(), 4u);
    EXPECT_EQ(fresh.getShadeColor(), 0xFF800000u);
    EXPECT_TRUE(fresh.isActive());
    const struct {
        uint32_t colour;
        bool transparent;
    } cases[] = {{0xFF800000, false}, {0x80000000, true}, {0x00FFFFFF, true}, {0xFE000000, true}};
    for (const auto& c : cases) {
        for (bool active : {true, false}) {
            fresh.setShadeColor(c.colour);
            fresh.setActive(active);
            EXPECT_EQ(fresh.isTransparent(), c.transparent) << std::hex << c.colour << " active " << active;
        }
    }
}

TEST_F(Shade, ItBlendsItsColourOverWhatLiesUnderOnlyWhileActive)
{
    const uint32_t colour = 0x80FF4000;
    shade->setShadeColor(colour);
    draw();
    const uint32_t inside = pixel(30, 30);
    // The shifts pick red, green and blue; alpha is left out of the comparison.
    for (int shift : {16, 8, 0})
        EXPECT_LE(std::abs(int32_t((inside >> shift) & 0xFF) - blendChannel(colour, kSurfaceColor, shift)), 1)
            << "channel " << shift;
    EXPECT_EQ(pixel(60, 30), kSurfaceColor); // right edge is outside
    EXPECT_EQ(pixel(19, 49), kSurfaceColor);

    shade->setActive(false);
    draw();
    EXPECT_EQ(pixel(30, 30), kSurfaceColor);

    shade->setActive(true);
    // An opaque colour replaces what lies under it, so the last pixel inside the rectangle can be
    // compared exactly.
    shade->setShadeColor(0xFF00FF00);
    draw();
    EXPECT_EQ(pixel(59, 49), 0xFF00FF00u);
}

TEST_F(Shade, SettersRepaintOnlyOnAChange)
{
    // Drops what the fixture's setup left pending, or the zero check below would fail without any
    // fault in the setters.
    shade->getAndClearInvalidAspects();
    shade->setShadeColor(shade->getShadeColor());
    shade->setActive(true);
    EXPECT_EQ(shade->getInvalidAspects(), 0u);
    shade->setActive(false);
    // Reading also clears here, so the colour change that follows is judged by itself.
    EXPECT_NE(shade->getAndClearInvalidAspects(), 0u);
    shade->setShadeColor(0x40000000);
    EXPECT_NE(shade->getInvalidAspects(), 0u);
}

TEST_F(Shade, TheRecordHoldsTheColourInVersionOneOnly)
{
    shade->setShadeColor(0x40102030);
    shade->setActive(false);
    Record record;
    ASSERT_TRUE(shade->write(record.out));
    ShadeAreaControl copy;
    ASSERT_TRUE(copy.read(record.in()));
    EXPECT_EQ(copy.getShadeColor(), 0x40102030u);
    EXPECT_TRUE(copy.isActive()); // not stored

    // The body is well formed on both sides of version 1: the base control's part, the version,
    // then a colour. The refused colour must not reach the control, which keeps its default.
    for (uint32_t version : {0u, 2u}) {
        Record r;
        Control().write(r.out);
        r.out.writeU32(version);
        r.out.writeU32(0x11223344);
        ShadeAreaControl refused;
        EXPECT_FALSE(refused.read(r.in())) << version;
        EXPECT_EQ(refused.getShadeColor(), ShadeAreaControl::kDefaultColor);
    }
}

}  // namespace ShadeAreaControl_test
