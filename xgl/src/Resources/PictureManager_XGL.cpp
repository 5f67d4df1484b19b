/*
 * Decodes skin pictures for the cache and holds the one skin file that all picture managers share.
 * The entry's detect flag decides whether the image's own alpha setting is adopted.
 */
#include "xgl/src/Resources/PictureManager_XGL.h"

#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileStorage_GP.h"
#include "xgl/src/Resources/SkinStream_XGL.h"

namespace QZ::XGL {

std::unique_ptr<GP::IStorage> PictureManager::s_pSkinStorage;
std::string PictureManager::s_skinFilename;

UIA::CGPicture* PictureManager::createAndInitResource(DETAIL::PictureEntry& entry, uint32_t id,
                                                      bool fromContainer) const
{
    auto picture = std::make_unique<UIA::CGPicture>();
    constexpr auto kAnyOrientation = UIA::PictureProperties::eFramesStacked;
    if (fromContainer || !s_pSkinStorage) {
        const std::unique_ptr<GP::Stream> stream = DETAIL::openResource(id, "XTGA");
        if (!stream || !picture->readTGA(*stream, kAnyOrientation, entry.getDetectAlpha()))
            return nullptr;
    } else {
        // With a skin file open, a picture that cannot be read from it gives null; the container
        // is not tried instead.
        SkinStream stream(s_pSkinStorage.get());
        stream.seekToPicture(id);
        if (!picture->readTGA(stream, kAnyOrientation, false))
            return nullptr;
    }
    // Done once per entry: later loads keep the value stored now, which setResource also gives to
    // the picture.
    if (entry.getDetectAlpha()) {
        entry.setAlphaChannel(picture->hasAlphaChannel());
        entry.setDetectAlpha(false);
    }
    return picture.release();
}

bool PictureManager::setSkinFile(const char* path)
{
    const std::string name = path ? path : "";
    // The name is kept even if opening fails, so the same path is not tried twice in a row; a new
    // path that fails drops the previous file.
    if (name != s_skinFilename) {
        s_skinFilename = name;
        auto storage = std::make_unique<GP::FileStorage>();
        if (storage->open(GP::FileName(name), GP::IStorage::eRead))
            s_pSkinStorage = std::move(storage);
        else
            s_pSkinStorage.reset();
    }
    return s_pSkinStorage != nullptr;
}

} // namespace QZ::XGL
