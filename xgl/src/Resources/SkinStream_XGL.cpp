#include "xgl/src/Resources/SkinStream_XGL.h"

#include <cstring>

namespace QZ::XGL {

namespace {
constexpr uint64_t kSkinTagSize = 3;
// The skipped word and the ID at the start of a "PIC" or "FRM" body.
constexpr uint32_t kChunkIDHeaderSize = 8;
} // namespace

SkinStream::SkinStream(GP::IStorage* storage)
    : GP::Stream(storage)
{
    setByteOrder(GP::Endian::eLittleEndian);
}

bool SkinStream::seekTo(const char* tag)
{
    for (;;) {
        char found[kSkinTagSize] = {};
        readRaw(found, kSkinTagSize);
        if (!isOk())
            return false;
        if (std::memcmp(found, tag, kSkinTagSize) == 0)
            return true;
        const uint32_t length = readU32();
        if (!isOk())
            return false;
        getStorage()->seek(int64_t(length), GP::IStorage::eFromCurrent);
    }
}

bool SkinStream::seekToPictureManager()
{
    if (!getStorage())
        return false;
    getStorage()->seek(0, GP::IStorage::eFromBegin);
    if (!seekTo("PMA"))
        return false;
    readU32(); // length
    readU32(); // skipped word
    return isOk();
}

bool SkinStream::seekToPicture(uint32_t id) { return seekToChunkWithID("PIC", id); }

bool SkinStream::seekToForm(uint32_t id) { return seekToChunkWithID("FRM", id); }

bool SkinStream::seekToChunkWithID(const char* tag, uint32_t id)
{
    if (!getStorage())
        return false;
    getStorage()->seek(0, GP::IStorage::eFromBegin);
    while (seekTo(tag)) {
        const uint32_t length = readU32();
        readU32(); // skipped word
        const uint32_t found = readU32();
        // A body too short for its own header is damage: the search ends.
        if (!isOk() || length < kChunkIDHeaderSize)
            return false;
        if (found == id)
            return true;
        getStorage()->seek(int64_t(length - kChunkIDHeaderSize), GP::IStorage::eFromCurrent);
    }
    return false;
}

} // namespace QZ::XGL
