// Picture files: TGA (read and write), BMP (read) and the picture in a
// tagged chunk stream. Every reader checks the whole header first and
// decodes into a new buffer, so a refused or cut-off file leaves the
// picture as it was.
#include "uia/src/Services/Picture_UIA.h"

#include "gp/src/Common/Endian_GP.h"
#include "gp/src/Common/Stream_GP.h"
#include "gp/src/Common/TaggedReadStream_GP.h"
#include "gp/src/Common/TaggedWriteStream_GP.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace QZ::UIA {

namespace {

// TGA header values.
constexpr uint8_t kTgaTrueColour = 2;
constexpr uint8_t kTgaRunLengthTrueColour = 10;
constexpr uint8_t kTgaTopDownRows = 0x20;
constexpr int64_t kTgaHeaderBytes = 18;
constexpr int32_t kTgaMaxSide = 0xFFFF;

// BMP header values.
constexpr uint8_t kBmpSignature1 = 0x42; // 'B'
constexpr uint8_t kBmpSignature2 = 0x4D; // 'M'
constexpr uint32_t kBmpInfoHeaderBytes = 40;
constexpr uint32_t kBmpHeadersBytes = 14 + kBmpInfoHeaderBytes;

// Chunk tags of a picture in a tagged stream.
constexpr uint32_t kTagPicture = 0x02D23A70;
constexpr uint32_t kTagPictureSize = 0x03A23A70;
constexpr uint32_t kTagPictureProperties = 0x03A30A70;
constexpr uint32_t kTagPicturePixels = 0x03923A70;
// Largest block a tagged chunk transfer moves at once.
constexpr int64_t kTaggedPixelBlock = int64_t(1) << 28;

bool fileStreamOk(GP::Stream& stream)
{
    return stream.getStorage() && stream.getStorage()->isOk();
}

bool filePictureSizeAcceptable(int64_t width, int64_t height)
{
    return width >= 0 && height >= 0 && width * height * 4 <= Picture::kMaxFilePixelBytes;
}

// A cleared buffer of count pixels (at least 4, as an empty picture has);
// null when memory is short.
std::unique_ptr<uint32_t[]> newFilePixels(int64_t count)
{
    return std::unique_ptr<uint32_t[]>(new (std::nothrow) uint32_t[size_t(std::max<int64_t>(count, 4))]());
}

bool readFileBytes(GP::Stream& stream, void* to, int64_t count)
{
    return count == 0 || (stream.readRaw(to, uint64_t(count)) == uint64_t(count) && fileStreamOk(stream));
}

bool skipFileBytes(GP::Stream& stream, int64_t count)
{
    uint8_t scratch[256];
    for (; count > 0; count -= int64_t(sizeof scratch)) {
        if (!readFileBytes(stream, scratch, std::min<int64_t>(count, sizeof scratch)))
            return false;
    }
    return true;
}

// Words read raw are in the stream's byte order.
void orderFileWords(GP::Stream& stream, uint32_t* words, int64_t count)
{
    if (stream.getByteOrder() == GP::Endian::eLittleEndian)
        return;
    for (int64_t i = 0; i < count; ++i)
        words[i] = GP::Endian::swap32(words[i]);
}

// Three bytes blue, green, red per pixel, made opaque. out may lie over the
// bytes as long as it does not start after them.
void expandFile24(const uint8_t* bytes, uint32_t* out, int64_t count)
{
    for (int64_t i = 0; i < count; ++i, bytes += 3) {
        const uint32_t pixel = 0xFF000000u | uint32_t(bytes[2]) << 16 | uint32_t(bytes[1]) << 8 | bytes[0];
        std::memcpy(out + i, &pixel, 4);
    }
}

// Run-length packets of 32-bit pixels: a header byte h, then either one
// pixel standing for (h & 0x7F) + 1 pixels (bit 7 set) or h + 1 literal
// pixels. A packet running past the last pixel is cut there.
bool readTgaRunLength32(GP::Stream& stream, uint32_t* out, int64_t count)
{
    for (int64_t done = 0; done < count;) {
        const uint8_t head = stream.readU8();
        if (!fileStreamOk(stream))
            return false;
        const int64_t n = std::min<int64_t>((head & 0x7F) + 1, count - done);
        if (head & 0x80) {
            uint32_t pixel = 0;
            if (!readFileBytes(stream, &pixel, 4))
                return false;
            std::fill_n(out + done, n, pixel);
        } else if (!readFileBytes(stream, out + done, n * 4)) {
            return false;
        }
        done += n;
    }
    return true;
}

// 5-5-5 values in the stream's byte order; 0 is transparent black. The
// values are read into the upper half of the buffer and expanded from the
// front, each pixel written only over values already taken.
bool readTga16(GP::Stream& stream, uint32_t* out, int64_t count, bool& sawTransparent)
{
    auto* bytes = reinterpret_cast<uint8_t*>(out) + count * 2;
    if (!readFileBytes(stream, bytes, count * 2))
        return false;
    const bool swap = stream.getByteOrder() != GP::Endian::eLittleEndian;
    for (int64_t i = 0; i < count; ++i) {
        uint16_t v;
        std::memcpy(&v, bytes + i * 2, 2);
        if (swap)
            v = GP::Endian::swap16(v);
        uint32_t pixel = 0;
        if (v == 0)
            sawTransparent = true;
        else
            pixel = 0xFF000000u | uint32_t((v >> 10) & 0x1F) << 19 | uint32_t((v >> 5) & 0x1F) << 11
                  | uint32_t(v & 0x1F) << 3;
        std::memcpy(out + i, &pixel, 4);
    }
    return true;
}

template <class T>
void writeTaggedValue(GP::TaggedWriteStream& stream, T value)
{
    stream.write(&value, int32_t(sizeof value));
}

template <class T>
T readTaggedValue(GP::TaggedReadStream& stream)
{
    T value{};
    stream.read(&value, int32_t(sizeof value));
    return value;
}

// A bool byte; above 1 the stream is marked failed (the value still counts).
bool readTaggedFlag(GP::TaggedReadStream& stream)
{
    const auto byte = readTaggedValue<uint8_t>(stream);
    if (byte > 1)
        stream.setStreamError(true);
    return byte != 0;
}

} // namespace

