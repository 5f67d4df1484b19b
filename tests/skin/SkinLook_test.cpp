// What the painter guarantees of the gear's pictures (a knob's pointer turns
// with its frame over a symmetric scale, every frame of a strip differs, the
// same source always gives the same pixels, a logo is never cut off) and
// that the gear panels' forms keep their controls apart with every caption
// fitting its place.
#include "skin/compiler/SkinPainter_SKIN.h"
#include "skin/compiler/SkinSource_SKIN.h"
#include "uia/src/Services/Picture_UIA.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace SkinLook_test {

using namespace korvane_skin;
using QZ::UIA::Picture;

namespace {

const char* const kFontFolder = "/usr/share/fonts/truetype/dejavu";

PictureDef pictureFrom(const std::string& line)
{
    SkinSource source;
    source.parse(line, "test.skin");
    EXPECT_TRUE(source.getErrors().empty()) << line;
    return source.getPictures().empty() ? PictureDef{} : source.getPictures().front();
}

// A painted picture's pixels, rows top first.
struct Painted {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t getPixel(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

Painted paint(const std::string& line)
{
    Picture picture;
    std::string error;
    EXPECT_TRUE(paintSkinPicture(pictureFrom(line), picture, error, kFontFolder)) << line << ": " << error;
    const uint32_t* data = picture.getData();
    return {picture.getWidth(), picture.getHeight(),
            std::vector<uint32_t>(data, data + int64_t(picture.getWidth()) * picture.getHeight())};
}

struct Rgba {
    int a, r, g, b;
};
Rgba at(const Painted& p, int x, int y)
{
    const uint32_t c = p.getPixel(x, y);
    return {int(c >> 24), int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)};
}

// The pixels of frame k of a stacked strip.
std::vector<uint32_t> frameOf(const Painted& p, int height, int k)
{
    const auto first = p.pixels.begin() + int64_t(k) * height * p.width;
    return {first, first + int64_t(height) * p.width};
}

} // namespace

TEST(SkinKnob, ThePointerTurnsWithTheFrameOverASymmetricScale)
{
    // Pointer pure green, scale pure red, so each can be told from the shading.
    for (const char* style : {"cap", "skirt", "chicken", "metal", "dome"}) {
        SCOPED_TRACE(style);
        const int size = 40;
        const Painted knob = paint(std::string("picture 1 knob 40 40 frames=3 face=0xFF303030 rim=0xFF404040 ") +
                                   "mark=0xFF00FF00 scale=11 scalecolour=0xFFFF0000 style=" + style);
        const auto isPointer = [](Rgba c) { return c.a > 200 && c.g > 180 && c.r < 90 && c.b < 90; };
        // How much red a pixel carries, whatever it lies over.
        const auto isTick = [](Rgba c) { return c.a * (c.r - std::max(c.g, c.b)) > 0.4 * 255 * 255; };
        // Where the pointer is in each frame: 7 o'clock, 12 o'clock, 5 o'clock.
        for (int k = 0; k < 3; ++k) {
            double sx = 0, sy = 0, n = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    if (isPointer(at(knob, x, k * size + y))) {
                        sx += x + 0.5 - size / 2.0;
                        sy += y + 0.5 - size / 2.0;
                        ++n;
                    }
            ASSERT_GT(n, 4) << "frame " << k;
            const double angle = std::atan2(sx / n, -sy / n) * 180 / M_PI;
            EXPECT_NEAR(angle, -150 + 150 * k, 12) << "frame " << k;
        }
        // The ticks: present at each of the eleven marks, absent between
        // them, and the same on both sides.
        const double outer = size / 2.0 - 1.5;
        for (int i = 0; i < 21; ++i) {
            const double a = (-150 + 15 * i) * M_PI / 180;
            const int x = int(size / 2.0 + std::sin(a) * outer), y = int(size / 2.0 - std::cos(a) * outer);
            EXPECT_EQ(isTick(at(knob, x, size + y)), i % 2 == 0) << "mark " << i / 2.0;
        }
        int ticks = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                ticks += isTick(at(knob, x, size + y));
                EXPECT_EQ(isTick(at(knob, x, size + y)), isTick(at(knob, size - 1 - x, size + y))) << x << "," << y;
            }
        EXPECT_GT(ticks, 11);
    }
}

