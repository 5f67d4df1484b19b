// The soft drawing routines: coverage weights of the square and round dots,
// the dots of a line, and the clip.
#include "xgl/ControlTestKit.h"

#include "src/gui/Controls/KorvaneControl_GUI.h"

#include <map>
#include <utility>

namespace KorvaneControl_test {

using namespace QZ::VANE::GUI;
using QZ::VANE::TOOLS::MathVector;

namespace {

// Keeps every pixel written, by position.
struct RecordingPicture : QZ::UIA::Picture {
    RecordingPicture() { setSize(100, 100, true); }
    void setPixelUC(int32_t x, int32_t y, uint32_t colour) override { written[{x, y}] = colour; }
    std::map<std::pair<int32_t, int32_t>, uint32_t> written;
};

constexpr uint32_t kColour = 0xC8336699; // alpha 200

uint32_t withAlpha(uint32_t alpha)
{
    return (alpha << 24) | (kColour & 0xFFFFFF);
}

} // namespace

TEST(AntiAliased, ASquareDotWeighsPixelsByOverlapOverSize)
{
    const struct {
        float x, y, size;
        std::map<std::pair<int32_t, int32_t>, uint32_t> pixels;
    } cases[] = {
        {5.0f, 5.0f, 1.0f, {{{4, 4}, withAlpha(50)}, {{5, 4}, withAlpha(50)}, {{4, 5}, withAlpha(50)}, {{5, 5}, withAlpha(50)}}},
        {5.5f, 5.5f, 1.0f, {{{5, 5}, withAlpha(200)}}},
        // Size 2 over whole pixels: each at half the alpha (divided by size, not area).
        {6.0f, 6.0f, 2.0f, {{{5, 5}, withAlpha(100)}, {{6, 5}, withAlpha(100)}, {{5, 6}, withAlpha(100)}, {{6, 6}, withAlpha(100)}}},
    };
    for (const auto& c : cases) {
        RecordingPicture p;
        KorvaneControl::drawAntiAliasedPixelR(p, c.x, c.y, kColour, c.size);
        EXPECT_EQ(p.written, c.pixels) << c.x << "," << c.y << " size " << c.size;
    }
}

TEST(AntiAliased, ARoundDotIsOpaqueOnlyAtItsCentre)
{
    RecordingPicture p;
    KorvaneControl::drawAntiAliasedPixelC(p, 5.5f, 5.5f, kColour, 1.0f);
    const std::map<std::pair<int32_t, int32_t>, uint32_t> expected{{{5, 5}, kColour}};
    EXPECT_EQ(p.written, expected);
    RecordingPicture wide;
    KorvaneControl::drawAntiAliasedPixelC(wide, 10.5f, 10.5f, kColour, 4.0f);
    // r = 2: the neighbour at distance 1 has v = 1 − 1/2.5 = 0.6, weight 0.36.
    EXPECT_EQ(wide.written.at({11, 10}), withAlpha(uint32_t(200 * 0.36f)));
    EXPECT_EQ(wide.written.count({13, 10}), 0u); // v = 1 − 3/2.5 < 0
}

TEST(AntiAliased, ALineIsRoundDotsAtUnitStepsWithinTheClip)
{
    const QZ::GP::Rect everything(0, 0, 100, 100);
    const struct {
        const char* what;
        MathVector from, to;
        QZ::GP::Rect clip;
        int32_t firstX, lastX; // columns written; lastX < firstX: none
    } cases[] = {
        {"horizontal", {10.0f, 5.5f}, {20.0f, 5.5f}, everything, 9, 20},
        {"reversed", {20.0f, 5.5f}, {10.0f, 5.5f}, everything, 9, 20},
        {"diagonal clipped to 40..60", {0, 0}, {100, 100}, QZ::GP::Rect(40, 0, 60, 100), 39, 60},
        {"a point", {7, 7}, {7, 7}, everything, 1, 0},
    };
    for (const auto& c : cases) {
        RecordingPicture p;
        KorvaneControl::drawAntiAliasedLine(p, c.from, c.to, kColour, c.clip, 1.0f);
        if (c.lastX < c.firstX) {
            EXPECT_TRUE(p.written.empty()) << c.what;
            continue;
        }
        int32_t lo = 1000, hi = -1000;
        for (const auto& w : p.written) {
            lo = std::min(lo, w.first.first);
            hi = std::max(hi, w.first.first);
        }
        EXPECT_EQ(lo, c.firstX) << c.what;
        EXPECT_EQ(hi, c.lastX) << c.what;
    }
    // The horizontal line's dots sit on y = 5.5: only row 5 is written.
    RecordingPicture p;
    KorvaneControl::drawAntiAliasedLine(p, {10.0f, 5.5f}, {20.0f, 5.5f}, kColour, everything, 1.0f);
    for (const auto& w : p.written)
        EXPECT_EQ(w.first.second, 5);
    EXPECT_EQ(p.written.size(), 12u); // 11 dots at integer x, each over two columns
}

TEST(AntiAliased, NothingIsWrittenOutsideTheClipOrThePicture)
{
    RecordingPicture p;
    p.setClipRect(QZ::GP::Rect(5, 5, 6, 6));
    KorvaneControl::drawAntiAliasedPixelR(p, 5.0f, 5.0f, kColour, 1.0f);
    EXPECT_EQ(p.written.size(), 1u);
    EXPECT_EQ(p.written.count({5, 5}), 1u);
    RecordingPicture edge;
    KorvaneControl::drawAntiAliasedPixelR(edge, -0.5f, -0.5f, kColour, 1.0f);
    KorvaneControl::drawAntiAliasedPixelR(edge, 100.5f, 50.5f, kColour, 1.0f);
    EXPECT_TRUE(edge.written.empty());
}

}  // namespace KorvaneControl_test
