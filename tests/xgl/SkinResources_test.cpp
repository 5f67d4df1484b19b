// Resource managers, the picture manager, the skin stream, fonts and glyph
// sources, fed from records the tests write into the process's resource map.
#include "gp/src/Common/MemoryStream_GP.h"
#include "platform/resources/ResourceMapImplPosix.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Fonts/FontManager_XGL.h"
#include "xgl/src/Fonts/PictureFont_XGL.h"
#include "xgl/src/Fonts/SizedFontData_XGL.h"
#include "xgl/src/Fonts/TrueTypeFont_XGL.h"
#include "xgl/src/Resources/PictureManager_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"
#include "xgl/src/Resources/SkinStream_XGL.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace SkinResources_test {

using namespace QZ;
using namespace QZ::XGL;
using QZ::UIA::Picture;

namespace {

using Bytes = std::vector<uint8_t>;

// Both overrides are empty apart from reporting success, so the fixture can hold an instance as a
// plain member that needs no setup of its own.
struct SkinTestModule : UIA::AppModule {
    bool init() override { return true; }
    void deInit(bool) override {}
};

// Little-endian record builder.
struct Record {
    // Shifts the value out low byte first, so the record is the same on a host of any byte order:
    // 0x01020304 is stored as 04 03 02 01. Returning the record itself lets a whole layout be
    // written as one chain.
    Record& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Record& u8(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    Record& raw(const Bytes& b)
    {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    // Writes the characters alone, with neither a length nor the terminating zero, so "PIC" adds
    // exactly three bytes.
    Record& text(const char* s)
    {
        for (; *s; ++s)
            bytes.push_back(uint8_t(*s));
        return *this;
    }
    // The picture properties record.
    Record& props(bool alpha, uint32_t frames)
    {
        // Eight 32-bit values and the single alpha byte make 33 bytes. The byte is not padded, so
        // every field after it sits at an odd offset within the record.
        return u32(1).u8(alpha).u32(1).u32(frames).u32(0).u32(0).u32(0).u32(0).u32(0);
    }
    Bytes bytes;
};

// The write position, not the buffer's capacity, marks the end of the image, so only bytes that
// were written are returned. They are copied out because the stream dies with this function.
Bytes tgaOf(const Picture& picture)
{
    GP::MemoryStream stream;
    stream.init(GP::IStorage::eReadWrite, 0, 256);
    picture.writeTGA(stream, UIA::PictureProperties::eFramesStacked);
    return Bytes(stream.getBuffer(), stream.getBuffer() + stream.getPos());
}

// A w x h picture of one colour.
Bytes solidTGA(int w, int h, uint32_t colour)
{
    Picture picture;
    picture.setSize(w, h, false);
    picture.clear(colour);
    return tgaOf(picture);
}

Bytes dejaVuSans()
{
    // A font file that cannot be opened yields an empty vector and no error here. On a machine
    // without it, the TrueType tests fail only later, at their own checks.
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

struct SkinResources : ::testing::Test {
    // The resource map belongs to the process, not to the test, so it is emptied on both sides of
    // each test. Records left over under the same type and ID would otherwise leak from one test
    // into the next.
    SkinResources() { UIA::s_theResourceMap.clear(); }
    ~SkinResources() override
    {
        UIA::s_theResourceMap.clear();
        // The offset is static state too. A test that sets it to 1000 would otherwise shift the
        // IDs read by whichever test runs next.
        ResourceManager::setResourceImportOffset(0);
    }
    // A failed ASSERT_TRUE leaves only this helper, not the test that called it. The test is
    // marked as failed but carries on without the record.
    void add(const char* type, uint32_t id, const Bytes& bytes)
    {
        ASSERT_TRUE(UIA::s_theResourceMap.addResource(GP::ResourceMapImplPosix::typeCode(type), id, bytes.data(),
                                                      uint32_t(bytes.size())));
    }
    SkinTestModule module;
};

// A manager whose objects are ints; ID 13 cannot be made.
struct IntManager : DETAIL::ResourceManagerBase<DETAIL::ResourceEntry<int>> {
    // Cleans up while this class is still whole. Once the base destructor runs, virtual calls no
    // longer reach the overrides below.
    ~IntManager() override { deInit(); }
    const char* getResourceType() const override { return "TEST"; }
    int* createAndInitResource(DETAIL::ResourceEntry<int>&, uint32_t id, bool) const override
    {
        return id == 13 ? nullptr : new int(int(id));
    }
};

} // namespace

TEST_F(SkinResources, ListRecordsDecideWhichEntriesExist)
{
    struct Case {
        const char* name;
        Bytes list;
        bool ok;
        size_t entries;
    };
    // A list is a version, a count and then, for version 3, pairs of ID and a second value. "two
    // entries" holds IDs 4 and 9. In the failing lists with a pair, ID 4 is read before the data
    // runs out, so one entry remains although init reports false. The count 0xFFFFFFFF is not
    // taken as an empty list: reading goes on until the stream ends.
    const Case cases[] = {
        {"version 2 with trailing bytes is empty", Record().u32(2).u32(5).u32(1).bytes, true, 0},
        {"two entries", Record().u32(3).u32(2).u32(4).u32(0).u32(9).u32(0).bytes, true, 2},
        {"count above the entries", Record().u32(3).u32(3).u32(4).u32(0).bytes, false, 1},
        {"negative count stops at the end", Record().u32(3).u32(0xFFFFFFFF).u32(4).u32(0).bytes, false, 1},
        {"cut version", Bytes{3, 0}, false, 0},
    };
    uint32_t id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a record ID of its own, 101 to 105, because the map is not cleared
        // between cases.
        add("TEST", ++id, c.list);
        IntManager manager;
        EXPECT_EQ(manager.init(id), c.ok);
        EXPECT_EQ(manager.isInitialised(), c.ok);
        EXPECT_EQ(manager.getEntryCount(), c.entries);
    }
    IntManager missing;
    EXPECT_FALSE(missing.init(999));
    IntManager empty;
    // List ID 0 means "no list": init accepts it and starts with no entries, whereas addResources
    // refuses it because there is nothing to add.
    EXPECT_TRUE(empty.init(0));
    EXPECT_NE(empty.allocResource(5, false), nullptr); // made on demand
    EXPECT_FALSE(empty.addResources(0));
}

TEST_F(SkinResources, UseCountsKeepAndDeleteObjects)
{
    IntManager manager;
    ASSERT_TRUE(manager.init(0));
    // The use count for ID 7 runs 1, 2, then 1 after the first release, which returns false
    // because the object is still in use. The second release brings it to 0, returns true and
    // drops the object, but the entry stays in the manager. Releasing again at zero, or releasing
    // an ID with no entry, also returns true.
    int* first = manager.allocResource(7, false);
    EXPECT_EQ(manager.allocResource(7, false), first);
    EXPECT_FALSE(manager.releaseResource(7));
    EXPECT_EQ(manager.findEntry(7)->getResource(), first);
    EXPECT_TRUE(manager.releaseResource(7));
    EXPECT_EQ(manager.findEntry(7)->getResource(), nullptr);
    EXPECT_TRUE(manager.releaseResource(7));
    EXPECT_TRUE(manager.releaseResource(8)); // no entry

    EXPECT_EQ(manager.allocResource(13, false), nullptr);
    // A failed creation still counts as a use, so a caller that got null must release the ID just
    // like one that got an object.
    EXPECT_EQ(manager.findEntry(13)->getUseCount(), 1u);
    EXPECT_TRUE(manager.releaseResource(13));
}

TEST_F(SkinResources, ImportOffsetMovesListAndReferenceIDs)
{
    ResourceManager::setResourceImportOffset(1000);
    // The list holds IDs 7 and 0. With the offset at 1000 the first becomes 1007, while 0 stays 0
    // because it stands for "no resource". The ID passed to init is not moved: record 1 is found
    // as 1.
    add("TEST", 1, Record().u32(3).u32(2).u32(7).u32(0).u32(0).u32(0).bytes);
    IntManager manager;
    ASSERT_TRUE(manager.init(1));
    EXPECT_NE(manager.findEntry(1007), nullptr);
    EXPECT_NE(manager.findEntry(0), nullptr);

    // Two references lie back to back, each a version and an ID. Reading the first must consume
    // exactly eight bytes, or the second would start in the wrong place.
    const Bytes refs = Record().u32(1).u32(7).u32(1).u32(0).bytes;
    GP::MemoryStream stream;
    stream.init(GP::IStorage::eRead, const_cast<uint8_t*>(refs.data()), refs.size());
    DETAIL::ResourceRef<int, IntManager> a, b;
    ASSERT_TRUE(a.read(stream) && b.read(stream));
    EXPECT_EQ(a.getID(), 1007u);
    EXPECT_EQ(b.getID(), 0u);
}

TEST_F(SkinResources, ResourceManagerInitAndAddResources)
{
    // Type names are four characters long, so the two-letter ones are padded with spaces. Both
    // lists are valid but have no entries.
    add("PM  ", 1, Record().u32(3).u32(0).bytes);
    add("FM  ", 1, Record().u32(3).u32(0).bytes);
    ResourceManager rm;
    EXPECT_FALSE(rm.addResources(1, 1)); // not initialised
    ASSERT_TRUE(rm.init(1, 1));
    ASSERT_NE(rm.getPictureManager(), nullptr);
    ASSERT_NE(rm.getFontManager(), nullptr);
    // Two zero IDs leave nothing to add and give false. One real list is enough for success, as
    // the next call shows with a zero font list.
    EXPECT_FALSE(rm.addResources(0, 0));
    EXPECT_TRUE(rm.addResources(1, 0));
    EXPECT_FALSE(rm.addResources(5, 0)); // no such picture list
    rm.deInit();
    EXPECT_EQ(rm.getPictureManager(), nullptr);

    ResourceManager failing;
    // Picture list 1 exists, so only the font half fails. Both managers must then be gone, leaving
    // no half-initialised state behind.
    EXPECT_FALSE(failing.init(1, 77)); // font list missing
    EXPECT_EQ(failing.getPictureManager(), nullptr);
    EXPECT_EQ(failing.getFontManager(), nullptr);
}

TEST_F(SkinResources, PicturePropertiesComeFromTheListOrTheImage)
{
    // The alpha of 0x80 makes the image itself transparent. That separates the two sources: the
    // list says "no alpha" for picture 1, while picture 2 is not listed and takes its answer from
    // the pixels.
    const Bytes transparent = solidTGA(4, 2, 0x80102030);
    add("XTGA", 1, transparent);
    add("XTGA", 2, transparent);
    // Entry record: ID then the 33-byte properties record.
    const Bytes list = Record().u32(3).u32(1).u32(1).props(false, 2).bytes;
    EXPECT_EQ(list.size(), 8u + 4u + 33u);
    add("PM  ", 1, list);
    PictureManager pm;
    ASSERT_TRUE(pm.init(1));
    UIA::CGPicture* listed = pm.allocResource(1, false);
    UIA::CGPicture* unlisted = pm.allocResource(2, false);
    ASSERT_TRUE(listed && unlisted);
    EXPECT_FALSE(listed->hasAlphaChannel());
    // The list gives two frames for an image two rows high, so each stacked frame is 2 / 2 = 1
    // row.
    EXPECT_EQ(listed->getNumAnimations(), 2u);
    EXPECT_EQ(listed->getAnimationHeight(), 1);
    EXPECT_TRUE(unlisted->hasAlphaChannel());

    // Changing the entry reaches the picture that is already loaded: one frame now spans both
    // rows. After the release there is no picture to change, so the new count of 2 is kept in the
    // entry and takes effect at the next allocation.
    pm.findEntry(1)->setNumAnimations(1);
    EXPECT_EQ(listed->getAnimationHeight(), 2);
    pm.releaseResource(1);
    pm.findEntry(1)->setNumAnimations(2);
    EXPECT_EQ(pm.allocResource(1, false)->getAnimationHeight(), 1); // decoded anew

    EXPECT_EQ(pm.allocResource(3, false), nullptr);
    EXPECT_EQ(pm.findEntry(3)->getUseCount(), 1u);

    PictureManager cut;
    // Dropping the last four bytes cuts the properties record short, and the whole list is then
    // refused.
    add("PM  ", 2, Bytes(list.begin(), list.end() - 4));
    EXPECT_FALSE(cut.init(2));
}

TEST_F(SkinResources, SkinStreamFindsChunksByTagAndID)
{
    // A chunk is a three-letter tag, the body size and the body. The size is what lets a search
    // step over a tag it does not know, such as the five-byte "XYZ" chunk placed first. Picture
    // and form bodies begin with a zero and then their ID.
    auto chunk = [](const char* tag, const Bytes& body) { return Record().text(tag).u32(uint32_t(body.size())).raw(body).bytes; };
    Bytes file;
    for (const Bytes& c : {chunk("XYZ", Bytes(5, 0xEE)), chunk("PIC", Record().u32(0).u32(4).u32(0xAAAA).bytes),
                           chunk("PIC", Record().u32(0).u32(4).u32(0xBBBB).bytes),
                           chunk("PIC", Record().u32(0).u32(5).u32(0xCCCC).bytes),
                           chunk("FRM", Record().u32(0).u32(9).bytes)})
        file.insert(file.end(), c.begin(), c.end());
    GP::MemoryStorage storage;
    storage.init(GP::IStorage::eRead, file.data(), file.size());
    SkinStream stream(&storage);
    // A successful seek leaves the stream just behind the ID, so the next read returns the first
    // value of the picture's own data.
    ASSERT_TRUE(stream.seekToPicture(4));
    EXPECT_EQ(stream.readU32(), 0xAAAAu); // the first of two wins
    ASSERT_TRUE(stream.seekToPicture(5));
    EXPECT_EQ(stream.readU32(), 0xCCCCu);
    EXPECT_TRUE(stream.seekToForm(9));
    EXPECT_FALSE(stream.seekToForm(10));
    EXPECT_FALSE(stream.seekToPicture(6));

    // A "PIC" body shorter than its own header ends the search.
    Bytes shortChunk = Record().text("PIC").u32(2).u32(0).u32(6).bytes;
    // The bytes for ID 6 are present, but the chunk declares a body of 2 where zero and ID take 8,
    // so they must not count as a match.
    GP::MemoryStorage shortStorage;
    shortStorage.init(GP::IStorage::eRead, shortChunk.data(), shortChunk.size());
    SkinStream shortStream(&shortStorage);
    EXPECT_FALSE(shortStream.seekToPicture(6));
}

TEST_F(SkinResources, FontRecordRoundTripAndVersions)
{
    // Ten values of four bytes: version 1, mode 2 (TrueType), three references of version and ID,
    // and two colours. The cursor picture is the third reference, ID 13.
    const Bytes record = Record().u32(1).u32(2).u32(1).u32(11).u32(1).u32(12).u32(1).u32(13).u32(0xFF0000FF).u32(0xFF00FF00).bytes;
    EXPECT_EQ(record.size(), 40u);
    GP::MemoryStream in;
    in.init(GP::IStorage::eRead, const_cast<uint8_t*>(record.data()), record.size());
    Font font;
    ASSERT_TRUE(font.read(in));
    EXPECT_EQ(font.getMode(), Font::eTrueType);
    EXPECT_EQ(font.getCursorPictureID(), 13u);
    GP::MemoryStream out;
    out.init(GP::IStorage::eReadWrite, 0, 64);
    ASSERT_TRUE(font.write(out));
    EXPECT_EQ(Bytes(out.getBuffer(), out.getBuffer() + out.getPos()), record);

    Font defaults;
    EXPECT_EQ(defaults.getFontHeight(), 10);
    EXPECT_EQ(defaults.m_uTextColor, 0xFF000000u);
    EXPECT_EQ(defaults.m_uSelectionBackColor, 0xFFFFFFFFu);

    Bytes newer = record;
    // Only the low byte of the version changes, turning 1 into 2. The rest stays valid, so the
    // refusal can come from the version alone.
    newer[0] = 2;
    GP::MemoryStream newerIn;
    newerIn.init(GP::IStorage::eRead, newer.data(), newer.size());
    EXPECT_FALSE(Font().read(newerIn));
}

TEST_F(SkinResources, FontInitByMode)
{
    add("PM  ", 1, Record().u32(3).u32(0).bytes);
    PictureManager pm;
    ASSERT_TRUE(pm.init(1));
    FontManager fm(&pm, nullptr, nullptr);
    ASSERT_TRUE(fm.init(0));

    Font mode3;
    // The cast builds a mode that init does not accept. The picture manager is stored even though
    // init fails, but no glyph source is made.
    mode3.setMode(Font::eMode(3));
    EXPECT_FALSE(mode3.init(&pm, &fm));
    EXPECT_EQ(mode3.getPictureManager(), &pm);
    EXPECT_EQ(mode3.getStandardGlyphSource(), nullptr);

    Font noPicture; // mode 0, no standard picture
    // Having no glyphs is not an error: init succeeds and the font measures everything as zero.
    // The TrueType font without data below behaves the same way at init.
    EXPECT_TRUE(noPicture.init(&pm, &fm));
    EXPECT_EQ(noPicture.getStringWidth("abc", -1), 0);
    EXPECT_EQ(noPicture.getCharHeight(), 0);

    Font trueTypeNoData;
    trueTypeNoData.setMode(Font::eTrueType);
    EXPECT_TRUE(trueTypeNoData.init(&pm, &fm));

    Font cursorWithoutManager;
    cursorWithoutManager.setCursorPictureID(5);
    EXPECT_FALSE(cursorWithoutManager.init(nullptr, &fm));
}

TEST_F(SkinResources, TrueTypeFontsShareFreeTypeAndRebuildOnHeight)
{
    add("TTFd", 5, dejaVuSans());
    // The count is shared by the process, so the test compares against its starting value rather
    // than zero. Each font manager adds one and gives it back when the inner scope ends.
    const uint32_t before = DETAIL::s_uInitCount;
    PictureManager pm;
    pm.init(0);
    {
        FontManager a(&pm, nullptr, nullptr), b(&pm, nullptr, nullptr);
        EXPECT_EQ(DETAIL::s_uInitCount, before + 2);
        ASSERT_TRUE(a.init(0));
        Font font;
        font.setMode(Font::eTrueType);
        ASSERT_TRUE(font.init(&pm, &a));
        // The font is already initialised, so setting the ID has to build the glyph source at
        // once, at the default height of 10.
        font.setFontResourceID(5, 0);
        ASSERT_NE(font.getStandardGlyphSource(), nullptr);
        EXPECT_EQ(font.getCharHeight(), 10);
        EXPECT_EQ(a.getFontDataManager()->findEntry(5)->getUseCount(), 1u);
        font.setFontHeight(14);
        EXPECT_EQ(font.getCharHeight(), 14);
        EXPECT_EQ(a.getFontDataManager()->findEntry(5)->getUseCount(), 1u); // old data given back first
        font.deInit();
        EXPECT_EQ(a.getFontDataManager()->findEntry(5)->getUseCount(), 0u);
    }
    EXPECT_EQ(DETAIL::s_uInitCount, before);

    DETAIL::FontDataManager data;
    data.init(0);
    // Unlike a picture, a missing font still yields an object, one with size 0. A null check alone
    // does not tell whether the data was found.
    DETAIL::FontData* missing = data.allocResource(99, false);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->m_iSize, 0);