TEST(SkinPictures, TheSameSourceGivesTheSamePixelsAndEveryFrameDiffers)
{
    struct Case {
        const char* line;
        int frameHeight;
    };
    const Case cases[] = {
        {"picture 1 cabinets 96 72 frames=26", 72},
        {"picture 1 mics 40 40 frames=10", 40},
        {"picture 1 micpos 56 40 frames=7", 40},
        {"picture 1 knob 34 34 frames=64 scale=11 style=skirt", 34},
        {"picture 1 button 44 14 frames=4 style=push lamp=0xFFFF3020", 14},
        {"picture 1 button 36 16 frames=4 style=toggle", 16},
        {"picture 1 button 40 40 frames=2 style=stomp", 40},
        {"picture 1 led 10 10 frames=2 style=bezel", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Painted first = paint(c.line), second = paint(c.line);
        const int frames = first.height / c.frameHeight;
        EXPECT_EQ(first.pixels, second.pixels);
        for (int a = 0; a < frames; ++a)
            for (int b = a + 1; b < frames; ++b)
                EXPECT_NE(frameOf(first, c.frameHeight, a), frameOf(first, c.frameHeight, b))
                    << "frames " << a << " and " << b;
    }
}

TEST(SkinPictures, MaterialsFollowTheirSeed)
{
    for (const char* material : {"tolex", "tweed", "leather", "brushed", "painted", "wood"}) {
        SCOPED_TRACE(material);
        const std::string line = std::string("picture 1 panel 120 48 face=0xFF806040 material=") + material;
        const Painted a = paint(line + " seed=1"), b = paint(line + " seed=1"), c = paint(line + " seed=2");
        EXPECT_EQ(a.pixels, b.pixels);
        EXPECT_NE(a.pixels, c.pixels);
        // A texture, not a flat fill: many shades in one row.
        std::map<uint32_t, int> shades;
        for (int x = 0; x < 120; ++x)
            ++shades[a.getPixel(x, 20)];
        EXPECT_GT(shades.size(), 4u);
    }
}

TEST(SkinLogo, ALongNameShrinksUntilItFits)
{
    for (const char* font : {"DejaVuSans-Bold.ttf", "DejaVuSerif-Bold.ttf"}) {
        SCOPED_TRACE(font);
        const Painted logo = paint(std::string("picture 1 logo 90 20 text=\"VEZAVADEZ AMP\" size=30 ") +
                                   "edge=0xFF000000 slant=0.3 widen=1.3 font=" + font);
        int inked = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 90; ++x) {
                const bool ink = at(logo, x, y).a > 0;
                inked += ink;
                if (x == 0 || y == 0 || x == 89 || y == 19) {
                    EXPECT_FALSE(ink) << "cut off at " << x << "," << y;
                }
            }
        EXPECT_GT(inked, 200);
    }
}

TEST(SkinLogo, AMissingTypefaceIsAnError)
{
    Picture picture;
    std::string error;
    EXPECT_FALSE(paintSkinPicture(pictureFrom("picture 1 logo 90 20 text=X font=NoSuchFace.ttf"), picture, error,
                                  kFontFolder));
    EXPECT_NE(error.find("NoSuchFace.ttf"), std::string::npos) << error;
}

namespace {

// The advance width of the text at the pixel size, as the picture fonts set it.
int textWidth(FT_Face face, const std::string& text, int pixels)
{
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
    int width = 0;
    for (unsigned char c : text)
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0)
            width += int((face->glyph->advance.x + 32) >> 6);
    return width;
}

std::vector<FormDef> formsOf(const std::string& file)
{
    std::ifstream in(std::filesystem::path(KORVANE_SKIN_SOURCE_DIR) / file);
    std::stringstream text;
    text << in.rdbuf();
    SkinSource source;
    source.parse(text.str(), file);
    return source.getForms();
}

} // namespace

TEST(GearPanels, NothingOverlapsAndEveryCaptionFits)
{
    SkinSource all;
    ASSERT_TRUE(all.loadFolder(KORVANE_SKIN_SOURCE_DIR));
    std::map<int64_t, int> fontSize;
    for (const FontDef& font : all.getFonts())
        fontSize[font.id] = font.pixelSize;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, (std::string(kFontFolder) + "/DejaVuSans.ttf").c_str(), 0, &face), 0);
    for (const char* file : {"amps.skin", "pedals.skin"}) {
        const std::vector<FormDef> forms = formsOf(file);
        EXPECT_FALSE(forms.empty()) << file;
        for (const FormDef& form : forms) {
            SCOPED_TRACE(std::string(file) + " form " + std::to_string(form.id));
            std::vector<const ControlDef*> placed;
            for (const ControlDef& control : form.controls) {
                const QZ::GP::Rect& r = control.rect;
                EXPECT_TRUE(r.x1 >= 0 && r.y1 >= 0 && r.x2 <= form.width && r.y2 <= form.height)
                    << "control " << control.id << " leaves the form";
                if (control.id == 65000) // the plate under everything
                    continue;
                for (const ControlDef* other : placed)
                    EXPECT_TRUE(r.intersection(other->rect).isEmpty())
                        << "controls " << other->id << " and " << control.id << " overlap";
                placed.push_back(&control);
                // A caption: a label's text with the font three fields before it.
                if (control.className != "Label")
                    continue;
                const std::vector<RecordField>& f = control.record;
                for (size_t i = 3; i < f.size(); ++i)
                    if (f[i].kind == RecordField::eString && f[i - 3].ref == eRefKind::eFont && !f[i].text.empty()) {
                        const int size = fontSize.count(f[i - 3].value) ? fontSize[f[i - 3].value] : 10;
                        EXPECT_LE(textWidth(face, f[i].text, size), r.getWidth()) << "\"" << f[i].text << "\" is cut off";
                    }
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

}  // namespace SkinLook_test
