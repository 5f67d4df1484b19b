// TrueType font files as they travel in the resource container ("TTFd"):
// a font data manager reads one into memory on first use and shares it by
// use count. Every font data manager also holds the process's FreeType
// library, which the TrueType glyph sources and sized faces draw with.
#pragma once

#include "xgl/src/Resources/ResourceManagerBase_XGL.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>

namespace QZ::XGL::DETAIL {

// A whole font file in memory; empty when its resource is missing.
struct FontData {
    int32_t m_iSize = 0;
    std::unique_ptr<uint8_t[]> m_pBytes;
};

extern FT_Library s_FTLibrary;
// How many font data managers hold the library.
extern uint32_t s_uInitCount;

class FontDataManager : public ResourceManagerBase<ResourceEntry<FontData>> {
public:
    // Joins the FreeType library (initialising it for the first manager).
    FontDataManager();
    // Leaves it; the last manager that holds it releases it.
    ~FontDataManager() override;

    const char* getResourceType() const override { return "TTFd"; }
    // The font file of that ID; empty data when there is no such resource,
    // null when it cannot be read whole.
    FontData* createAndInitResource(ResourceEntry<FontData>& entry, uint32_t id, bool flag) const override;

private:
    bool m_bHoldsLibrary = false;
};

} // namespace QZ::XGL::DETAIL