    DETAIL::SizedFontDataManager sized(&data);
    sized.init(0);
    // The pixel size takes the top 8 bits and the font's ID the low 24, so size 12 of font 5
    // becomes 0x0C000005. One font can thus have a separate entry for each size.
    const uint32_t sizedID = DETAIL::SizedFontDataManager::makeSizedID(12, 5);
    EXPECT_EQ(sizedID, (12u << 24) | 5u);
    DETAIL::SizedFontData* face = sized.allocResource(sizedID, false);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getPixelSize(), 12);
    // The sized face holds a use of the raw font data, which must outlive it. Releasing the face
    // at the end of the test brings this count back to 0.
    EXPECT_EQ(data.findEntry(5)->getUseCount(), 1u);
    EXPECT_NE(face->getCharBitmap('x'), nullptr);
    // Without a face every character fails: the question mark's null is kept.
    DETAIL::SizedFontData broken;
    broken.init(nullptr, 12);
    EXPECT_EQ(broken.getCharBitmap('x'), nullptr);
    EXPECT_EQ(broken.getCharBitmap('?'), nullptr);
    EXPECT_TRUE(sized.releaseResource(sizedID));
    EXPECT_EQ(data.findEntry(5)->getUseCount(), 0u);
}

TEST(GlyphSources, TextBytesToCodes)
{
    struct Fixed : DETAIL::BasicFont {
        void drawChar(uint16_t, Picture&, int, int, uint32_t) override {}
    } font;
    struct Case {
        uint8_t byte;
        bool dontTranslate;
        uint16_t code;
    };
    // With translation on, bytes from 0x80 up are mapped, and those without a counterpart become
    // '?', as 0xAD and 0xB0 do. With translation off, 0x80 still becomes 0x20AC, but 0x81 passes
    // through unchanged.
    const Case cases[] = {
        {0x41, false, 0x41},   {0x80, false, 0xC4}, {0xAD, false, '?'},  {0xA2, false, 0xA2},
        {0xA3, false, 0xA3},   {0xA9, false, 0xA9}, {0xB1, false, 0xB1}, {0xB5, false, 0xB5},
        {0xB0, false, '?'},    {0xD0, false, 0x2013}, {0x80, true, 0x20AC}, {0x81, true, 0x81},
    };
    for (const Case& c : cases) {
        font.setDontTranslate(c.dontTranslate);
        EXPECT_EQ(font.toUnicode(c.byte), c.code) << std::hex << int(c.byte);
    }
}

