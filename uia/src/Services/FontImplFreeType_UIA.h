// The platform's text face: DejaVu Sans Mono at 10 pixels through FreeType.
// Loading renders the glyphs of all 256 Mac Roman characters (mapped to
// Unicode) once and lets FreeType go; drawing lays each glyph's coverage
// over the surface in the text colour. A face that cannot be loaded draws
// nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QZ::UIA {

class Picture;

namespace DETAIL {

class FontImplFreeType {
public:
    static constexpr const char* kStandardPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    static constexpr int32_t kStandardPixelSize = 10;

    struct tMetrics {
        int32_t ascent = 0;  // pixels above the baseline
        int32_t descent = 0; // pixels below it
        int32_t advance = 0; // pen advance per character
    };

    // The standard face, loaded from its path on first use.
    static FontImplFreeType& getStandard();
    // Forgets the standard face; the next use loads it again.
    static void releaseStandard();
    // Where the standard face is loaded from (the Debian fonts-dejavu-core
    // file unless changed).
    static void setStandardPath(const std::string& path);

    // Loads the face at path at the pixel size; false (and nothing to draw)
    // when it cannot.
    bool load(const char* path, int32_t pixelSize);
    void unload();
    bool isLoaded() const { return m_bLoaded; }
    const tMetrics& getMetrics() const { return m_metrics; }

    // Draws Mac Roman text with the left end of its baseline at buffer
    // pixel (x, y) of the surface, cut to the surface's clip rectangle:
    // each pixel gets the colour (0x00RRGGBB) with the glyph's coverage as
    // alpha, by the pictures' colour blend.
    void draw(Picture& surface, int32_t x, int32_t y, const char* text, uint32_t rgb) const;

private:
    struct tGlyph {
        int32_t left = 0;   // from the pen position to the bitmap's left
        int32_t top = 0;    // from the baseline up to the bitmap's top row
        int32_t width = 0;
        int32_t height = 0;
        int32_t advance = 0;
        size_t offset = 0;  // of its coverage bytes in m_coverage
    };

    bool m_bLoaded = false;
    tMetrics m_metrics;
    tGlyph m_glyphs[256];
    std::vector<uint8_t> m_coverage;
};

} // namespace DETAIL
} // namespace QZ::UIA
