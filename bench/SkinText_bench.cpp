// Text of the skin's fonts: a 10-pixel TrueType string drawn by a font
// opened just now (every glyph rendered anew, the cold cache) and by a font
// whose glyphs are cached (warm), and a string cut from a picture font of
// fixed 10-pixel glyphs, each into a 200 x 20 picture.
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Fonts/FontData_XGL.h"
#include "xgl/src/Fonts/PictureFont_XGL.h"
#include "xgl/src/Fonts/TrueTypeFont_XGL.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace XGL = QZ::XGL;
namespace UIA = QZ::UIA;

constexpr const char* kSkinTextLine = "Drive 7.5 dB  Tone 12 o'clock";

// DejaVu Sans, the skin's TrueType face, as the font data manager holds it.
XGL::DETAIL::FontData skinTextFace()
{
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    XGL::DETAIL::FontData data;
    data.m_iSize = int32_t(bytes.size());
    data.m_pBytes = std::make_unique<uint8_t[]>(bytes.size());
    std::memcpy(data.m_pBytes.get(), bytes.data(), bytes.size());
    return data;
}

void prepareSkinTextTarget(UIA::Picture& target)
{
    target.setSize(200, 20, false);
    target.clear(0xFFFFFFFF);
}

void BM_SkinText_TrueTypeColdCache(benchmark::State& state)
{
    XGL::DETAIL::FontDataManager library; // holds FreeType
    XGL::DETAIL::FontData data = skinTextFace();
    UIA::Picture target;
    prepareSkinTextTarget(target);
    for (auto _ : state) {
        XGL::DETAIL::TrueTypeFont font;
        font.create(&data, 10);
        font.draw(target, 2, 2, 196, 16, 0xFF000000, kSkinTextLine);
        benchmark::DoNotOptimize(target.getData());
    }
}
BENCHMARK(BM_SkinText_TrueTypeColdCache);

void BM_SkinText_TrueTypeWarmCache(benchmark::State& state)
{
    XGL::DETAIL::FontDataManager library;
    XGL::DETAIL::FontData data = skinTextFace();
    UIA::Picture target;
    prepareSkinTextTarget(target);
    XGL::DETAIL::TrueTypeFont font;
    font.create(&data, 10);
    font.draw(target, 2, 2, 196, 16, 0xFF000000, kSkinTextLine);
    for (auto _ : state) {
        font.draw(target, 2, 2, 196, 16, 0xFF000000, kSkinTextLine);
        benchmark::DoNotOptimize(target.getData());
    }
}
BENCHMARK(BM_SkinText_TrueTypeWarmCache);

void BM_SkinText_PictureFont(benchmark::State& state)
{
    // 256 glyphs of 10 x 12 side by side, no markers: fixed widths.
    UIA::Picture glyphs;
    glyphs.setSize(2560, 12, false);
    for (int32_t code = 0; code < 256; ++code)
        glyphs.fillArea(code * 10, 0, 10, 12, 0xFF000000u | uint32_t(code) << 8);
    XGL::DETAIL::PictureFont font;
    font.create(glyphs);
    UIA::Picture target;
    prepareSkinTextTarget(target);
    for (auto _ : state) {
        font.draw(target, 2, 2, 196, 16, 0xFF000000, kSkinTextLine);
        benchmark::DoNotOptimize(target.getData());
    }
}
BENCHMARK(BM_SkinText_PictureFont);

} // namespace
