// The source of a window's skin resources: form records come from the
// current application module's resources (the resource container first);
// pictures and fonts from the picture and font managers that init makes
// from their "PM  " and "FM  " lists. Forms, controls and items hold the
// resource manager and reach the two managers through it.
#pragma once

#include <cstdint>

namespace QZ::GP {
class Stream;
} // namespace QZ::GP

namespace QZ::XGL {

class PictureManager;
class FontManager;

class ResourceManager {
public:
    ResourceManager() = default;
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;
    // Gives back whatever is still initialised.
    virtual ~ResourceManager();

    // The record of that type and number as a little-endian stream that the
    // caller deletes; null when the current module has none.
    virtual GP::Stream* getResource(uint32_t id, const char* type) const;
    // Makes the picture manager from its list, then the font manager from
    // its list (ID 0: an empty list); on a failure neither is kept.
    virtual bool init(uint32_t pictureListID, uint32_t fontListID);
    // Reads one more list into each manager whose list ID is not 0; false
    // when not initialised, when both IDs are 0 or when a list failed.
    virtual bool addResources(uint32_t pictureListID, uint32_t fontListID);
    // The font manager goes first, then the picture manager.
    virtual void deInit();
    virtual PictureManager* createPictureManager();
    virtual FontManager* createFontManager(PictureManager* pictureManager);

    bool isInitialised() const { return m_bInitialised; }
    PictureManager* getPictureManager() const { return m_pPictureManager; }
    FontManager* getFontManager() const { return m_pFontManager; }

    static const char* getFormResourceType() { return "FRM "; }
    static const char* getPictureResourceType() { return "PM  "; }
    static const char* getFontResourceType() { return "FM  "; }
    // Numbers a second set of resources apart: the offset is added to every
    // non-zero ID read from a list or a reference record.
    static void setResourceImportOffset(uint32_t offset);

protected:
    PictureManager* m_pPictureManager = nullptr;
    FontManager* m_pFontManager = nullptr;

private:
    void releaseManagers();

    bool m_bInitialised = false;
};

} // namespace QZ::XGL
