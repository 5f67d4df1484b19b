/*
 * Loads fonts from their records and hands each one this manager, through which TrueType fonts
 * borrow and return their font data.
 */
#include "xgl/src/Fonts/FontManager_XGL.h"

namespace QZ::XGL {

// A font data manager passed in becomes owned here and is deleted with this object, so the caller
// must not delete it.
FontManager::FontManager(PictureManager* pictureManager, DETAIL::FontDataManager* fontDataManager,
                         DETAIL::SizedFontDataManager*)
    : m_pPictureManager(pictureManager)
    , m_pFontDataManager(fontDataManager ? fontDataManager : new DETAIL::FontDataManager)
{
}

FontManager::~FontManager() { deInit(); }

bool FontManager::init(uint32_t listID)
{
    if (!ResourceManagerBase::init(listID))
        return false;
    return m_pFontDataManager->init(0);
}

void FontManager::deInit()
{
    // Fonts give their font data back as they go, so they go first.
    ResourceManagerBase::deInit();
    m_pFontDataManager->deInit();
}

Font* FontManager::createAndInitResource(DETAIL::ResourceEntry<Font>&, uint32_t id, bool) const
{
    if (!m_pPictureManager)
        return nullptr;
    const std::unique_ptr<GP::Stream> stream = DETAIL::openResource(id, "FNT ");
    if (!stream)
        return nullptr;
    auto font = std::make_unique<Font>();
    if (!font->read(*stream))
        return nullptr;
    // The font later calls the non-const allocFontData and releaseFontData through this pointer,
    // hence the cast in a const method.
    font->init(m_pPictureManager, const_cast<FontManager*>(this));
    return font.release();
}

} // namespace QZ::XGL
