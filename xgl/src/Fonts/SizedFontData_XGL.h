// A TrueType face opened at one pixel size, rendering single characters
// into cached 8-bit coverage bitmaps, and the manager that shares such faces
// by a sized ID: the pixel size in bits 24-31, the "TTFd" ID in bits 0-23.
#pragma once

#include "xgl/src/Fonts/FontData_XGL.h"

#include <map>

namespace QZ::XGL::DETAIL {

// One rendered character, copied from FreeType's glyph slot.
struct CharBitmap {
    CharBitmap(int32_t advance, int32_t top, int32_t left, int32_t width, int32_t rows, int32_t pitch,
               const uint8_t* bits);

    int32_t m_iAdvance; // 26.6 fixed point
    int32_t m_iTop;     // baseline to the top row
    int32_t m_iLeft;    // pen position to the left column
    int32_t m_iWidth;
    int32_t m_iRows;
    int32_t m_iPitch;
    std::unique_ptr<uint8_t[]> m_pBits; // rows x pitch coverage bytes; null when empty
};

class SizedFontData {
public:
    SizedFontData() = default;
    SizedFontData(const SizedFontData&) = delete;
    SizedFontData& operator=(const SizedFontData&) = delete;
    // Releases the face and every cached bitmap.
    virtual ~SizedFontData();

    // Opens the font data as a Unicode face at that pixel size; null when
    // FreeType cannot (no library, bad data, no Unicode map).
    static std::unique_ptr<SizedFontData> open(const FontData& data, int32_t pixelSize);

    void init(FT_Face face, int32_t size);
    // The character's bitmap, rendered once; a character the face cannot
    // render yields the question mark's, and a failing question mark null.
    CharBitmap* getCharBitmap(uint32_t code);
    int32_t getPixelSize() const { return m_iPixelSize; }

private:
    FT_Face m_face = nullptr;
    int32_t m_iPixelSize = 0;
    std::map<uint32_t, std::unique_ptr<CharBitmap>> m_cache;
};

class SizedFontDataManager : public ResourceManagerBase<ResourceEntry<SizedFontData>> {
public:
    static uint32_t makeSizedID(int32_t pixelSize, uint32_t fontDataID)
    {
        return uint32_t(pixelSize) << 24 | (fontDataID & 0xFFFFFF);
    }

    explicit SizedFontDataManager(FontDataManager* fontDataManager)
        : m_pFontDataManager(fontDataManager)
    {
    }
    ~SizedFontDataManager() override { deInit(); }

    const char* getResourceType() const override { return "TTFs"; }
    SizedFontData* createAndInitResource(ResourceEntry<SizedFontData>& entry, uint32_t sizedID,
                                         bool flag) const override;
    // A face left without users also gives its font data back.
    bool releaseResource(uint32_t sizedID) override;

private:
    FontDataManager* m_pFontDataManager;
};

} // namespace QZ::XGL::DETAIL
