// The skin compiler: source checks, records the toolkit's classes read back
// whole, controls of unregistered classes left out, run-length TGA and the
// picture fonts.
#include "gp/src/Common/MemoryStream_GP.h"
#include "skin/compiler/SkinCompiler_SKIN.h"
#include "skin/compiler/SkinPainter_SKIN.h"
#include "skin/compiler/TgaRle_SKIN.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/PopupMenu_XGL.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Fonts/PictureFont_XGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

namespace SkinCompiler_test {

using namespace korvane_skin;
using QZ::UIA::Picture;

namespace {

// An absolute path on the machine that runs the tests: DejaVuSans.ttf has to be installed there
// for the compiler and picture font tests.
const char* const kFontFolder = "/usr/share/fonts/truetype/dejavu";

// A complete sound skin that the cases extend. It ends with a line break inside form 7, so a
// control line appended to it belongs to that form. In the font line, 1 is the font and 3001 the
// picture it is painted into, which is why a font and a picture can clash over a number.
const char* const kGoodSource = R"(
ttf 13187 DejaVuSans.ttf
font 1 3001 size=10 text=0xFF000000 back=0xFFFFFFFF
picture 50 knob 16 16 frames=8
form 7 100 40
background 1 0xFF808080 0
control 2 Label rect 0 0 100 20 : u32 2 textpanel 0 0 0 1 0 0 "Hi" 0 0 0 0 u32 0
control 3 LevelMonitor rect 0 20 100 30 : u32 3 u32 1 pic 50 u32 100 u32 0
)";

// A switch's record fields (a button menu's record begins with them).
const char* const kSwitchFields = "u32 10 textpanel 2 0 0 1 1 1 \"v\" 0 0 0 0 u32 0 bool 0 bool 1 bool 1 bool 1 "
                                  "bool 1 u32 0 u32 0 u32 0 bool 0 str \"\"";

// One error per line, in the order reported; an empty list gives an empty string, which the tests
// use as the sign that nothing was reported.
std::string joinedErrors(const std::vector<std::string>& errors)
{
    std::string all;
    for (const std::string& e : errors)
        all += e + "\n";
    return all;
}

struct SkinCompilerTest : ::testing::Test {
    // Runs once before the first test of this fixture. The compiler finds control classes by their
    // registered names, so without it even the controls of the good source would be left out.
    static void SetUpTestSuite() { QZ::XGL::registerStandardControls(); }
};

} // namespace