namespace {
// A font picture: a marker row of `markers` non-zero pixels spread over
// `width`, then `height` - 1 rows of glyph colour.
void makeFontPicture(Picture& picture, int width, int height, int markers)
{
    picture.setSize(width, height, false);
    picture.clear(0xFF00FF00);
    for (int x = 0; x < width; ++x)
        picture.getData()[x] = 0;
    // With no markers the body never runs, so the division by `markers` cannot be by zero. For 768
    // pixels and 255 markers the step is 3.
    for (int k = 0; k < markers; ++k)
        picture.getData()[k * (width / markers)] = 0xFFFFFFFF;
}
} // namespace

TEST(GlyphSources, PictureFontLayouts)
{
    struct Case {
        int width, height, markers;
        bool fixed;
        int charHeight, charWidth;
    };
    // Only exactly 256 markers make a proportional font, whose marker row is then taken off the
    // height: 9 becomes 8. With 255 or 257 every row belongs to the glyphs. The fixed width is the
    // picture width divided by 256 and rounded down, so 771 gives 3, and 200 gives 0.
    const Case cases[] = {
        {256 * 3, 9, 256, false, 8, 3}, {256 * 3, 9, 255, true, 9, 3}, {257 * 3, 9, 257, true, 9, 3},
        {2560, 12, 0, true, 12, 10},    {200, 5, 0, true, 5, 0},
    };
    for (const Case& c : cases) {
        Picture picture;
        makeFontPicture(picture, c.width, c.height, c.markers);
        DETAIL::PictureFont font;
        ASSERT_TRUE(font.create(picture));
        EXPECT_EQ(font.isFixedWidth(), c.fixed) << c.markers;
        EXPECT_EQ(font.getCharHeight(), c.charHeight) << c.markers;
        EXPECT_EQ(font.getFixedCharWidth(), c.charWidth) << c.markers;
        EXPECT_EQ(picture.getNumAnimations(), 0u) << "a shared picture keeps its own frames";
    }
}

