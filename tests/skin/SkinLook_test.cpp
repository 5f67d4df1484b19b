// What the painter guarantees of the gear's pictures (a knob's pointer turns
// with its frame over a symmetric scale, every frame of a strip differs, the
// same source always gives the same pixels, a logo is never cut off) and
// that the gear panels' forms keep their controls apart with every caption
// fitting its place; on every form, text fits its control, panels keep their
// controls apart, and the popup menus read; the gear's knobs and captions
// keep the sizes a guitarist reads at a glance.
#include "skin/compiler/MenuLook_SKIN.h"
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

TEST(SkinSwitch, APushSwitchShowsItsOnStateByItsLamp)
{
    // Frames up (off) and down (on): the lamp lights and tints the cap, so
    // the on frame carries far more of the lamp's green than the off frame.
    const Painted button = paint("picture 1 button 40 16 frames=4 style=push face=0xFF202020 lamp=0xFF00FF00");
    const auto green = [&](int frame) {
        double sum = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 40; ++x) {
                const Rgba c = at(button, x, frame * 16 + y);
                sum += c.a / 255.0 * std::max(0, c.g - std::max(c.r, c.b));
            }
        return sum;
    };
    EXPECT_GT(green(1), 3 * green(0) + 200);
}

TEST(SkinEqGrid, ItsLinesLieOnTheCurvesAxes)
{
    // The curve spans 20 Hz to 20 kHz logarithmically with 0 dB in the
    // middle row: the grid's brighter decade lines and its 0 dB line must
    // lie where the curve puts those values, and a column between octaves
    // stays the ground colour.
    const int w = 316, h = 80;
    const Painted grid = paint("picture 1 eqgrid 316 80 back=0xFF000000 line=0xFF405060 mark=0xFFC0D0E0 db=20");
    const auto column = [&](double hz) { return int(std::log(hz / 20.0) / std::log(1000.0) * w); };
    const int row = h * 5 / 8; // below the labels, between the gain lines
    for (double hz : {100.0, 1000.0, 10000.0}) {
        SCOPED_TRACE(hz);
        EXPECT_GT(at(grid, column(hz), row).b, 60);
        EXPECT_LT(at(grid, column(hz) + 3, row).b, 20);
    }
    EXPECT_GT(at(grid, w / 2 + 7, h / 2).b, 60) << "the 0 dB line";
    EXPECT_LT(at(grid, w / 2 + 7, h / 2 + 3).b, 20);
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

namespace {

// The whole skin source with what the checks below look up in it, and
// DejaVu Sans, the captions' typeface, opened once.
class SkinFacts {
public:
    SkinFacts()
    {
        EXPECT_TRUE(m_source.loadFolder(KORVANE_SKIN_SOURCE_DIR));
        for (const FontDef& font : m_source.getFonts())
            m_fonts[font.id] = &font;
        for (const PictureDef& picture : m_source.getPictures())
            m_pictures[picture.id] = &picture;
        EXPECT_EQ(FT_Init_FreeType(&m_library), 0);
        EXPECT_EQ(FT_New_Face(m_library, (std::string(kFontFolder) + "/DejaVuSans.ttf").c_str(), 0, &m_face), 0);
    }
    ~SkinFacts()
    {
        FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }
    SkinFacts(const SkinFacts&) = delete;
    SkinFacts& operator=(const SkinFacts&) = delete;

    const SkinSource& source() const { return m_source; }
    FT_Face face() const { return m_face; }
    const PictureDef* picture(int64_t id) const { return m_pictures.count(id) ? m_pictures.at(id) : nullptr; }
    const FontDef* font(int64_t id) const { return m_fonts.count(id) ? m_fonts.at(id) : nullptr; }
    // The pixel size a font is drawn at: its picture's size; the editor makes
    // 32 to 37 TrueType at 10 pixels.
    int pixels(int64_t id) const { return font(id) != nullptr && (id < 32 || id > 37) ? font(id)->pixelSize : 10; }
    int width(const std::string& text, int64_t fontID) const { return textWidth(m_face, text, pixels(fontID)); }
    // The rendered height of a capital H at the font's size.
    int capHeight(int64_t fontID) const
    {
        FT_Set_Pixel_Sizes(m_face, 0, FT_UInt(pixels(fontID)));
        return FT_Load_Char(m_face, 'H', FT_LOAD_RENDER) == 0 ? int(m_face->glyph->bitmap.rows) : 0;
    }
    // The forms of one source file.
    std::vector<const FormDef*> formsOf(const std::string& file) const
    {
        std::vector<const FormDef*> forms;
        for (const FormDef& form : m_source.getForms())
            if (form.where.rfind(file + ":", 0) == 0)
                forms.push_back(&form);
        return forms;
    }

private:
    SkinSource m_source;
    std::map<int64_t, const FontDef*> m_fonts;
    std::map<int64_t, const PictureDef*> m_pictures;
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

// A text item of a control's record: the text, its font, its horizontal
// alignment and the room its borders leave.
struct TextItem {
    std::string text;
    int64_t font = 0;
    int64_t align = 1;
    int64_t borders = 0;
};

std::vector<TextItem> textsOf(const ControlDef& control)
{
    std::vector<TextItem> items;
    const std::vector<RecordField>& f = control.record;
    for (size_t i = 3; i < f.size(); ++i)
        if (f[i].kind == RecordField::eString && f[i - 3].ref == eRefKind::eFont && !f[i].text.empty()) {
            const bool bordered = i + 2 < f.size() && f[i + 1].kind != RecordField::eString;
            items.push_back({f[i].text, f[i - 3].value, f[i - 2].value, bordered ? f[i + 1].value + f[i + 2].value : 0});
        }
    return items;
}

// The picture a control's record names first, if any.
int64_t pictureOf(const ControlDef& control)
{
    for (const RecordField& field : control.record)
        if (field.ref == eRefKind::ePicture && field.value != 0)
            return field.value;
    return 0;
}

double luminance(uint32_t colour)
{
    double sum = 0;
    const double weights[] = {0.0722, 0.7152, 0.2126};
    for (int k = 0; k < 3; ++k) {
        const double c = ((colour >> (8 * k)) & 0xFF) / 255.0;
        sum += weights[k] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}

double contrast(uint32_t a, uint32_t b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool isGearPanel(const FormDef& form) { return form.height > 40; }

} // namespace

TEST(GearPanels, KnobsAreAtLeastFortyPixelsAndTheMainOneIsLargest)
{
    const SkinFacts skin;
    for (const char* file : {"amps.skin", "pedals.skin"})
        for (const FormDef* form : skin.formsOf(file)) {
            if (!isGearPanel(*form))
                continue;
            SCOPED_TRACE(std::string(file) + " form " + std::to_string(form->id));
            std::vector<int> sizes;
            for (const ControlDef& control : form->controls) {
                const PictureDef* knob = skin.picture(pictureOf(control));
                if (control.className != "Selector" || knob == nullptr || knob->kind != "knob")
                    continue;
                EXPECT_GE(control.rect.getWidth(), 40) << "knob " << control.id;
                EXPECT_EQ(control.rect.getWidth(), knob->width) << "knob " << control.id << " and its picture";
                EXPECT_EQ(control.rect.getHeight(), knob->height) << "knob " << control.id << " and its picture";
                sizes.push_back(control.rect.getWidth());
            }
            ASSERT_FALSE(sizes.empty());
            EXPECT_EQ(sizes.front(), *std::max_element(sizes.begin(), sizes.end())) << "the main knob is not the largest";
            EXPECT_GE(sizes.front(), 44);
        }
}

TEST(GearPanels, CaptionsAreReadableAndApart)
{
    const SkinFacts skin;
    for (const char* file : {"amps.skin", "pedals.skin"})
        for (const FormDef* form : skin.formsOf(file)) {
            SCOPED_TRACE(std::string(file) + " form " + std::to_string(form->id));
            // Each caption's inked span: where its text lies inside its label.
            struct Span {
                uint32_t id;
                int left, right, top, bottom;
            };
            std::vector<Span> spans;
            for (const ControlDef& control : form->controls) {
                if (control.className != "Label" || control.id < 65100 || control.id >= 65190)
                    continue;
                for (const TextItem& item : textsOf(control)) {
                    EXPECT_GE(skin.capHeight(item.font), 9) << "\"" << item.text << "\" is set too small";
                    const int w = skin.width(item.text, item.font);
                    const QZ::GP::Rect& r = control.rect;
                    const int left = item.align == 0 ? r.x1 : item.align == 2 ? r.x2 - w : (r.x1 + r.x2 - w) / 2;
                    spans.push_back({control.id, left, left + w, r.y1, r.y2});
                }
            }
            for (size_t a = 0; a < spans.size(); ++a)
                for (size_t b = a + 1; b < spans.size(); ++b) {
                    const Span &p = spans[a], &q = spans[b];
                    if (p.bottom <= q.top || q.bottom <= p.top)
                        continue; // different rows
                    const int gap = std::max(p.left, q.left) - std::min(p.right, q.right);
                    EXPECT_GE(gap, 6) << "captions " << p.id << " and " << q.id << " nearly touch";
                }
        }
}

TEST(SkinForms, PanelsKeepTheirControlsApart)
{
    // The panels and bars; a label without text that holds another control
    // is its plate or well, and controls on one rectangle are alternatives
    // (the limiter's on and off switches, a dialog's OK and No).
    const SkinFacts skin;
    for (const char* file : {"amps.skin", "pedals.skin", "effects.skin", "fixedio.skin", "routing.skin", "bars.skin",
                             "browser.skin"})
        for (const FormDef* form : skin.formsOf(file)) {
            if (form->id == 32) // the browser's pages, one shown at a time
                continue;
            SCOPED_TRACE(std::string(file) + " form " + std::to_string(form->id));
            const auto isPlate = [](const ControlDef& c) { return c.className == "Label" && textsOf(c).empty(); };
            for (size_t a = 0; a < form->controls.size(); ++a) {
                const ControlDef& p = form->controls[a];
                EXPECT_TRUE(p.rect.x1 >= 0 && p.rect.y1 >= 0 && p.rect.x2 <= form->width && p.rect.y2 <= form->height)
                    << "control " << p.id << " leaves the form";
                for (size_t b = a + 1; b < form->controls.size(); ++b) {
                    const ControlDef& q = form->controls[b];
                    const QZ::GP::Rect common = p.rect.intersection(q.rect);
                    if (common.isEmpty() || p.rect == q.rect)
                        continue;
                    const bool held = (isPlate(p) && common == q.rect) || (isPlate(q) && common == p.rect);
                    EXPECT_TRUE(held) << "controls " << p.id << " and " << q.id << " overlap";
                }
            }
        }
}

TEST(SkinForms, EveryTextFitsItsControl)
{
    const SkinFacts skin;
    for (const FormDef& form : skin.source().getForms()) {
        SCOPED_TRACE(form.where + " form " + std::to_string(form.id));
        for (const ControlDef& control : form.controls)
            for (const TextItem& item : textsOf(control))
                EXPECT_LE(skin.width(item.text, item.font), control.rect.getWidth() - item.borders)
                    << "\"" << item.text << "\" runs past control " << control.id;
    }
}

TEST(SkinForms, TheBarsCaptionsKeepOffTheirButtonsBevel)
{
    // The bars' buttons are the bevelled box face: a one-pixel bevel line
    // each side and a pixel of air before the caption.
    const SkinFacts skin;
    int captions = 0;
    for (const FormDef* form : skin.formsOf("bars.skin"))
        for (const ControlDef& control : form->controls) {
            const PictureDef* face = skin.picture(pictureOf(control));
            if (face == nullptr || face->kind != "button")
                continue;
            for (const TextItem& item : textsOf(control)) {
                ++captions;
                EXPECT_LE(skin.width(item.text, item.font), control.rect.getWidth() - item.borders - 4)
                    << "form " << form->id << " control " << control.id << " \"" << item.text << "\"";
            }
        }
    EXPECT_GT(captions, 0);
}

// A panel item of a record: its draw mode and its picture.
struct PanelPicture {
    int64_t mode = 0;
    int64_t picture = 0;
};

std::vector<PanelPicture> panelPicturesOf(const ControlDef& control)
{
    // A panel item is: 1, mode, colour, 1, picture.
    std::vector<PanelPicture> panels;
    const std::vector<RecordField>& f = control.record;
    for (size_t i = 4; i < f.size(); ++i)
        if (f[i].ref == eRefKind::ePicture && f[i].value != 0 && f[i - 4].value == 1 && f[i - 1].value == 1)
            panels.push_back({f[i - 3].value, f[i].value});
    return panels;
}

TEST(SkinForms, ButtonFacesDrawnAtTheirOwnSizeStayInsideTheirButton)
{
    // A face drawn as it is (mode 2) that is larger than its button reaches
    // over its neighbours; one that is stretched (mode 3) fits any button.
    const SkinFacts skin;
    int checked = 0;
    for (const FormDef& form : skin.source().getForms())
        for (const ControlDef& control : form.controls) {
            if (control.className.rfind("Switch", 0) != 0 && control.className != "ButtonMenu")
                continue;
            for (const PanelPicture& panel : panelPicturesOf(control)) {
                const PictureDef* picture = skin.picture(panel.picture);
                if (panel.mode != 2 || picture == nullptr)
                    continue;
                ++checked;
                EXPECT_TRUE(picture->width <= control.rect.getWidth() && picture->height <= control.rect.getHeight())
                    << form.where << " form " << form.id << " control " << control.id << ": picture "
                    << panel.picture << " (" << picture->width << " x " << picture->height << ") in "
                    << control.rect.getWidth() << " x " << control.rect.getHeight();
            }
        }
    EXPECT_GT(checked, 0);
}

TEST(SkinForms, EveryCaptionOnAPushSwitchEndsLeftOfItsLamp)
{
    // A push cap's lamp sits at its right end (in the picture's fixed right
    // border when the cap is stretched); the caption is centred in the room
    // its borders leave, and its ink ends before the lamp's ring.
    const SkinFacts skin;
    int captions = 0;
    for (const FormDef& form : skin.source().getForms())
        for (const ControlDef& control : form.controls) {
            if (control.className.rfind("Switch", 0) != 0)
                continue;
            for (const PanelPicture& panel : panelPicturesOf(control)) {
                const PictureDef* cap = skin.picture(panel.picture);
                if (cap == nullptr || cap->kind != "button" || cap->options.count("lamp") == 0 ||
                    cap->options.count("style") == 0 || cap->options.at("style") != "push")
                    continue;
                const double lamp = std::max(2.0, cap->height * 0.2);
                const double lampLeft = cap->width - lamp * 3.2 - 0.8;
                const double lampLeftOnControl =
                    panel.mode == 3 ? control.rect.getWidth() - (cap->width - lampLeft) : lampLeft;
                const std::vector<RecordField>& f = control.record;
                for (size_t i = 0; i + 2 < f.size(); ++i) {
                    if (f[i].kind != RecordField::eString || f[i].text.empty() || i < 3 ||
                        f[i - 3].ref != eRefKind::eFont)
                        continue;
                    ++captions;
                    const double left = double(f[i + 1].value), right = double(f[i + 2].value);
                    const double room = control.rect.getWidth() - left - right;
                    const double ink = skin.width(f[i].text, f[i - 3].value);
                    EXPECT_LE(left + (room - ink) / 2 + ink, lampLeftOnControl)
                        << form.where << " form " << form.id << " control " << control.id << " \"" << f[i].text
                        << "\" runs under its lamp";
                }
            }
        }
    EXPECT_GT(captions, 0);
}

TEST(SkinForms, EveryCaptionOnABoxButtonReads)
{
    // A caption on a flat box button (its face the picture's "face" colour,
    // lighter or darker by frame) at 4.5:1 or more against the face.
    const SkinFacts skin;
    int captions = 0;
    for (const FormDef& form : skin.source().getForms())
        for (const ControlDef& control : form.controls) {
            const PictureDef* button = skin.picture(pictureOf(control));
            if (button == nullptr || button->kind != "button" || button->options.count("style") != 0)
                continue;
            const uint32_t face = button->options.count("face")
                                      ? uint32_t(std::stoul(button->options.at("face"), nullptr, 0))
                                      : 0xFF50545Au;
            for (const TextItem& item : textsOf(control)) {
                ASSERT_NE(skin.font(item.font), nullptr);
                ++captions;
                EXPECT_GE(contrast(skin.font(item.font)->textColour, face), 4.5)
                    << form.where << " control " << control.id << " \"" << item.text << "\"";
            }
        }
    EXPECT_GT(captions, 0);
}

TEST(SkinForms, EveryHeaderButtonShowsOneOfTheHeadersGlyphs)
{
    // The same four glyphs in the same font on every panel's header face.
    const SkinFacts skin;
    const std::vector<std::string> glyphs = {"-", "+", "x", "v"};
    int buttons = 0;
    for (const FormDef& form : skin.source().getForms())
        for (const ControlDef& control : form.controls) {
            if (pictureOf(control) != 2040)
                continue;
            ++buttons;
            const std::vector<TextItem> texts = textsOf(control);
            ASSERT_EQ(texts.size(), 1u) << form.where << " control " << control.id;
            EXPECT_NE(std::find(glyphs.begin(), glyphs.end(), texts[0].text), glyphs.end())
                << form.where << " control " << control.id << " shows \"" << texts[0].text << "\"";
            EXPECT_EQ(texts[0].font, 1) << form.where << " control " << control.id;
        }
    EXPECT_GT(buttons, 0);
}

TEST(SkinForms, EveryPanelsHeaderRunsInOneOrder)
{
    // The header row of every amplifier, pedal, effect and cabinet panel
    // (the row of its delete button "x" on the header face): the on/off
    // switch (a push cap "ON" or a bezel lamp) at the left end, left of all
    // else; from the right, delete, the view buttons ("-" then "+"), the
    // preset menu "v" or the cabinet's add button, then the preset name.
    // A small view that only shows the state has a lamp in the switch's place.
    const SkinFacts skin;
    const auto rank = [](const ControlDef& c) {
        const std::vector<TextItem> texts = textsOf(c);
        const std::string text = texts.empty() ? "" : texts[0].text;
        if (c.className == "TextEdit")
            return 1;
        if (c.className == "ButtonMenu" || (pictureOf(c) != 2040 && c.altClassName == "HintSwitch"))
            return 2;
        return text == "-" ? 3 : text == "+" ? 4 : text == "x" ? 5 : 0;
    };
    int headers = 0;
    for (const char* file : {"amps.skin", "pedals.skin", "effects.skin", "cabinets.skin"})
        for (const FormDef* form : skin.formsOf(file)) {
            const auto del = std::find_if(form->controls.begin(), form->controls.end(), [](const ControlDef& c) {
                const std::vector<TextItem> texts = textsOf(c);
                return pictureOf(c) == 2040 && texts.size() == 1 && texts[0].text == "x";
            });
            if (del == form->controls.end())
                continue;
            SCOPED_TRACE(std::string(file) + " form " + std::to_string(form->id));
            ++headers;
            std::vector<const ControlDef*> row;
            const ControlDef* onOff = nullptr;
            for (const ControlDef& c : form->controls) {
                if (c.rect.y2 <= del->rect.y1 || c.rect.y1 >= del->rect.y2 || c.className == "Label")
                    continue;
                // The on/off switch, or the lamp a small view shows it on.
                if (c.altClassName == "VaneSwitchControl" || c.altClassName == "VaneSelectorControl") {
                    EXPECT_EQ(onOff, nullptr) << "two on/off switches: " << onOff->id << " and " << c.id;
                    onOff = &c;
                } else {
                    row.push_back(&c);
                }
            }
            ASSERT_NE(onOff, nullptr) << "the header has no on/off switch";
            EXPECT_LE(onOff->rect.x1, 14) << "the on/off switch " << onOff->id << " stands away from the left end";
            for (const ControlDef* c : row) {
                EXPECT_GT(c->rect.x1, onOff->rect.x2) << "control " << c->id << " left of the on/off switch";
                EXPECT_GT(rank(*c), 0) << "control " << c->id << " is no header control";
                for (const ControlDef* d : row)
                    if (rank(*c) < rank(*d)) {
                        EXPECT_LT(c->rect.x2, d->rect.x1) << "control " << c->id << " and " << d->id;
                    }
            }
        }
    EXPECT_GT(headers, 0);
}

TEST(SkinForms, EveryHeadersPresetNameFieldHoldsItsHint)
{
    // The preset name field sits on the row of the header's preset menu (the
    // button menu on the header face 2040); empty, it shows "<no preset>".
    const SkinFacts skin;
    int fields = 0;
    for (const FormDef& form : skin.source().getForms())
        for (const ControlDef& menu : form.controls) {
            if (menu.className != "ButtonMenu" || pictureOf(menu) != 2040)
                continue;
            for (const ControlDef& field : form.controls) {
                if (field.className != "TextEdit" || field.rect.y1 != menu.rect.y1)
                    continue;
                ++fields;
                const std::vector<RecordField>& f = field.record;
                // textpanel: ... font, horizontal, vertical, text, then the
                // borders left, right, top and bottom.
                const auto text = std::find_if(f.begin(), f.end(), [](const RecordField& r) {
                    return r.kind == RecordField::eString;
                });
                ASSERT_TRUE(text != f.end() && text - f.begin() >= 3 && f.end() - text > 4);
                const int64_t font = (text - 3)->value;
                const int64_t room = field.rect.getWidth() - (text + 1)->value - (text + 2)->value;
                const int64_t height = field.rect.getHeight() - (text + 3)->value - (text + 4)->value;
                SCOPED_TRACE(form.where + " form " + std::to_string(form.id) + " field " + std::to_string(field.id));
                EXPECT_LE(skin.width("<no preset>", font), room);
                EXPECT_GE(height, skin.capHeight(font));
            }
        }
    EXPECT_GT(fields, 0);
}

TEST(SkinSwitch, AToolBarGlyphSitsInsideItsFaceAndGreysWhenDisabled)
{
    for (const char* glyph : {"minimize", "restore"}) {
        SCOPED_TRACE(glyph);
        const std::string line =
            std::string("picture 1 button 40 18 frames=4 face=0xFF4A505A mark=0xFFEBEBEB glyph=") + glyph;
        const Painted p = paint(line);
        const Painted plain = paint("picture 1 button 40 18 frames=4 face=0xFF4A505A");
        ASSERT_EQ(p.pixels.size(), plain.pixels.size());
        for (int frame = 0; frame < 4; ++frame) {
            int inked = 0, grey = 0, left = 40, right = 0, top = 18, bottom = 0;
            for (int y = 0; y < 18; ++y)
                for (int x = 0; x < 40; ++x) {
                    const uint32_t c = p.getPixel(x, frame * 18 + y);
                    if (c == plain.getPixel(x, frame * 18 + y))
                        continue;
                    ++inked;
                    grey += (c & 0xFFFFFF) == 0x8A8A8A;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            EXPECT_GT(inked, 30) << "frame " << frame;
            // Clear of the face's 3-pixel bevel on every side.
            EXPECT_TRUE(left >= 3 && right < 37 && top >= 1 && bottom <= 16) << "frame " << frame;
            EXPECT_EQ(grey > 0, frame == 3) << "frame " << frame;
        }
    }
    Picture picture;
    std::string error;
    EXPECT_FALSE(paintSkinPicture(pictureFrom("picture 1 button 40 18 glyph=zigzag"), picture, error, kFontFolder));
    EXPECT_NE(error.find("zigzag"), std::string::npos);
}

TEST(SkinMenus, EveryPopupAndMenuButtonReads)
{
    const SkinFacts skin;
    const korvane_skin::MenuLook look = korvane_skin::kMenuLook;
    const FontDef* menuFont = skin.font(look.font);
    ASSERT_NE(menuFont, nullptr);
    EXPECT_GE(contrast(menuFont->textColour, look.background), 4.5);
    EXPECT_GE(contrast(menuFont->textColour, look.selection), 4.5);
    int menus = 0;
    for (const FormDef& form : skin.source().getForms())
        for (const ControlDef& control : form.controls) {
            if (control.className != "ButtonMenu")
                continue;
            SCOPED_TRACE(form.where + " form " + std::to_string(form.id) + " menu " + std::to_string(control.id));
            ++menus;
            const PictureDef* button = skin.picture(pictureOf(control));
            const uint32_t face = button != nullptr && button->options.count("face")
                                      ? uint32_t(std::stoul(button->options.at("face"), nullptr, 0))
                                      : 0xFF50545Au;
            for (const TextItem& item : textsOf(control)) {
                ASSERT_NE(skin.font(item.font), nullptr);
                EXPECT_GE(contrast(skin.font(item.font)->textColour, face), 4.5) << "\"" << item.text << "\"";
            }
        }
    EXPECT_GT(menus, 0);
}

}  // namespace SkinLook_test
