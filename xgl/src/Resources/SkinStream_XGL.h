// A stream over an external skin file that finds its chunks by tag and ID.
// The file is a plain sequence of chunks: a 3-byte tag, a u32 length and
// that many bytes of body. "PMA" holds the picture list, "PIC" a picture
// (u32 skipped, u32 ID, TGA image), "FRM" a form (u32 skipped, u32 ID, form
// record); other tags are skipped by their length.
#pragma once

#include "gp/src/Common/Stream_GP.h"

#include <cstdint>

namespace QZ::XGL {

class SkinStream : public GP::Stream {
public:
    // Reads the storage, which stays the caller's; little-endian.
    explicit SkinStream(GP::IStorage* storage);

    // From the current position, skips chunks until one with that tag;
    // true leaves the stream at its length field.
    bool seekTo(const char* tag);
    // True leaves the stream at the picture list's data.
    bool seekToPictureManager();
    // The first "PIC" chunk with that ID; true leaves the stream at the image.
    bool seekToPicture(uint32_t id);
    // The first "FRM" chunk with that ID; true leaves the stream at the record.
    bool seekToForm(uint32_t id);

private:
    bool seekToChunkWithID(const char* tag, uint32_t id);
};

} // namespace QZ::XGL