TEST(GlyphSources, FixedWidthPictureFontCopiesTheGlyphCellAndLeavesThePictureAlone)
{
    Picture glyphs;
    glyphs.setSize(256 * 2, 3, false);
    // Each cell stores its own character code in the low byte of its pixels, so a copied pixel
    // shows which cell it came from.
    for (int k = 0; k < 256; ++k)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x)
                glyphs.getData()[y * glyphs.getWidth() + 2 * k + x] = 0xFF000000u | uint32_t(k);
    glyphs.getData()[0] = 0; // no marker row: 256 cells of equal width
    DETAIL::PictureFont font;
    ASSERT_TRUE(font.create(glyphs));
    Picture target;
    target.setSize(4, 3, false);
    target.clear(0);
    // The two-by-three cell lands on columns 1 and 2 of the four-wide target. Index 2 * 4 + 2 is
    // its bottom right pixel, and index 0 lies just left of it and must stay untouched.
    font.drawChar('A', target, 1, 0, 0);
    EXPECT_EQ(target.getData()[1], 0xFF000000u | 'A');
    EXPECT_EQ(target.getData()[2 * 4 + 2], 0xFF000000u | 'A');
    EXPECT_EQ(target.getData()[0], 0u);
    EXPECT_EQ(glyphs.getNumAnimations(), 0u);
}

