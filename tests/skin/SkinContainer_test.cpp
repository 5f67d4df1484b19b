// The built skin container: the compiler's output as the bundle holds it,
// every ID of the manifest resolving, every form opened headless without a
// missing resource, and each record type written back byte for byte.
#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Common/Region_GP.h"
#include "skin/compiler/SkinCompiler_SKIN.h"
#include "skin/compiler/SkinFormRender_SKIN.h"
#include "skin/compiler/TgaRle_SKIN.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Fonts/FontManager_XGL.h"
#include "xgl/src/Fonts/Font_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Resources/PictureManager_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"
#include "xgl/src/Resources/ResourceSource_XGL.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace SkinContainer_test {

using namespace korvane_skin;
using QZ::UIA::Picture;

namespace {

// The least a module can be: starting always succeeds and stopping does nothing. The fixture only
// needs one to exist.
struct SkinContainerModule : QZ::UIA::AppModule {
    bool init() override { return true; }
    void deInit(bool) override {}
};

// Unpacks a record type from its top byte down, so 0x46524D20 gives "FRM ". The padding spaces
// stay in the name, and lookups by name must include them.
std::string typeName(uint32_t type)
{
    return {char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
}

// The parsed source is shared by the whole suite, while the resource map is emptied and refilled
// from the container for each test, so no test sees what another one loaded.
struct BuiltSkin : ::testing::Test {
    static void SetUpTestSuite()
    {
        QZ::XGL::registerStandardControls();
        s_source = new SkinSource;
        s_source->loadFolder(KORVANE_SKIN_SOURCE_DIR);
    }
    static void TearDownTestSuite()
    {
        delete s_source;
        s_source = nullptr;
    }
    // Runs before each test. A container that fails to load is reported with its error text, but
    // the test body still runs, because a constructor cannot use the ASSERT macros.
    BuiltSkin()
    {
        QZ::GP::Region::init();
        QZ::UIA::s_theResourceMap.clear();
        EXPECT_TRUE(QZ::UIA::s_theResourceMap.addResourcesFromContainerPath(KORVANE_SKIN_CONTAINER))
            << QZ::UIA::s_theResourceMap.getLastContainerError();
        // The list of misses outlives a test, so it is emptied here to keep an earlier test's
        // misses out of this one's.
        QZ::XGL::DETAIL::clearResourceMisses();
    }
    // Undoes the constructor in reverse: the map is emptied while regions are still set up.
    ~BuiltSkin() override
    {
        QZ::UIA::s_theResourceMap.clear();
        QZ::GP::Region::deInit();
    }
    // One line per miss, and an empty string when there are none. Comparing the text with ""
    // rather than counting makes a failure print what was missing.
    static std::string missesText()
    {
        std::string text;
        for (const auto& [type, id] : QZ::XGL::DETAIL::getResourceMisses())
            text += "missing (\"" + type + "\", " + std::to_string(id) + ")\n";
        return text;
    }
    static SkinSource* s_source;
    // As a member it is built before the constructor's body fills the map and destroyed after the
    // destructor's body has emptied it.
    SkinContainerModule module;
};

SkinSource* BuiltSkin::s_source = nullptr;

} // namespace

TEST_F(BuiltSkin, IsWhatTheCompilerMakesOfTheSource)
{
    ASSERT_TRUE(s_source->check());
    SkinCompiler compiler(*s_source, "/usr/share/fonts/truetype/dejavu");
    ASSERT_TRUE(compiler.build());
    // Without this count a build that yields no records would pass, as the loop would compare
    // nothing.
    size_t count = 0;
    for (const auto& [key, bytes] : compiler.getRecords()) {
        SCOPED_TRACE(typeName(key.first) + " " + std::to_string(key.second));
        const auto* stored = QZ::UIA::s_theResourceMap.find(key.first, key.second);
        // Has to stop the test, since the next line dereferences the pointer.
        ASSERT_NE(stored, nullptr);
        EXPECT_TRUE(*stored == bytes);
        ++count;
    }
    EXPECT_GT(count, 0u);
}

TEST_F(BuiltSkin, ResolvesEveryManifestID)
{
    ASSERT_FALSE(s_source->getManifest().empty());
    for (const ManifestEntry& entry : s_source->getManifest()) {
        SCOPED_TRACE(entry.kind + " " + std::to_string(entry.id) + " (" + entry.askedBy + ")");
        // A fresh manager for each entry, so an ID must resolve from its own lists and not from
        // what an earlier entry loaded.
        QZ::XGL::ResourceManager resources;
        const uint32_t list = skinListFor(entry.id);
        // The picture list comes first, the font list second. An entry that is itself a list takes
        // its own place and the other comes from skinListFor: piclist 10000 gives init(10000,
        // skinListFor(10000)).
        ASSERT_TRUE(resources.init(entry.kind == "piclist" ? entry.id : list, entry.kind == "fontlist" ? entry.id : list));
        if (entry.kind == "form") {
            // The form lives only in this block, so it is gone before the manager it points to is
            // shut down below.
            QZ::XGL::Form form;
            form.setResourceManager(&resources);
            EXPECT_TRUE(form.create(entry.id));
        } else if (entry.kind == "picture") {
            EXPECT_NE(resources.getPictureManager()->allocResource(entry.id, true), nullptr);
        } else if (entry.kind == "font") {
            QZ::XGL::Font* font = resources.getFontManager()->allocResource(entry.id, false);
            ASSERT_NE(font, nullptr);
            EXPECT_GT(font->getCharHeight(), 0);
            // More than 20 pixels for seven letters means about three each on average, which a
            // font with empty or zero-width glyphs would not reach.
            EXPECT_GT(font->getStringWidth("Korvane", -1), 20);
        } else if (entry.kind == "ttf") {
            EXPECT_NE(resources.getFontManager()->allocFontData(entry.id), nullptr);
        } else {
            // Takes the list kinds: piclist asks the picture manager, and whatever else gets here
            // asks the font manager.
            EXPECT_GT((entry.kind == "piclist" ? resources.getPictureManager()->getEntryCount()
                                               : resources.getFontManager()->getEntryCount()),
                      0u);
        }
        resources.deInit();
        EXPECT_EQ(missesText(), "");
        // Keeps a miss from being reported again under the entries that follow.
        QZ::XGL::DETAIL::clearResourceMisses();
    }
}

// Every form the program creates is opened and drawn as its screen shows
// it; any picture, font or list the skin lacks is listed.
TEST_F(BuiltSkin, OpensEveryFormWithoutAMissingResource)
{
    for (const ManifestEntry& entry : s_source->getManifest()) {
        if (entry.kind != "form")
            continue;
        SCOPED_TRACE("form " + std::to_string(entry.id) + " (" + entry.askedBy + ")");
        Picture picture;
        ASSERT_TRUE(renderSkinForm(entry.id, picture));
        EXPECT_EQ(missesText(), "");
        QZ::XGL::DETAIL::clearResourceMisses();
    }
}

TEST_F(BuiltSkin, AMissingFormIsListed)
{
    // Shows that misses really are recorded; if they were not, the empty lists the other tests
    // expect would prove nothing.
    Picture picture;
    EXPECT_FALSE(renderSkinForm(4242, picture));
    EXPECT_EQ(missesText(), "missing (\"FRM \", 4242)\n");
}

TEST_F(BuiltSkin, AboutAndSplashFormsHoldTheControlsTheDialogsLookFor)
{
    struct Case {
        uint32_t form;
        std::vector<std::pair<uint32_t, const char*>> controls;
    };
    const Case cases[] = {
        {10000, {{4, "Label"}, {9, "Label"}, {3, "Switch"}}},
        {10001, {{2, "Label"}, {3, "Label"}, {4, "LevelMonitor"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        QZ::XGL::ResourceManager resources;
        // Both forms are opened with lists 10000, form 10001 included.
        ASSERT_TRUE(resources.init(10000, 10000));
        QZ::XGL::Form form;
        form.setResourceManager(&resources);
        ASSERT_TRUE(form.create(c.form));
        for (const auto& [id, cls] : c.controls) {
            QZ::XGL::Control* control = form.getControl(id);
            ASSERT_NE(control, nullptr) << id;
            EXPECT_EQ(control->getObjectClassID(), cls);
        }
    }
}

// Each record read by its own class and written again gives the same bytes.
TEST_F(BuiltSkin, RecordsWriteBackByteForByte)
{
    using Rewrite = std::function<bool(QZ::GP::Stream& in, QZ::GP::Stream& out)>;
    // Keyed by the four-character name typeName gives, so "PM  " needs both its spaces to be
    // found.
    const std::map<std::string, Rewrite> rewrites = {
        {"FRM ", [](QZ::GP::Stream& in, QZ::GP::Stream& out) {
             QZ::XGL::Form form;
             return form.read(in) && form.write(out);
         }},
        {"FNT ", [](QZ::GP::Stream& in, QZ::GP::Stream& out) {
             QZ::XGL::Font font;
             return font.read(in) && font.write(out);
         }},
        {"PM  ", [](QZ::GP::Stream& in, QZ::GP::Stream& out) {
             QZ::XGL::PictureManager manager;
             return manager.read(in) && manager.write(out);
         }},
        {"FM  ", [](QZ::GP::Stream& in, QZ::GP::Stream& out) {
             QZ::XGL::FontManager manager(nullptr, nullptr, nullptr);
             return manager.read(in) && manager.write(out);
         }},
        {"XTGA", [](QZ::GP::Stream& in, QZ::GP::Stream& out) {
             // The pixels are decoded and then encoded afresh by encodeTgaRle, so equal bytes mean
             // the decoded picture kept all that the encoder uses.
             Picture picture;
             if (!picture.readTGA(in, QZ::UIA::PictureProperties::eFramesStacked, false))
                 return false;
             const std::vector<uint8_t> bytes = encodeTgaRle(picture);
             return out.writeRaw(bytes.data(), bytes.size()) == bytes.size();
         }},
    };
    // The records come from a new build, not from the container; IsWhatTheCompilerMakesOfTheSource
    // ties the two together.
    SkinCompiler compiler(*s_source, "/usr/share/fonts/truetype/dejavu");
    ASSERT_TRUE(compiler.build());
    std::set<std::string> seen;
    for (const auto& [key, bytes] : compiler.getRecords()) {
        const auto rewrite = rewrites.find(typeName(key.first));
        if (rewrite == rewrites.end())
            continue; // TrueType files are stored as they are
        SCOPED_TRACE(rewrite->first + " " + std::to_string(key.second));
        // A copy, so the stream is not handed the compiler's own const bytes. Declared before the
        // stream, it also outlives it.
        std::vector<uint8_t> record = bytes;
        QZ::GP::MemoryStream in;
        in.init(QZ::GP::IStorage::eRead, record.data(), record.size());
        QZ::GP::MemoryStream out;
        out.init(QZ::GP::IStorage::eReadWrite, 0, 4096);
        ASSERT_TRUE(rewrite->second(in, out));
        // The reader must use up the whole record, so one that stops short of the end fails even
        // if its output looks right.
        EXPECT_EQ(uint64_t(in.getPos()), record.size());
        // Only the bytes up to the write position are compared, as the buffer may be larger than
        // what was written.
        EXPECT_TRUE(std::vector<uint8_t>(out.getBuffer(), out.getBuffer() + out.getPos()) == record);
        seen.insert(rewrite->first);
    }
    // Each type in the table must have turned up at least once; if the build held no fonts, four
    // types would be seen against five and the test would fail.
    EXPECT_EQ(seen.size(), rewrites.size());
}

}  // namespace SkinContainer_test
