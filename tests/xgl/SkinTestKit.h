// Skin resources for the tests of items, controls and forms that take their
// pictures and fonts from the managers: pictures drawn in code and stored
// as "XTGA" records, picture fonts of fixed 10-pixel glyphs stored as
// "FNT " records, all in the process's resource map, and a resource manager
// initialised over them.
#pragma once

#include "ControlTestKit.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "platform/resources/ResourceMapImplPosix.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Fonts/FontManager_XGL.h"
#include "xgl/src/Resources/PictureManager_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <vector>

namespace xgl_test {

// The colour of glyph `code` in test font `tint`: one solid block per
// character, so one pixel tells the character and the font drawn.
constexpr uint32_t glyphColor(uint8_t code, uint8_t tint = 0)
{
    return 0xFF000000u | uint32_t(tint) << 16 | uint32_t(code) << 8 | 0x40u;
}

struct SkinTestModule : QZ::UIA::AppModule {
    bool init() override { return true; }
    void deInit(bool) override {}
};

struct SkinResourcesFixture : FormSurface {
    SkinResourcesFixture()
    {
        QZ::UIA::s_theResourceMap.clear();
        resources.init(0, 0);
        form.setResourceManager(&resources);
    }
    ~SkinResourcesFixture() override
    {
        // The form gives its pictures back while the managers still exist.
        form.removeAllControls();
        form.deInit();
        form.setResourceManager(nullptr);
        resources.deInit();
        QZ::UIA::s_theResourceMap.clear();
    }

    void addRecord(const char* type, uint32_t id, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(QZ::UIA::s_theResourceMap.addResource(QZ::GP::ResourceMapImplPosix::typeCode(type), id,
                                                          bytes.data(), uint32_t(bytes.size())));
    }
    // A picture of `frames` stacked frames of w x h in frameColor(frame).
    void addStrip(uint32_t id, int32_t w, int32_t h, uint32_t frames)
    {
        const auto strip = makeStrip(w, h, frames);
        QZ::GP::MemoryStream stream;
        stream.init(QZ::GP::IStorage::eReadWrite, 0, 256);
        strip->writeTGA(stream, QZ::UIA::PictureProperties::eFramesStacked);
        addRecord("XTGA", id, std::vector<uint8_t>(stream.getBuffer(), stream.getBuffer() + stream.getPos()));
        QZ::XGL::DETAIL::PictureEntry* entry = nullptr;
        pictures().addResource(id, &entry);
        entry->setNumAnimations(frames);
        entry->setAlphaChannel(false);
    }
    // Font `fontID` of fixed glyphs of glyphWidth x height, each a block of
    // glyphColor(code, tint), cut from picture `pictureID` (no markers).
    void addFont(uint32_t fontID, uint32_t pictureID, int32_t height, int32_t glyphWidth = 10, uint8_t tint = 0)
    {
        Picture glyphs;
        glyphs.setSize(256 * glyphWidth, height, false);
        for (int32_t code = 0; code < 256; ++code)
            glyphs.fillArea(code * glyphWidth, 0, glyphWidth, height, glyphColor(uint8_t(code), tint));
        QZ::GP::MemoryStream tga;
        tga.init(QZ::GP::IStorage::eReadWrite, 0, 256);
        glyphs.writeTGA(tga, QZ::UIA::PictureProperties::eFramesStacked);
        addRecord("XTGA", pictureID, std::vector<uint8_t>(tga.getBuffer(), tga.getBuffer() + tga.getPos()));

        QZ::XGL::Font font;
        font.setStandardFontPictureID(pictureID);
        QZ::GP::MemoryStream record;
        record.init(QZ::GP::IStorage::eReadWrite, 0, 64);
        font.write(record);
        addRecord("FNT ", fontID, std::vector<uint8_t>(record.getBuffer(), record.getBuffer() + record.getPos()));
    }
    uint32_t useCount(uint32_t pictureID) const
    {
        const auto* entry = resources.getPictureManager()->findEntry(pictureID);
        return entry ? entry->getUseCount() : 0;
    }
    uint32_t fontUseCount(uint32_t fontID) const
    {
        const auto* entry = resources.getFontManager()->findEntry(fontID);
        return entry ? entry->getUseCount() : 0;
    }
    QZ::XGL::PictureManager& pictures() { return *resources.getPictureManager(); }
    QZ::XGL::FontManager& fonts() { return *resources.getFontManager(); }

    SkinTestModule module;
    QZ::XGL::ResourceManager resources;
};

} // namespace xgl_test