TEST(GlyphSources, CharPosOnTenPixelGlyphs)
{
    Picture picture;
    makeFontPicture(picture, 2560, 10, 0);
    DETAIL::PictureFont font;
    font.create(picture);
    struct Case {
        int x;
        bool containing;
        int pos;
    };
    // Without `containing` the result is the nearest gap between characters, with an exact half
    // going left: 5 gives 0 and 6 gives 1. With it, the result is the character under x, so 9
    // gives 0 and 10 gives 1. Past the text, both stop at its length, 3.
    const Case cases[] = {{0, false, 0}, {4, false, 0}, {5, false, 0}, {6, false, 1},  {35, false, 3},
                          {4, true, 0},  {9, true, 0},  {10, true, 1}, {29, true, 2}, {100, true, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(font.getCharPos("abc", c.x, c.containing), c.pos) << c.x << c.containing;
    // Each line is 20 wide and the result is 20, so the widths of separate lines are not added up.
    EXPECT_EQ(font.getStringWidth("ab\ncd", -1), 20);
}

TEST_F(SkinResources, TrueTypeDrawsOpaqueColourAndCountsTrailingSpace)
{
    add("TTFd", 5, dejaVuSans());
    DETAIL::FontDataManager data;
    data.init(0);
    DETAIL::TrueTypeFont font;
    // Height 0 is refused, yet the allocation in the argument has already taken a use of the data.
    ASSERT_FALSE(font.create(data.allocResource(5, false), 0));
    ASSERT_TRUE(font.create(data.allocResource(5, false), 10));
    // A space leaves no pixels, so the width has to come from how far the characters advance, not
    // from what is drawn.
    EXPECT_GT(font.getStringWidth("ab ", -1), font.getStringWidth("ab", -1));
    EXPECT_LT(font.getStringWidth("i", -1), font.getStringWidth("W", -1));
    EXPECT_EQ(font.getCharPos("abc", 0, false), 0);
    EXPECT_EQ(font.getCharPos("abc", 1000, false), 3);

    DETAIL::TrueTypeFont large;
    ASSERT_TRUE(large.create(data.allocResource(5, false), 30));
    Picture picture;
    picture.setSize(60, 40, false);
    picture.clear(0xFFFFFFFF);
    // The colour is passed with an alpha of 0, but the pixels must come out as opaque red. Glyph
    // edges may be blended with the white background, so the search below asks for just one fully
    // covered pixel.
    large.draw(picture, 2, 2, 50, 30, 0x00FF0000, "H");
    bool red = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            red = red || picture.getPixel(x, y) == 0xFFFF0000;
    EXPECT_TRUE(red);
    // Nothing above the box.
    for (int x = 0; x < 60; ++x)
        EXPECT_EQ(picture.getPixel(x, 0), 0xFFFFFFFFu);
    // Balances the three allocations in this test, including the one made for the refused height.
    for (int i = 0; i < 3; ++i)
        data.releaseResource(5);
}

}  // namespace SkinResources_test
