/*
 * Makes and releases the picture manager and the font manager as a pair. The initialised flag is
 * set only once both have read their lists, and addResources and deInit do nothing without it.
 * Record lookups go straight to openResource, so getResource does not depend on init.
 */
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include "gp/src/Common/Stream_GP.h"
#include "xgl/src/Fonts/FontManager_XGL.h"
#include "xgl/src/Resources/PictureManager_XGL.h"
#include "xgl/src/Resources/ResourceRef_XGL.h"
#include "xgl/src/Resources/ResourceSource_XGL.h"

namespace QZ::XGL {

ResourceManager::~ResourceManager() { releaseManagers(); }

GP::Stream* ResourceManager::getResource(uint32_t id, const char* type) const
{
    return DETAIL::openResource(id, type).release();
}

bool ResourceManager::init(uint32_t pictureListID, uint32_t fontListID)
{
    if (m_bInitialised)
        return true;
    m_pPictureManager = createPictureManager();
    if (m_pPictureManager->init(pictureListID)) {
        m_pFontManager = createFontManager(m_pPictureManager);
        m_bInitialised = m_pFontManager->init(fontListID);
    }
    // A failed list can leave one or both managers made; releasing them restores the empty state,
    // so init can be tried again.
    if (!m_bInitialised)
        releaseManagers();
    return m_bInitialised;
}

bool ResourceManager::addResources(uint32_t pictureListID, uint32_t fontListID)
{
    if (!m_bInitialised || (pictureListID == 0 && fontListID == 0))
        return false;
    bool ok = true;
    if (pictureListID != 0)
        ok = m_pPictureManager->addResources(pictureListID) && ok;
    // The call stands left of the && so that the font list is still read after the picture list
    // failed.
    if (fontListID != 0)
        ok = m_pFontManager->addResources(fontListID) && ok;
    return ok;
}

void ResourceManager::deInit()
{
    if (m_bInitialised)
        releaseManagers();
}

void ResourceManager::releaseManagers()
{
    // The font manager was constructed with the picture manager's pointer, so it goes while that
    // one still exists.
    if (m_pFontManager)
        m_pFontManager->deInit();
    delete m_pFontManager;
    m_pFontManager = nullptr;
    if (m_pPictureManager)
        m_pPictureManager->deInit();
    delete m_pPictureManager;
    m_pPictureManager = nullptr;
    m_bInitialised = false;
}

PictureManager* ResourceManager::createPictureManager() { return new PictureManager; }

FontManager* ResourceManager::createFontManager(PictureManager* pictureManager)
{
    return new FontManager(pictureManager, nullptr, nullptr);
}

void ResourceManager::setResourceImportOffset(uint32_t offset)
{
    // Lists and references keep separate offsets that must agree: with 1000, a reference record's
    // 5 becomes 1005.
    DETAIL::ResourceManagerStatic::setResourceImportOffset(offset);
    DETAIL::ResourceRefBase::setResourceImportOffset(offset);
}

} // namespace QZ::XGL