bool Picture::readTGA(GP::Stream& stream, eOrientation /*orientation*/, bool detectAlpha)
{
    const uint8_t idLength = stream.readU8();
    const uint8_t colourMapType = stream.readU8();
    const uint8_t imageType = stream.readU8();
    stream.readU16(); // first colour map entry
    const uint16_t colourMapLength = stream.readU16();
    const uint8_t colourMapEntryBits = stream.readU8();
    stream.readU16(); // x origin
    stream.readU16(); // y origin
    const uint16_t width = stream.readU16();
    const uint16_t height = stream.readU16();
    const uint8_t depth = stream.readU8();
    const uint8_t descriptor = stream.readU8();
    if (!fileStreamOk(stream) || (imageType != kTgaTrueColour && imageType != kTgaRunLengthTrueColour))
        return false;
    if (depth != 16 && depth != 24 && depth != 32)
        return false;
    if (imageType == kTgaRunLengthTrueColour && depth != 32)
        return false;
    if (!filePictureSizeAcceptable(width, height) || !skipFileBytes(stream, idLength))
        return false;
    if (colourMapType != 0 && !skipFileBytes(stream, int64_t(colourMapLength) * ((colourMapEntryBits + 7) / 8)))
        return false;

    const int64_t count = int64_t(width) * height;
    std::unique_ptr<uint32_t[]> pixels = newFilePixels(count);
    if (!pixels)
        return false;
    bool transparent = false;
    if (depth == 32) {
        const bool read = imageType == kTgaTrueColour ? readFileBytes(stream, pixels.get(), count * 4)
                                                      : readTgaRunLength32(stream, pixels.get(), count);
        if (!read)
            return false;
        orderFileWords(stream, pixels.get(), count);
        transparent = std::any_of(pixels.get(), pixels.get() + count, [](uint32_t p) { return (p >> 24) < 255; });
    } else if (depth == 24) {
        // Read into the upper three quarters and expand from the front.
        auto* bytes = reinterpret_cast<uint8_t*>(pixels.get()) + count;
        if (!readFileBytes(stream, bytes, count * 3))
            return false;
        expandFile24(bytes, pixels.get(), count);
    } else if (!readTga16(stream, pixels.get(), count, transparent)) {
        return false;
    }

    adoptPixels(std::move(pixels), width, height);
    if (!(descriptor & kTgaTopDownRows))
        flipVertical();
    if (detectAlpha)
        setAlphaChannel(transparent);
    return true;
}