// Each case adds one defect to a source, or asks for something in the manifest that the source
// does not define, and looks for the matching message. The first case has neither and must pass.
TEST(SkinSourceCheck, FindsWhatTheSkinLacks)
{
    struct Case {
        const char* name;
        std::string source;
        // What the program needs from a skin, one item per line: kind, number and a description.
        // The description is quoted in the error, as in "form 8 (the rack) is not defined".
        const char* manifest;
        const char* error; // nullptr: the source is sound
    };
    const Case cases[] = {
        {"sound source", kGoodSource, "form 7 test\nfont 1 test\npicture 50 test\nttf 13187 test\npiclist 1 t\nfontlist 1 t\n",
         nullptr},
        {"manifest form without definition", kGoodSource, "form 8 the rack\n", "form 8 (the rack) is not defined"},
        {"manifest list without entries", kGoodSource, "piclist 10000 about box\n", "piclist 10000"},
        {"undefined picture in a record", std::string(kGoodSource) + "control 4 Label rect 0 0 1 1 : pic 77\n", "",
         "names picture 77"},
        {"undefined font in a text item", std::string(kGoodSource) +
                                              "control 4 Label rect 0 0 1 1 : text 9 0 0 \"x\"\n",
         "", "names font 9"},
        {"undefined background picture", "form 3 10 10\nbackground 2 0 12\n", "", "names picture 12"},
        {"picture defined twice", "picture 5 plain 2 2\npicture 5 led 2 2\n", "", "picture 5 is defined twice"},
        {"unknown record field", "form 3 10 10\ncontrol 1 Label rect 0 0 1 1 : word 3\n", "",
         "unknown record field 'word'"},
        {"record field without its value", "form 3 10 10\ncontrol 1 Label rect 0 0 1 1 : u32\n", "", "needs more values"},
        {"control outside a form", "control 1 Label rect 0 0 1 1\n", "", "control outside a form"},
        {"unclosed text", "form 3 10 10\ncontrol 1 Label rect 0 0 1 1 : str \"open\n", "", "not closed"},
        {"unknown picture kind", "picture 5 swirl 2 2\n", "", "expected: picture"},
        {"font picture also a picture", "font 1 5 size=10\npicture 5 plain 2 2\n", "", "is also defined as a picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new source per case, because errors collect in the object and would spill into the
        // next one.
        SkinSource source;
        source.parse(c.source, "test.skin");
        source.parseManifest(c.manifest, "manifest");
        // check() comes after both parses, as it compares the two. It must also return false for
        // errors found while parsing, such as an unclosed text.
        const bool ok = source.check();
        const std::string errors = joinedErrors(source.getErrors());
        EXPECT_EQ(ok, c.error == nullptr) << errors;
        if (c.error) {
            // Looks for part of the message only, so the file name and other wording around it may
            // change.
            EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        }
    }
}

TEST(SkinSourceCheck, GridCellsPlaceControls)
{
    SkinSource source;
    source.parse("form 3 200 100\ngrid 10 20 30 12\ncontrol 1 Label cell 2 1 layer=2 : u32 0\n"
                 "control 2 Label cell 0 3 2 2 : u32 0\n",
                 "grid.skin");
    ASSERT_TRUE(source.check()) << joinedErrors(source.getErrors());
    const auto& controls = source.getForms().at(0).controls;
    // The grid starts at (10, 20) with cells of 30 by 12. Column 2, row 1 gives left 10 + 2 * 30 =
    // 70 and top 20 + 12 = 32; one cell further are right 100 and bottom 44.
    EXPECT_EQ(controls.at(0).rect, QZ::GP::Rect(70, 32, 100, 44));
    EXPECT_EQ(controls.at(0).layer, 2u);
    // The two extra numbers are the span in cells: from (10, 20 + 3 * 12 = 56), 2 by 2 cells reach
    // 60 to the right and 24 down, to (70, 80).
    EXPECT_EQ(controls.at(1).rect, QZ::GP::Rect(10, 56, 70, 80));
}

// Two outcomes are kept apart: a class that is not registered is skipped and listed while the
// build succeeds, but a record its class cannot read exactly makes the build fail and is not
// listed.
TEST_F(SkinCompilerTest, LeavesOutUnregisteredClassesAndRefusesRecordsAClassCannotRead)
{
    struct Case {
        const char* name;
        std::string control;
        bool ok;
        const char* listed; // in the left-out list
    };
    // A name with "|" gives alternatives, and one usable class is enough. The two broken Label
    // records are one field too long and cut off after the first field, so both a remainder and a
    // shortage must be noticed.
    const Case cases[] = {
        {"unregistered class", "control 9 NoSuchClass rect 0 0 1 1 : u32 1", true, "form 7 control 9 (NoSuchClass)"},
        {"alternative class falls back", "control 9 Label|VaneLabel rect 0 0 1 1 : u32 2 textpanel 0 0 0 1 0 0 \"\" 0 0 0 0 u32 0",
         true, nullptr},
        {"record with a field too many", "control 9 Label rect 0 0 1 1 : u32 2 textpanel 0 0 0 1 0 0 \"\" 0 0 0 0 u32 0 u32 5",
         false, nullptr},
        {"record cut short", "control 9 Label rect 0 0 1 1 : u32 2", false, nullptr},
        {"button menu with its popup menu", "control 9 ButtonMenu rect 0 0 20 18 : " + std::string(kSwitchFields) +
                                                " u32 2 u8 0 popup \"Low,Mid,-,High\"",
         true, nullptr},
        {"button menu with an empty popup menu", "control 9 ButtonMenu rect 0 0 20 18 : " +
                                                     std::string(kSwitchFields) + " u32 2 u8 0 popup \"\"",
         true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkinSource source;
        source.parse(std::string(kGoodSource) + c.control + "\n", "test.skin");
        // Even the broken records pass here: the source check knows the kinds of fields but not
        // which of them a class reads. That comes out only in build(), which reads the records
        // back.
        ASSERT_TRUE(source.check()) << joinedErrors(source.getErrors());
        SkinCompiler compiler(source, kFontFolder);
        EXPECT_EQ(compiler.build(), c.ok) << joinedErrors(compiler.getErrors());
        const std::string leftOut = joinedErrors(compiler.getLeftOut());
        if (c.listed) {
            EXPECT_NE(leftOut.find(c.listed), std::string::npos) << leftOut;
        } else {
            // Also shows that the controls of the good source itself, Label and LevelMonitor, are
            // registered.
            EXPECT_TRUE(leftOut.empty()) << leftOut;
        }
        // The form itself is still written, with the controls that could be.
        if (c.ok) {
            EXPECT_EQ(compiler.getRecords().count({SkinCompiler::typeCode("FRM "), 7}), 1u);
        }
    }
}

TEST(SkinTgaRle, DecodesToTheSamePixels)
{
    // The fixed seed makes the noise the same in every run, so a failure can be repeated.
    std::mt19937 random(7);
    struct Case {
        const char* name;
        int32_t w, h;
        int pattern; // 0 one colour, 1 noise, 2 pairs, 3 transparent margin
    };
    // A TGA packet holds at most 128 pixels. A row of 300 equal pixels therefore needs at least
    // three run packets (128 + 128 + 44), and a noisy row of 260 at least three raw ones (128 +
    // 128 + 4).
    const Case cases[] = {
        {"one colour, runs longer than a packet", 300, 3, 0},
        {"noise, raw packets longer than a packet", 260, 4, 1},
        {"pairs and singles", 37, 5, 2},
        {"one pixel wide", 1, 9, 1},
        {"transparent margin around a block", 40, 20, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture;
        ASSERT_TRUE(picture.setSize(c.w, c.h, true));
        for (int32_t y = 0; y < c.h; ++y)
            for (int32_t x = 0; x < c.w; ++x) {
                // Pattern 2 mixes run lengths: the added 1 at multiples of 7 shifts the pairs.
                // Pixels 2 and 3 are black and 4 and 5 white, 6 is a single black one, and 7 to 9
                // are a run of three white ones.
                const uint32_t v = c.pattern == 0   ? 0xFF336699u
                                   : c.pattern == 1 ? uint32_t(random())
                                   : c.pattern == 2 ? ((x / 2 + (x % 7 == 0)) % 2 ? 0xFF000000u : 0x80FFFFFFu)
                                                    : (x > 5 && x < 30 && y > 4 ? 0xFFE0E0E0u : 0u);
                picture.setPixelUC(x, y, v);
            }
        std::vector<uint8_t> file = encodeTgaRle(picture);
        // Only the single colour has to shrink. Noise can come out larger than the pixels, since
        // every raw packet adds a header byte.
        if (c.pattern == 0) {
            EXPECT_LT(file.size(), size_t(c.w * c.h)); // well below 4 bytes a pixel
        }
        QZ::GP::MemoryStream in;
        in.init(QZ::GP::IStorage::eRead, file.data(), file.size());
        Picture decoded;
        ASSERT_TRUE(decoded.readTGA(in, QZ::UIA::PictureProperties::eFramesStacked, true));
        // The size is asserted first, because the comparison below reads w * h pixels from both
        // pictures.
        ASSERT_EQ(decoded.getWidth(), c.w);
        ASSERT_EQ(decoded.getHeight(), c.h);
        // Whole 32-bit pixels are compared, so alpha has to survive too, both the half-transparent
        // white of pattern 2 and the empty margin of pattern 3.
        EXPECT_EQ(std::vector<uint32_t>(decoded.getData(), decoded.getData() + c.w * c.h),
                  std::vector<uint32_t>(picture.getData(), picture.getData() + c.w * c.h));
    }
}

TEST(SkinPictureFont, IsProportionalWithBakedColours)
{
    std::ifstream in(std::string(kFontFolder) + "/DejaVuSans.ttf", std::ios::binary);
    // If the file cannot be opened, this is simply an empty vector; no error is raised at this
    // point.
    const std::vector<uint8_t> trueType((std::istreambuf_iterator<char>(in)), {});
    FontDef def;
    def.pixelSize = 10;
    def.textColour = 0xFF102030;
    def.backColour = 0xFFF0F0F0;
    Picture picture;
    std::string error;
    ASSERT_TRUE(paintPictureFont(def, trueType, picture, error)) << error;
    QZ::XGL::DETAIL::PictureFont font;
    ASSERT_TRUE(font.create(picture));
    EXPECT_FALSE(font.isFixedWidth());
    EXPECT_GE(font.getCharHeight(), 10);
    // A fixed-width font would give both letters the same width, so this checks the glyph widths
    // behind isFixedWidth().
    EXPECT_LT(font.getCharWidthFor('i'), font.getCharWidthFor('W'));
    // Mac Roman 0x80 is A with diaeresis: as wide as A.
    EXPECT_EQ(font.getCharWidthFor(0x80), font.getCharWidthFor('A'));
    // The glyph of 'H' is opaque, from the background to the text colour.
    Picture target;
    target.setSize(20, 20, true);
    // Opaque black differs from the font's background colour, so the pixel at (0, 0) shows below
    // that drawChar() paints the background as well as the strokes.
    target.clear(0xFF000000);
    font.drawChar('H', target, 0, 0, 0);
    uint32_t darkest = 0xFF;
    for (int32_t x = 0; x < font.getCharWidthFor('H'); ++x)
        for (int32_t y = 0; y < font.getCharHeight(); ++y) {
            // Bits 16 to 23 hold red: 0x10 in the text colour and 0xF0 in the background. The
            // minimum over the glyph is its darkest stroke.
            darkest = std::min(darkest, (target.getPixel(x, y) >> 16) & 0xFF);
            EXPECT_EQ(target.getPixel(x, y) >> 24, 0xFFu);
        }
    EXPECT_LT(darkest, 0x30u); // the stems reach the text colour's red of 0x10
    EXPECT_EQ(target.getPixel(0, 0), def.backColour);

    // A hundred zero bytes are no TrueType file; the painter has to report that through its return
    // value.
    EXPECT_FALSE(paintPictureFont(def, std::vector<uint8_t>(100, 0), picture, error));
}

// The popup item writes the popup menu record the toolkit reads: entries in
// order, "-" a separator, the others numbered from 0.
TEST(SkinSourceCheck, ThePopupItemIsAWholePopupMenuRecord)
{
    SkinSource source;
    source.parse("form 3 100 40\ncontrol 1 Label rect 0 0 1 1 : popup \"Low,Mid,-,High\"\n", "popup.skin");
    ASSERT_TRUE(source.check()) << joinedErrors(source.getErrors());
    QZ::GP::MemoryStream stream;
    stream.init(QZ::GP::IStorage::eReadWrite, 0, 1024);
    // The fields are written one after the other with nothing between them, which is how the
    // toolkit's reader expects a record.
    for (const RecordField& field : source.getForms().at(0).controls.at(0).record)
        writeSkinField(stream, field);
    // Takes only the bytes written so far, up to the position of the stream, not the 1024 given at
    // init().
    std::vector<uint8_t> bytes(stream.getBuffer(), stream.getBuffer() + stream.getPos());
    QZ::GP::MemoryStream in;
    in.init(QZ::GP::IStorage::eRead, bytes.data(), uint64_t(bytes.size()));
    QZ::XGL::PopupMenu menu;
    ASSERT_TRUE(menu.read(in));
    // The reader must stop exactly at the end. A byte left over or missing would shift every field
    // that follows the popup item in a larger record.
    EXPECT_EQ(uint64_t(in.getPos()), bytes.size());
    ASSERT_EQ(menu.getEntryCount(), 4);
    const struct {
        const char* text;
        int32_t userData;
        // The separator is an entry but takes no number, so "High" is the fourth entry and yet has
        // 2. The -1 in the separator's row is not compared, nor is its text.
        bool separator;
    } expected[] = {{"Low", 0, false}, {"Mid", 1, false}, {"", -1, true}, {"High", 2, false}};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QZ::XGL::PopupMenu::Entry* entry = menu.getEntry(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->isSeparator(), expected[i].separator);
        if (!expected[i].separator) {
            EXPECT_EQ(entry->text, expected[i].text);
            EXPECT_EQ(entry->userData, expected[i].userData);
        }
    }
}

}  // namespace SkinCompiler_test
