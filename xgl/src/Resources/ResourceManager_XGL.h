// The source of a window's skin resources: form records come from the
// current application module's resources (the resource container first).
// Pictures and fonts are served by the picture and font managers that the
// resource manager holds; a resource manager without them serves records
// only.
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
    virtual ~ResourceManager() = default;

    // The record of that type and number as a little-endian stream that the
    // caller deletes; null when the current module has none.
    virtual GP::Stream* getResource(uint32_t id, const char* type) const;

    PictureManager* getPictureManager() const { return m_pPictureManager; }
    FontManager* getFontManager() const { return m_pFontManager; }

    static const char* getFormResourceType() { return "FRM "; }
    static const char* getPictureResourceType() { return "PM  "; }
    static const char* getFontResourceType() { return "FM  "; }

protected:
    PictureManager* m_pPictureManager = nullptr;
    FontManager* m_pFontManager = nullptr;
};

} // namespace QZ::XGL