int64_t Picture::writeTGA(GP::Stream& stream, eOrientation /*orientation*/) const
{
    if (m_iWidth > kTgaMaxSide || m_iHeight > kTgaMaxSide || (!m_pData && m_iWidth > 0 && m_iHeight > 0)
        || !stream.getStorage())
        return 0;
    stream.writeU8(0); // no image ID
    stream.writeU8(0); // no colour map
    stream.writeU8(kTgaTrueColour);
    stream.writeU16(0);
    stream.writeU16(0);
    stream.writeU8(0);
    stream.writeU16(0); // origin
    stream.writeU16(0);
    stream.writeU16(uint16_t(m_iWidth));
    stream.writeU16(uint16_t(m_iHeight));
    stream.writeU8(32);
    stream.writeU8(0); // rows bottom to top
    for (int32_t row = m_iHeight - 1; row >= 0; --row)
        stream.writeRaw(m_pData + int64_t(row) * m_iWidth, uint64_t(m_iWidth) * 4);
    if (!fileStreamOk(stream))
        return 0;
    return int64_t(m_iWidth) * m_iHeight * 4 + kTgaHeaderBytes;
}

bool Picture::readBMP(GP::Stream& stream, eOrientation /*orientation*/)
{
    GP::IStorage* storage = stream.getStorage();
    if (!storage)
        return false;
    const int64_t start = storage->getPos();
    const uint8_t signature1 = stream.readU8();
    const uint8_t signature2 = stream.readU8();
    if (!fileStreamOk(stream) || signature1 != kBmpSignature1 || signature2 != kBmpSignature2)
        return false;
    stream.readU32(); // file size
    stream.readU16(); // reserved
    stream.readU16();
    const uint32_t dataOffset = stream.readU32();
    const uint32_t headerSize = stream.readU32();
    const int32_t width = stream.readS32();
    const int32_t height = stream.readS32();
    stream.readU16(); // planes
    const uint16_t bits = stream.readU16();
    const uint32_t compression = stream.readU32();
    for (int i = 0; i < 5; ++i)
        stream.readU32(); // image size, resolution, colours used and important
    if (!fileStreamOk(stream) || headerSize != kBmpInfoHeaderBytes || (bits != 24 && bits != 32) || compression != 0)
        return false;
    if (width < 0 || height == INT32_MIN || dataOffset < kBmpHeadersBytes)
        return false;
    const bool topDown = height < 0;
    const int32_t rows = topDown ? -height : height;
    if (!filePictureSizeAcceptable(width, rows))
        return false;

    // The pixel data offset counts from the start of the BMP.
    storage->seek(start + dataOffset, GP::IStorage::eFromBegin);
    if (!fileStreamOk(stream))
        return false;
    const int64_t count = int64_t(width) * rows;
    std::unique_ptr<uint32_t[]> pixels = newFilePixels(count);
    if (!pixels)
        return false;
    if (bits == 32) {
        if (!readFileBytes(stream, pixels.get(), count * 4))
            return false;
        orderFileWords(stream, pixels.get(), count);
    } else {
        // Rows of 3 x width bytes, padded to a multiple of 4 (the padding
        // after the last row may be missing). Each row is read into the
        // upper part of its own pixels and expanded from the front.
        const int32_t padding = width % 4;
        for (int32_t row = 0; row < rows; ++row) {
            uint32_t* out = pixels.get() + int64_t(row) * width;
            auto* bytes = reinterpret_cast<uint8_t*>(out) + width;
            if (!readFileBytes(stream, bytes, int64_t(width) * 3))
                return false;
            expandFile24(bytes, out, width);
            if (row + 1 < rows && !skipFileBytes(stream, padding))
                return false;
        }
    }
    adoptPixels(std::move(pixels), width, rows);
    if (!topDown)
        flipVertical();
    return true;
}

