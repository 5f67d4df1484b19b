/*
 * Loads whole font files into memory and keeps one FreeType library alive for as long as any
 * manager holds it. The shared count and handle are plain globals without locking, so managers
 * must be created and destroyed one at a time.
 */
#include "xgl/src/Fonts/FontData_XGL.h"

#include "gp/src/Common/IStorage_GP.h"

namespace QZ::XGL::DETAIL {

FT_Library s_FTLibrary = nullptr;
uint32_t s_uInitCount = 0;

FontDataManager::FontDataManager()
{
    // A failed start leaves the count at 0, so the next manager tries again, and this one will not
    // decrement it.
    if (s_uInitCount == 0 && FT_Init_FreeType(&s_FTLibrary) != 0)
        return;
    ++s_uInitCount;
    m_bHoldsLibrary = true;
}

FontDataManager::~FontDataManager()
{
    // Cached fonts are dropped before the library can go.
    deInit();
    if (m_bHoldsLibrary && --s_uInitCount == 0) {
        FT_Done_FreeType(s_FTLibrary);
        s_FTLibrary = nullptr;
    }
}

FontData* FontDataManager::createAndInitResource(ResourceEntry<FontData>&, uint32_t id, bool) const
{
    auto data = std::make_unique<FontData>();
    const std::unique_ptr<GP::Stream> stream = openResource(id, "TTFd");
    if (!stream)
        return data.release();
    GP::IStorage* storage = stream->getStorage();
    const int64_t size = storage->seek(0, GP::IStorage::eFromEnd);
    // Measuring left the position at the end, so it must be rewound before reading.
    storage->seek(0, GP::IStorage::eFromBegin);
    // A TrueType file never comes near 2 GB; the size field is 32-bit.
    if (size <= 0 || size > INT32_MAX)
        return size == 0 ? data.release() : nullptr;
    data->m_pBytes = std::make_unique<uint8_t[]>(size_t(size));
    if (stream->readRaw(data->m_pBytes.get(), uint64_t(size)) != uint64_t(size))
        return nullptr;
    // The size is set only after a complete read.
    data->m_iSize = int32_t(size);
    return data.release();
}

} // namespace QZ::XGL::DETAIL
