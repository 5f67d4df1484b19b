/*
 * Opens an in-memory TrueType face at one pixel size and renders characters into cached coverage
 * bitmaps on demand. The manager splits a sized ID, takes the font data from the font data manager
 * and hands out the opened face. FreeType reads from that data for as long as the face is open, so
 * an opened face keeps one use of it until the face has no users left.
 */
#include "xgl/src/Fonts/SizedFontData_XGL.h"

#include <cstring>

namespace QZ::XGL::DETAIL {

namespace {
constexpr uint32_t kQuestionMark = 0x3F;
constexpr uint32_t kFontDataIDMask = 0xFFFFFF;
} // namespace

CharBitmap::CharBitmap(int32_t advance, int32_t top, int32_t left, int32_t width, int32_t rows, int32_t pitch,
                       const uint8_t* bits)
    : m_iAdvance(advance)
    , m_iTop(top)
    , m_iLeft(left)
    , m_iWidth(width)
    , m_iRows(rows)
    , m_iPitch(pitch)
{
    // Sized by pitch rather than width, so row padding is kept: 12 rows at pitch 8 take 96 bytes.
    // A zero or negative pitch leaves the bits null.
    const size_t size = size_t(rows) * size_t(pitch > 0 ? pitch : 0);
    if (size != 0 && bits) {
        m_pBits = std::make_unique<uint8_t[]>(size);
        std::memcpy(m_pBits.get(), bits, size);
    }
}

SizedFontData::~SizedFontData()
{
    m_cache.clear();
    if (m_face)
        FT_Done_Face(m_face);
}

std::unique_ptr<SizedFontData> SizedFontData::open(const FontData& data, int32_t pixelSize)
{
    if (!s_FTLibrary || !data.m_pBytes || pixelSize <= 0)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(s_FTLibrary, data.m_pBytes.get(), data.m_iSize, 0, &face) != 0)
        return nullptr;
    // From here on the face exists, so a failure has to close it. The height of 0 makes FreeType
    // use the width for both.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 || FT_Set_Pixel_Sizes(face, FT_UInt(pixelSize), 0) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    auto sized = std::make_unique<SizedFontData>();
    sized->init(face, pixelSize);
    return sized;
}

void SizedFontData::init(FT_Face face, int32_t size)
{
    m_face = face;
    m_iPixelSize = size;
}

CharBitmap* SizedFontData::getCharBitmap(uint32_t code)
{
    const auto cached = m_cache.find(code);
    if (cached != m_cache.end())
        return cached->second.get();
    if (!m_face || FT_Load_Char(m_face, code, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) {
        // The fallback goes one level deep at most: a failing question mark is stored as null and
        // not tried again.
        if (code != kQuestionMark)
            return getCharBitmap(kQuestionMark);
        m_cache.emplace(code, nullptr);
        return nullptr;
    }
    // The slot belongs to the face and the next load overwrites it, hence the copy.
    const FT_GlyphSlot slot = m_face->glyph;
    auto bitmap = std::make_unique<CharBitmap>(int32_t(slot->advance.x), slot->bitmap_top, slot->bitmap_left,
                                               int32_t(slot->bitmap.width), int32_t(slot->bitmap.rows),
                                               slot->bitmap.pitch, slot->bitmap.buffer);
    return m_cache.emplace(code, std::move(bitmap)).first->second.get();
}

SizedFontData* SizedFontDataManager::createAndInitResource(ResourceEntry<SizedFontData>&, uint32_t sizedID,
                                                           bool) const
{
    const uint32_t dataID = sizedID & kFontDataIDMask;
    FontData* data = m_pFontDataManager->allocResource(dataID, false);
    // Sized ID 0x10000005 opens data ID 5 at 16 pixels.
    std::unique_ptr<SizedFontData> sized = data ? SizedFontData::open(*data, int32_t(sizedID >> 24)) : nullptr;
    // A failed open gives the font data back at once, so an entry without a face holds no use of
    // it.
    if (!sized)
        m_pFontDataManager->releaseResource(dataID);
    return sized.release();
}

bool SizedFontDataManager::releaseResource(uint32_t sizedID)
{
    ResourceEntry<SizedFontData>* entry = findEntry(sizedID);
    if (!entry)
        return true;
    // Read before the base call, which may drop the entry.
    const bool hadFace = entry->getResource() != nullptr;
    const bool unused = ResourceManagerBase::releaseResource(sizedID);
    if (unused && hadFace)
        m_pFontDataManager->releaseResource(sizedID & kFontDataIDMask);
    return unused;
}

} // namespace QZ::XGL::DETAIL