bool Picture::writeTS(GP::TaggedWriteStream& stream) const
{
    stream.descend(kTagPicture);
    stream.descend(kTagPictureSize);
    writeTaggedValue(stream, m_iWidth);
    writeTaggedValue(stream, m_iHeight);
    stream.ascend();

    stream.descend(kTagPictureProperties);
    writeTaggedValue(stream, uint8_t(hasAlphaChannel()));
    writeTaggedValue(stream, uint32_t(getAnimationOrientation()));
    writeTaggedValue(stream, getNumAnimations());
    writeTaggedValue(stream, uint8_t(isHorzResizable()));
    writeTaggedValue(stream, uint8_t(isVertResizable()));
    writeTaggedValue(stream, getFixedLeft());
    writeTaggedValue(stream, getFixedTop());
    writeTaggedValue(stream, getFixedRight());
    writeTaggedValue(stream, getFixedBottom());
    stream.ascend();

    stream.descend(kTagPicturePixels);
    const auto* bytes = reinterpret_cast<const uint8_t*>(m_pData);
    for (int64_t left = m_pData ? int64_t(m_iWidth) * m_iHeight * 4 : 0; left > 0;) {
        const int64_t block = std::min(left, kTaggedPixelBlock);
        stream.write(bytes, int32_t(block));
        bytes += block;
        left -= block;
    }
    stream.ascend();
    return stream.ascend();
}

bool Picture::readTS(GP::TaggedReadStream& stream)
{
    stream.descend(kTagPicture);
    stream.descend(kTagPictureSize);
    const auto width = readTaggedValue<int32_t>(stream);
    const auto height = readTaggedValue<int32_t>(stream);
    stream.ascend();

    stream.descend(kTagPictureProperties);
    const bool alpha = readTaggedFlag(stream);
    const auto orientation = readTaggedValue<uint32_t>(stream);
    const auto frames = readTaggedValue<uint32_t>(stream);
    const bool horzResizable = readTaggedFlag(stream);
    const bool vertResizable = readTaggedFlag(stream);
    const auto fixedLeft = readTaggedValue<int32_t>(stream);
    const auto fixedTop = readTaggedValue<int32_t>(stream);
    const auto fixedRight = readTaggedValue<int32_t>(stream);
    const auto fixedBottom = readTaggedValue<int32_t>(stream);
    stream.ascend();
    if (stream.setStreamError(false))
        return false;

    std::unique_ptr<uint32_t[]> pixels;
    if (filePictureSizeAcceptable(width, height))
        pixels = newFilePixels(int64_t(width) * height);
    if (!pixels) {
        stream.setStreamError(true);
        return false;
    }

    stream.descend(kTagPicturePixels);
    auto* bytes = reinterpret_cast<uint8_t*>(pixels.get());
    for (int64_t left = int64_t(width) * height * 4; left > 0 && !stream.setStreamError(false);) {
        const int64_t block = std::min(left, kTaggedPixelBlock);
        stream.read(bytes, int32_t(block));
        bytes += block;
        left -= block;
    }
    stream.ascend();
    stream.ascend();
    if (stream.setStreamError(false))
        return false;

    adoptPixels(std::move(pixels), width, height);
    setAlphaChannel(alpha);
    setAnimationOrientation(static_cast<eOrientation>(orientation));
    setNumAnimations(frames);
    setHorzResizable(horzResizable);
    setVertResizable(vertResizable);
    setFixedLeft(fixedLeft);
    setFixedTop(fixedTop);
    setFixedRight(fixedRight);
    setFixedBottom(fixedBottom);
    return true;
}

} // namespace QZ::UIA
