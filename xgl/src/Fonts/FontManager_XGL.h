// The shared cache of fonts by resource ID ("FM  " list, "FNT " records).
// It owns the font data manager that loads the TrueType files its fonts use.
#pragma once

#include "xgl/src/Fonts/FontData_XGL.h"
#include "xgl/src/Fonts/Font_XGL.h"

namespace QZ::XGL {

namespace DETAIL {
class SizedFontDataManager;
} // namespace DETAIL

class FontManager : public DETAIL::ResourceManagerBase<DETAIL::ResourceEntry<Font>> {
public:
    // Without a font data manager the font manager makes its own; the sized
    // font data manager is not kept.
    FontManager(PictureManager* pictureManager, DETAIL::FontDataManager* fontDataManager,
                DETAIL::SizedFontDataManager* sizedFontDataManager);
    ~FontManager() override;

    const char* getResourceType() const override { return "FM  "; }
    bool init(uint32_t listID) override;
    void deInit() override;
    // The font of that "FNT " record, initialised with the picture manager;
    // null without a picture manager or a readable record.
    Font* createAndInitResource(DETAIL::ResourceEntry<Font>& entry, uint32_t id, bool flag) const override;

    DETAIL::FontData* allocFontData(uint32_t id) { return m_pFontDataManager->allocResource(id, false); }
    bool releaseFontData(uint32_t id) { return m_pFontDataManager->releaseResource(id); }
    PictureManager* getPictureManager() const { return m_pPictureManager; }
    DETAIL::FontDataManager* getFontDataManager() const { return m_pFontDataManager.get(); }

private:
    PictureManager* m_pPictureManager;
    std::unique_ptr<DETAIL::FontDataManager> m_pFontDataManager;
};

} // namespace QZ::XGL
