// Panel, text, text panel and selectable text panel items: their records,
// their pictures and fonts through the managers, and what they draw,
// checked by pixels of an offscreen picture.
#include "SkinTestKit.h"

#include "xgl/src/Detail/SelectableTextPanelItem_XGL.h"

namespace SkinItems_test {

using namespace xgl_test;
using QZ::XGL::DETAIL::PanelItem;
using QZ::XGL::DETAIL::SelectableTextPanelItem;
using QZ::XGL::DETAIL::TextItem;
using QZ::XGL::DETAIL::TextPanelItem;

namespace {

// What an untouched canvas pixel holds, so a test can tell that nothing was drawn there.
constexpr uint32_t kBlank = 0xFF000000;

// A picture whose every pixel tells its position.
std::unique_ptr<Picture> positionPicture(int32_t w, int32_t h)
{
    auto picture = std::make_unique<Picture>();
    picture->setSize(w, h, false);
    // Column goes into green and row into blue, so (99, 49) is 0xFF006331. Positions stay distinct
    // up to 256 pixels each way. The pixel at (0, 0) equals kBlank and cannot prove that anything
    // was drawn.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            picture->getData()[y * w + x] = 0xFF000000u | uint32_t(x) << 8 | uint32_t(y);
    return picture;
}

// Bytes of a record written by `write`.
template <class Item>
std::vector<uint8_t> bytesOf(const Item& item)
{
    Record r;
    item.write(r.out);
    // Called for its effect on the record and not for the stream it returns, so it has to come
    // before bytes is read.
    r.in();
    return r.bytes;
}

// Takes the bytes by value, so callers can pass constant or temporary vectors while the stream
// gets a writable pointer that stays valid until the read is done.
template <class Item>
bool readBytes(Item& item, std::vector<uint8_t> bytes)
{
    QZ::GP::MemoryStream in;
    in.init(QZ::GP::IStorage::eRead, bytes.data(), bytes.size());
    return item.read(in);
}

// Fixture for the tests that need pictures and fonts from the managers; each test starts with a
// blank canvas to draw on.
struct Items : SkinResourcesFixture {
    Items()
    {
        canvas.setSize(120, 60, false);
        canvas.clear(kBlank);
    }
    Picture canvas;
};

} // namespace

// The 20 bytes are five words: version, draw mode, colour, then the picture reference with its own
// version and the ID. The low byte comes first, so changing byte 0 changes the item's version and
// byte 12 is the version of the reference.
TEST(PanelItemRecord, TwentyBytesRoundTripAndNewerVersionsRefused)
{
    PanelItem out;
    out.setDrawMode(eDrawStretched);
    out.setColor(0x80112233);
    out.setPictureID(919);
    const std::vector<uint8_t> bytes = bytesOf(out);
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(bytes[12], 1); // reference version

    PanelItem in;
    ASSERT_TRUE(readBytes(in, bytes));
    EXPECT_EQ(in.getDrawMode(), eDrawStretched);
    EXPECT_EQ(in.getColor(), 0x80112233u);
    EXPECT_EQ(in.getPictureID(), 919u);
    EXPECT_EQ(bytesOf(in), bytes);

    std::vector<uint8_t> old = bytes;
    old[0] = 0;
    EXPECT_TRUE(readBytes(in, old));
    std::vector<uint8_t> newer = bytes;
    newer[0] = 2;
    PanelItem untouched;
    EXPECT_FALSE(readBytes(untouched, newer));
    EXPECT_EQ(untouched.getPictureID(), 0u);
    // Two bytes short, the picture ID is incomplete and the read has to fail.
    EXPECT_FALSE(readBytes(untouched, std::vector<uint8_t>(bytes.begin(), bytes.end() - 2)));
}

// An item counts as transparent when its mode cannot cover the rectangle: nothing to draw, a
// colour with alpha below 255, a picture with alpha, or no picture at all. The size follows the
// picture only in the picture modes. The 30 by 20 frame turns the start rectangle into (5, 5, 35,
// 25), and a horizontally resizable one keeps the width of 100 and changes just the height.
TEST(PanelItemModes, TransparencyAndSizeByMode)
{
    // A 30 x 20 frame: opaque or with alpha, stretchable horizontally or not.
    struct Case {
        const char* name;
        eDrawMode mode;
        uint32_t color;
        bool picture, alpha, horzResizable;
        bool transparent;
        Rect fitted;
    };
    const Rect start(5, 5, 105, 105);
    const Case cases[] = {
        {"nothing", eDrawNothing, 0xFF000000, true, false, false, true, start},
        {"half-transparent colour", eDrawColor, 0x80FF0000, false, false, false, true, start},
        {"opaque colour", eDrawColor, 0xFF000000, true, false, false, false, start},
        {"picture", eDrawPicture, 0, true, false, false, false, Rect(5, 5, 35, 25)},
        {"picture with alpha", eDrawPicture, 0, true, true, false, true, Rect(5, 5, 35, 25)},
        {"picture missing", eDrawPicture, 0, false, false, false, true, start},
        {"stretched fixed", eDrawStretched, 0, true, false, false, false, Rect(5, 5, 35, 25)},
        {"stretched horizontally", eDrawStretched, 0, true, false, true, false, Rect(5, 5, 105, 25)},
        {"unknown mode", eDrawMode(7), 0, true, false, false, true, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto frame = makeStrip(30, 20, 1);
        frame->setAlphaChannel(c.alpha);
        frame->setHorzResizable(c.horzResizable);
        PanelItem item;
        item.setDrawMode(c.mode);
        item.setColor(c.color);
        // Leaving the picture out gives the missing picture case, which must be transparent and
        // keep its rectangle.
        if (c.picture)
            item.setExternalPicture(frame.get());
        EXPECT_EQ(item.isTransparent(), c.transparent);
        Rect rect = start;
        item.adjustSize(rect);
        EXPECT_EQ(rect, c.fitted);
    }
}

TEST(PanelItemModes, PictureAtOriginDrawsOnlyThePartUnderTheClip)
{
    const auto source = positionPicture(100, 50);
    Picture target;
    target.setSize(100, 50, false);
    target.clear(kBlank);
    PanelItem item;
    item.setDrawMode(eDrawPicture);
    item.setExternalPicture(source.get());
    // The last rectangle is the clip. Its right and bottom edges are exclusive, so 19 is drawn and
    // 20 is not.
    item.draw(target, Rect(0, 0, 100, 50), 0, Rect(10, 10, 20, 20));
    struct Case {
        int32_t x, y;
        bool drawn;
    };
    for (const Case& c : {Case{10, 10, true}, Case{19, 19, true}, Case{15, 12, true}, Case{9, 10, false},
                          Case{20, 19, false}, Case{10, 20, false}})
        EXPECT_EQ(target.getPixel(c.x, c.y), c.drawn ? source->getPixel(c.x, c.y) : kBlank) << c.x << "," << c.y;

    // With the clip as large as the picture, the last pixel has to arrive too.
    Picture whole;
    whole.setSize(100, 50, false);
    item.draw(whole, Rect(0, 0, 100, 50), 0, Rect(0, 0, 100, 50));
    EXPECT_EQ(whole.getPixel(99, 49), source->getPixel(99, 49));
}

// The answer is true when a new ID was taken over through a manager, which includes ID 0, and
// false when the same ID is already loaded or no manager is given. Each loaded picture holds one
// use, and a change of ID through the manager gives the old use back.
TEST_F(Items, SetPictureIDAnswersAndUseCounts)
{
    addStrip(5, 8, 8, 1);
    addStrip(6, 8, 8, 1);
    PanelItem item;
    EXPECT_TRUE(item.setPictureID(5, &pictures(), false));
    ASSERT_NE(item.getPicture(), nullptr);
    EXPECT_EQ(useCount(5), 1u);

    struct Case {
        const char* name;
        uint32_t id;
        bool withManager;
        bool answer;
        uint32_t uses5, uses6;
        bool loaded;
    };
    // The rows form a sequence, each starting from the state the row before left. In the third the
    // picture is dropped without a manager to return it to, so the count of 6 stays at 1 from
    // there on; reordering the rows breaks the counts.
    const Case cases[] = {
        {"same ID, loaded", 5, true, false, 1, 0, true},
        {"new ID gives the old one back", 6, true, true, 0, 1, true},
        {"new ID without manager forgets", 5, false, false, 0, 1, false},
        {"ID 0 with manager", 0, true, true, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(item.setPictureID(c.id, c.withManager ? &pictures() : nullptr, false), c.answer);
        EXPECT_EQ(item.getPictureID(), c.id);
        EXPECT_EQ(useCount(5), c.uses5);
        EXPECT_EQ(useCount(6), c.uses6);
        EXPECT_EQ(item.getPicture() != nullptr, c.loaded);
    }
    pictures().releaseResource(6); // the use forgotten without a manager
}

TEST_F(Items, InitTakesOneUseAndDeInitGivesItBack)
{
    addStrip(5, 8, 8, 1);
    PanelItem item;
    item.setPictureID(5);
    EXPECT_FALSE(item.init(nullptr, false));
    EXPECT_TRUE(item.init(&pictures(), false));
    // A second init on a loaded item succeeds without taking another use, so a single deInit is
    // enough to balance it.
    EXPECT_TRUE(item.init(&pictures(), false));
    EXPECT_EQ(useCount(5), 1u);
    item.deInit(&pictures());
    EXPECT_EQ(useCount(5), 0u);
    EXPECT_EQ(item.getPicture(), nullptr);
    EXPECT_TRUE(PanelItem().init(nullptr, false)); // ID 0 needs nothing

    // Copying properties copies the ID and keeps the loaded picture.
    PanelItem loaded;
    // After the copy the item names ID 6 but still holds the picture of 5. The first copy changes
    // just the ID and answers false; the second brings a new colour and answers true.
    loaded.setPictureID(5, &pictures(), false);
    PanelItem other;
    other.setPictureID(6);
    EXPECT_FALSE(loaded.setPanelPropertiesFrom(other));
    EXPECT_EQ(loaded.getPictureID(), 6u);
    other.setColor(0xFF123456);
    EXPECT_TRUE(loaded.setPanelPropertiesFrom(other));
    loaded.deInit(&pictures()); // the use goes back to the picture it came from
    EXPECT_EQ(useCount(5), 0u);
}

// The count is the number of line breaks plus one, so "a\nb\n" has 3 lines with an empty last one,
// while an empty text has 0. Reading a record has to work the count out again just as setText
// does.
TEST(TextItemLines, CountedWheneverTheTextIsSetOrRead)
{
    struct Case {
        const char* text;
        int32_t lines;
    };
    for (const Case& c : {Case{"a\nb\n", 3}, Case{"", 0}, Case{"abc", 1}, Case{"\n", 2}}) {
        TextItem item;
        item.setText(c.text);
        EXPECT_EQ(item.getLineCount(), c.lines) << c.text;
        TextItem read;
        ASSERT_TRUE(readBytes(read, bytesOf(item)));
        EXPECT_EQ(read.getLineCount(), c.lines) << c.text;
    }
}

TEST(TextItemRecord, RoundTripAndNewerVersionsRefused)
{
    TextItem item;
    item.setFontID(14);
    item.setHorzAlignment(eAlignFar);
    item.setVertAlignment(eAlignCenter);
    item.setText("Gain");
    const std::vector<uint8_t> bytes = bytesOf(item);
    // Version, font reference, two alignments, text length, and the four characters of "Gain".
    ASSERT_EQ(bytes.size(), 4u + 8u + 8u + 4u + 4u);
    TextItem in;
    ASSERT_TRUE(readBytes(in, bytes));
    EXPECT_EQ(bytesOf(in), bytes);
    std::vector<uint8_t> newer = bytes;
    newer[0] = 2;
    TextItem untouched;
    EXPECT_FALSE(readBytes(untouched, newer));
    EXPECT_EQ(untouched.getText(), "");
}

// The font is 10 pixels high and 7 wide per character, which the expected positions below rely on.
TEST_F(Items, LinesAlignInTheBox)
{
    addFont(1, 101, 10, 7);
    TextItem item;
    ASSERT_TRUE(item.setFontID(1, &fonts(), false));
    ASSERT_NE(item.getFont(), nullptr);

    // Three 10-pixel lines centred in 25 pixels start at -2, 8 and 18.
    item.setVertAlignment(eAlignCenter);
    item.setText("a\nb\nc");
    // The first line starts at 20 - 2 = 18, above the box, and is still drawn: the rectangle
    // aligns the text but does not clip it.
    item.draw(canvas, Rect(0, 20, 100, 45), nullptr, false);
    struct Case {
        int32_t y;
        uint32_t colour;
    };
    for (const Case& c : {Case{17, kBlank}, Case{18, glyphColor('a')}, Case{27, glyphColor('a')},
                          Case{28, glyphColor('b')}, Case{38, glyphColor('c')}})
        EXPECT_EQ(canvas.getPixel(0, c.y), c.colour) << c.y;

    // Right-aligned "OK" of 14 pixels in 100 starts at 86; a passed text
    // is one line.
    canvas.clear(kBlank);
    item.setVertAlignment(eAlignNear);
    item.setHorzAlignment(eAlignFar);
    // The passed text replaces the item's own for this call, and its line break starts no new
    // line.
    item.draw(canvas, Rect(0, 0, 100, 20), "OK\nXY", false);
    EXPECT_EQ(canvas.getPixel(85, 0), kBlank);
    EXPECT_EQ(canvas.getPixel(86, 0), glyphColor('O'));
    EXPECT_EQ(canvas.getPixel(93, 0), glyphColor('K'));
    EXPECT_EQ(canvas.getPixel(99, 10), kBlank); // no second line

    // Horizontally centred: (100 - 14) / 2.
    canvas.clear(kBlank);
    item.setHorzAlignment(eAlignCenter);
    item.draw(canvas, Rect(0, 0, 100, 20), "OK", false);
    EXPECT_EQ(canvas.getPixel(42, 0), kBlank);
    EXPECT_EQ(canvas.getPixel(43, 0), glyphColor('O'));

    // Gives the font back, after which the item has an ID but nothing to draw with.
    item.deInit(&fonts());
    EXPECT_EQ(fontUseCount(1), 0u);
    canvas.clear(kBlank);
    item.draw(canvas, Rect(0, 0, 100, 20), "OK", false);
    EXPECT_EQ(canvas.getPixel(43, 0), kBlank); // nothing without a font
}

// The height is the font's plus the top and bottom borders, which start at 1: 12 + 1 + 1 = 14, and
// 12 + 3 + 1 = 16 with a top border of 3. Without a loaded font it is 10.
TEST_F(Items, TextPanelHeightBordersAndRecordVersions)
{
    addFont(1, 101, 12);
    TextPanelItem item;
    EXPECT_EQ(item.getItemHeight(), 10);
    item.setFontID(1);
    ASSERT_TRUE(item.init(&pictures(), &fonts(), false));
    EXPECT_EQ(item.getItemHeight(), 14);
    item.setTextBorderTop(3);
    EXPECT_EQ(item.getItemHeight(), 16);
    item.deInit(&pictures(), &fonts());
    EXPECT_EQ(fontUseCount(1), 0u);

    // Version 1 keeps the borders the item had; version 0 keeps everything.
    TextPanelItem source;
    source.setText("Level");
    source.setTextBorderLeft(7);
    std::vector<uint8_t> v1 = bytesOf(source);
    // Version 1 ends before the four borders of 4 bytes each, so cutting 16 bytes and lowering the
    // version turns the new record into an old one.
    v1.resize(v1.size() - 16);
    v1[0] = 1;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        const char* text;
        int32_t borderLeft;
    };
    // Versions 0 and 3 leave the item equally unchanged, and the answer tells them apart: 0 is
    // accepted as a bare version word, 3 is refused.
    const Case cases[] = {
        {"version 2", bytesOf(source), true, "Level", 7},
        {"version 1", v1, true, "Level", 4},
        {"version 0", {0, 0, 0, 0}, true, "old", 4},
        {"version 3", {3, 0, 0, 0}, false, "old", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextPanelItem in;
        in.setText("old");
        in.setTextBorderLeft(4);
        EXPECT_EQ(readBytes(in, c.bytes), c.ok);
        EXPECT_EQ(in.getText(), c.text);
        EXPECT_EQ(in.getTextBorderLeft(), c.borderLeft);
    }

    // A box smaller than the borders draws no text.
    TextPanelItem narrow;
    narrow.setFontID(1, &fonts(), false);
    narrow.setText("W");
    // A left border of 30 leaves no room in a box 20 wide.
    narrow.setTextBorderLeft(30);
    narrow.drawText(canvas, Rect(0, 0, 20, 20), Rect(0, 0, 20, 20), nullptr, false, 0);
    EXPECT_EQ(canvas.getPixel(1, 1), kBlank);
    narrow.setTextBorderLeft(1);
    // The last argument moves the text to the right: border 1 plus 2 puts the first glyph column
    // at 3.
    narrow.drawText(canvas, Rect(0, 0, 20, 20), Rect(0, 0, 20, 20), nullptr, false, 2);
    EXPECT_EQ(canvas.getPixel(2, 1), kBlank);
    EXPECT_EQ(canvas.getPixel(3, 1), glyphColor('W'));
    narrow.deInit(&pictures(), &fonts());
}

TEST(SelectableTextPanelRecord, RoundTripTextPanelOnlyAndNewerVersions)
{
    SelectableTextPanelItem item;
    item.setText("Row");
    item.setSelectedFontID(21, nullptr, false);
    item.setDisabledFontID(22, nullptr, false);
    item.setSelectedColor(0xFF0000FF);
    item.setDrawDisabledOnTop(true);
    const std::vector<uint8_t> bytes = bytesOf(item);
    // After the text panel's part come a version, two font references, two colours and two flags.
    EXPECT_EQ(bytes.size(), bytesOf(TextPanelItem(item)).size() + 4 + 8 + 8 + 4 + 4 + 1 + 1);
    SelectableTextPanelItem in;
    ASSERT_TRUE(readBytes(in, bytes));
    EXPECT_EQ(in.getSelectedFontID(), 21u);
    EXPECT_EQ(in.getDisabledFontID(), 22u);
    EXPECT_TRUE(in.getDrawDisabledOnTop());
    EXPECT_EQ(bytesOf(in), bytes);

    Record textPanelOnly;
    // Copying into a TextPanelItem cuts off the selectable part, which leaves a record as a plain
    // text panel writes it. readTextPanelItem accepts it and leaves both extra colours at 0.
    TextPanelItem(item).write(textPanelOnly.out);
    SelectableTextPanelItem plain;
    ASSERT_TRUE(plain.readTextPanelItem(textPanelOnly.in()));
    EXPECT_EQ(plain.getSelectedColor(), 0u);
    EXPECT_EQ(plain.getDisabledColor(), 0u);
    EXPECT_EQ(plain.getText(), "Row");

    std::vector<uint8_t> newer = bytes;
    // The text panel's part comes first, so its length is the offset of the selectable part's own
    // version.
    newer[textPanelOnly.bytes.size()] = 2;
    SelectableTextPanelItem refused;
    EXPECT_FALSE(readBytes(refused, newer));
}

// Three frames stand for normal, selected and disabled, and then no colour is needed. Without a
// picture the state's colour fills the panel. With a single frame the selected item keeps frame 0,
// while the disabled one is still covered by its colour. Disabled beats selected, and a colour
// drawn on top hides the text as well.
TEST_F(Items, SelectedAndDisabledLooksByFrameCount)
{
    addFont(1, 101, 10);
    // The extra value changes the glyph colour, so a pixel of the text reveals which of the three
    // fonts drew it.
    addFont(2, 102, 10, 10, 0x55); // selected font
    addFont(3, 103, 10, 10, 0xAA); // disabled font
    addStrip(50, 40, 20, 3);
    addStrip(51, 40, 20, 1);
    constexpr uint32_t kSelected = 0xFF0000FF;
    constexpr uint32_t kDisabled = 0xFF7D7D7D;
    constexpr uint32_t kPanel = 0xFF336633;
    struct Case {
        const char* name;
        uint32_t picture; // 0: a colour panel
        bool selected, disabled, selectedOnTop;
        uint32_t background; // outside the text
        uint32_t text;       // on the text
    };
    const Case cases[] = {
        {"normal, colour panel", 0, false, false, false, kPanel, glyphColor('A')},
        {"selected, 3 frames", 50, true, false, false, frameColor(1), glyphColor('A', 0x55)},
        {"selected, no picture", 0, true, false, false, kSelected, glyphColor('A', 0x55)},
        {"selected on top, no picture", 0, true, false, true, kSelected, kSelected},
        {"disabled wins over selected", 50, true, true, false, frameColor(2), glyphColor('A', 0xAA)},
        {"selected, 1 frame: no colour", 51, true, false, false, frameColor(0), glyphColor('A', 0x55)},
        {"disabled, 1 frame: colour", 51, false, true, false, kDisabled, glyphColor('A', 0xAA)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectableTextPanelItem item;
        item.setDrawMode(c.picture ? eDrawPicture : eDrawColor);
        item.setColor(kPanel);
        item.setPictureID(c.picture);
        item.setFontID(1);
        item.setSelectedFontID(2, nullptr, false);
        item.setDisabledFontID(3, nullptr, false);
        item.setSelectedColor(kSelected);
        item.setDisabledColor(kDisabled);
        item.setDrawSelectedOnTop(c.selectedOnTop);
        item.setText("A");
        ASSERT_TRUE(item.init(&pictures(), &fonts(), false));
        canvas.clear(kBlank);
        const Rect rect(0, 0, 40, 20);
        item.draw(canvas, rect, rect, nullptr, c.selected, c.disabled);
        // The glyph is 10 by 10 and starts at the borders, so (30, 15) shows the background and
        // (2, 2) the text.
        EXPECT_EQ(canvas.getPixel(30, 15), c.background);
        EXPECT_EQ(canvas.getPixel(2, 2), c.text);
        // Drawing a state may switch frame, mode and font for a moment; these checks make sure the
        // item is back to its normal look, or the next draw would start from the wrong one.
        EXPECT_EQ(item.getPanelFrame(), 0u);
        EXPECT_EQ(item.getDrawMode(), c.picture ? eDrawPicture : eDrawColor);
        EXPECT_EQ(item.getFont(), item.getFontRef().get()); // back to the normal font
        item.deInit(&pictures(), &fonts());
    }
    // Counts are unsigned, so the sum is zero only if each use taken by an init was returned by
    // its deInit.
    EXPECT_EQ(useCount(50) + useCount(51) + fontUseCount(1) + fontUseCount(2) + fontUseCount(3), 0u);
}

}  // namespace SkinItems_test
