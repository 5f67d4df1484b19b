/*
 * Checks how Picture reads and writes TGA, BMP and tagged chunk data, and how PictureProperties
 * stores its own record, all on streams in memory. Small builders put the file bytes together
 * field by field, so a test can set one field wrong and leave the others alone. The bytes go
 * through a ReadStream into a Picture, whose pixels are then compared as 32-bit words with alpha
 * in the top byte. Tests of refused input first paint a known picture and expect to find it
 * unchanged, because a failed read must not leave a half-loaded picture behind.
 */
#include "uia/src/Services/Picture_UIA.h"

#include "gp/src/Common/MemoryStorage_GP.h"
#include "gp/src/Common/Stream_GP.h"
#include "gp/src/Common/TaggedReadStream_GP.h"
#include "gp/src/Common/TaggedWriteStream_GP.h"

#include "PictureTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace PictureFiles_test {

using QZ::GP::Endian::eBigEndian;
using QZ::GP::IStorage;
using QZ::GP::MemoryStorage;
using QZ::GP::Stream;
using QZ::GP::TaggedReadStream;
using QZ::GP::TaggedWriteStream;
using QZ::UIA::Picture;
using QZ::UIA::PictureProperties;
using picture_test::codedPixel;
using picture_test::paintCoded;
using picture_test::pixelsOf;

namespace {

using Bytes = std::vector<uint8_t>;

// Builds little-endian data whatever the machine's own order: u8 keeps the low byte of its
// argument, so u16(0x1234) appends 0x34 and then 0x12. Each call returns the writer, so that a
// header can be written as one chain.
struct ByteWriter {
    ByteWriter& u8(uint32_t v)
    {
        bytes.push_back(uint8_t(v));
        return *this;
    }
    ByteWriter& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    ByteWriter& u32(uint32_t v) { return u16(v).u16(v >> 16); }
    ByteWriter& raw(const Bytes& b)
    {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    Bytes bytes;
};

// A stream reading from a copy of the bytes.
struct ReadStream {
    explicit ReadStream(Bytes b)
        : bytes(std::move(b))
    {
        memory.init(IStorage::eRead, bytes.data(), bytes.size());
        stream.setStorage(&memory);
    }
    // The storage reads straight from this buffer, so it must not be resized after construction.
    // Being declared first, it is destroyed after the storage and the stream.
    Bytes bytes;
    MemoryStorage memory;
    Stream stream;
};

struct WriteStream {
    WriteStream()
    {
        // The casts keep the literal 0 from being taken for a data pointer, which is what the
        // reading form of init gets in this place. The 256 is no upper limit: a TGA of 418 bytes
        // is written through this storage below.
        memory.init(IStorage::eWrite, uint64_t(0), uint64_t(256));
        stream.setStorage(&memory);
    }
    // Copies only up to the write position, since the buffer may be larger than what was written.
    Bytes written() const { return Bytes(memory.getBuffer(), memory.getBuffer() + memory.getPos()); }
    MemoryStorage memory;
    Stream stream;
};

// --- Properties record ------------------------------------------------------

void setAllProperties(PictureProperties& p)
{
    // The four borders all differ, so that two swapped fields are noticed. The -2 needs the sign
    // kept, and 400000 does not fit into 16 bits.
    p.setAlphaChannel(true);
    p.setAnimationOrientation(PictureProperties::eFramesSideBySide);
    p.setNumAnimations(7);
    p.setVertResizable(true);
    p.setHorzResizable(true);
    p.setFixedTop(1);
    p.setFixedBottom(-2);
    p.setFixedLeft(3);
    p.setFixedRight(400000);
}

void expectAllProperties(const PictureProperties& p)
{
    EXPECT_TRUE(p.hasAlphaChannel());
    EXPECT_EQ(p.getAnimationOrientation(), PictureProperties::eFramesSideBySide);
    EXPECT_EQ(p.getNumAnimations(), 7u);
    // Both directions are resizable, and the two flags combine to 3.
    EXPECT_EQ(p.getResizableFlags(), 3u);
    EXPECT_EQ(p.getFixedTop(), 1);
    EXPECT_EQ(p.getFixedBottom(), -2);
    EXPECT_EQ(p.getFixedLeft(), 3);
    EXPECT_EQ(p.getFixedRight(), 400000);
}

TEST(PictureProperties, RecordIs33BytesAndRoundTripsInBothByteOrders)
{
    for (const auto order : {QZ::GP::Endian::eLittleEndian, eBigEndian}) {
        PictureProperties original;
        setAllProperties(original);
        WriteStream out;
        out.stream.setByteOrder(order);
        ASSERT_TRUE(original.write(out.stream));
        const Bytes record = out.written();
        ASSERT_EQ(record.size(), 33u);
        // The version is a 32-bit number, so its 1 stands in the last of four bytes in big-endian
        // order and in the first in little-endian order.
        EXPECT_EQ(record[order == eBigEndian ? 3 : 0], 1u); // version 1
        EXPECT_EQ(record[4], 1u);                           // alpha byte

        ReadStream in(record);
        in.stream.setByteOrder(order);
        PictureProperties copy;
        ASSERT_TRUE(copy.read(in.stream));
        expectAllProperties(copy);
    }
}

TEST(PictureProperties, ACutRecordChangesNothing)
{
    PictureProperties original;
    setAllProperties(original);
    WriteStream out;
    ASSERT_TRUE(original.write(out.stream));
    Bytes record = out.written();
    // Only the last byte is missing, so the alpha byte near the front could still be read. That
    // the target keeps its default alpha shows that fields are taken over only once the whole
    // record has been read.
    record.pop_back();
    ReadStream in(record);
    PictureProperties target;
    EXPECT_FALSE(target.read(in.stream));
    EXPECT_FALSE(target.hasAlphaChannel());
    EXPECT_EQ(target.getFixedTop(), 0);
}

// --- TGA --------------------------------------------------------------------

struct Tga {
    // The fields of a TGA header, which takes 18 bytes in the file. The defaults describe an
    // uncompressed true-colour picture (type 2) of 32 bits, with bit 5 of the descriptor saying
    // that the top row comes first. Nothing ties the fields to the data, so that a test can make
    // them disagree.
    uint8_t idLength = 0;
    uint8_t mapType = 0;
    uint8_t type = 2;
    uint16_t mapLength = 0;
    uint8_t mapBits = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t depth = 32;
    uint8_t descriptor = 0x20;
    Bytes extra; // ID field and colour map
    Bytes data;

    Bytes bytes() const
    {
        ByteWriter w;
        // The fields written as 0 are the first index of the colour map and the two coordinates of
        // the image origin.
        w.u8(idLength).u8(mapType).u8(type).u16(0).u16(mapLength).u8(mapBits).u16(0).u16(0).u16(width).u16(height);
        w.u8(depth).u8(descriptor).raw(extra).raw(data);
        return w.bytes;
    }
};

// Pixels as a 32-bit file holds them: 0xAARRGGBB becomes the bytes blue, green, red, alpha.
Bytes words(std::initializer_list<uint32_t> list)
{
    ByteWriter w;
    for (uint32_t v : list)
        w.u32(v);
    return w.bytes;
}

bool readTga(Picture& p, const Tga& tga, bool detectAlpha = true)
{
    ReadStream in(tga.bytes());
    return p.readTGA(in.stream, Picture::eFramesStacked, detectAlpha);
}

TEST(PictureTGA, RowOrderFollowsTheDescriptor)
{
    Tga tga;
    tga.width = 2;
    tga.height = 2;
    tga.data = words({0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u});
    Picture p;
    ASSERT_TRUE(readTga(p, tga));
    EXPECT_EQ(pixelsOf(p), (std::vector<uint32_t>{0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u}));
    // With bit 5 clear, the same data is read from the bottom up, so the pair 3, 4 that is stored
    // last becomes the top row.
    tga.descriptor = 0; // bottom row first
    ASSERT_TRUE(readTga(p, tga));
    EXPECT_EQ(pixelsOf(p), (std::vector<uint32_t>{0xFF000003u, 0xFF000004u, 0xFF000001u, 0xFF000002u}));
}

TEST(PictureTGA, RunLengthPacketsRepeatOrCopyAndAreCutAtTheEnd)
{
    Tga tga;
    tga.type = 10;
    tga.width = 3;
    tga.height = 2;
    // A packet byte with the high bit set repeats one pixel, otherwise it copies pixels; the low
    // seven bits hold the count less one. 0x83 gives 4 equal pixels and 0x01 copies 2, together
    // the 6 of a 3 x 2 picture. The run of 4 also crosses the end of the first row, which is 3
    // pixels wide.
    tga.data = ByteWriter().u8(0x83).u32(0xFFAABBCCu).u8(0x01).u32(0xFF000001u).u32(0xFF000002u).bytes;
    Picture p;
    ASSERT_TRUE(readTga(p, tga));
    EXPECT_EQ(pixelsOf(p), (std::vector<uint32_t>{0xFFAABBCCu, 0xFFAABBCCu, 0xFFAABBCCu, 0xFFAABBCCu,
                                                  0xFF000001u, 0xFF000002u}));

    tga.width = 2;
    tga.height = 1;
    tga.data = ByteWriter().u8(0x85).u32(0xFF123456u).bytes; // six pixels for two
    ASSERT_TRUE(readTga(p, tga));
    EXPECT_EQ(pixelsOf(p), (std::vector<uint32_t>{0xFF123456u, 0xFF123456u}));
}

TEST(PictureTGA, AlphaDetectionLooksForPixelsThatAreNotOpaque)
{
    Tga tga;
    tga.width = 2;
    tga.height = 1;
    tga.data = words({0xFF000000u, 0xFFFFFFFFu});
    Picture p;
    // Set beforehand, so that the false below can only come from the detection.
    p.setAlphaChannel(true);
    ASSERT_TRUE(readTga(p, tga));
    EXPECT_FALSE(p.hasAlphaChannel());

    // An alpha of 0xFE, one below opaque, in a single pixel is enough to turn the flag on.
    tga.data = words({0xFF000000u, 0xFEFFFFFFu});
    ASSERT_TRUE(readTga(p, tga));
    EXPECT_TRUE(p.hasAlphaChannel());

    tga.data = words({0xFF000000u, 0xFFFFFFFFu});
    ASSERT_TRUE(readTga(p, tga, false)); // without detection the flag stays
    EXPECT_TRUE(p.hasAlphaChannel());
}

TEST(PictureTGA, SixteenBitPixels)
{
    Tga tga;
    tga.depth = 16;
    tga.width = 4;
    tga.height = 1;
    // Each channel has 5 bits and is shifted up by 3, so 31 becomes 0xF8 and not 0xFF. The top bit
    // does not decide the alpha: 0x7FFF has it clear and 0x83E0 has it set, yet both come out
    // opaque. The word 0 becomes a fully transparent pixel, which switches the alpha flag on.
    tga.data = ByteWriter().u16(0x7FFF).u16(0x001F).u16(0x83E0).u16(0).bytes;
    Picture p;
    ASSERT_TRUE(readTga(p, tga));
    EXPECT_EQ(pixelsOf(p), (std::vector<uint32_t>{0xFFF8F8F8u, 0xFF0000F8u, 0xFF00F800u, 0u}));
    EXPECT_TRUE(p.hasAlphaChannel());

    // The words of 1 are almost black but not zero, so no pixel is transparent and the flag left
    // on by the read before goes off again. 0x7C00 is red alone at 31, hence 0xF8 in the red byte.
    tga.data = ByteWriter().u16(0x7C00).u16(1).u16(1).u16(1).bytes;
    ASSERT_TRUE(readTga(p, tga));
    EXPECT_EQ(p.getPixel(0, 0), 0xFFF80000u);
    EXPECT_FALSE(p.hasAlphaChannel());
}

TEST(PictureTGA, TwentyFourBitPixelsAreOpaque)
{
    Tga tga;
    tga.depth = 24;
    tga.width = 3;
    tga.height = 1;
    // Bytes come as blue, green, red, so 01 02 03 reads as 0x030201. The black pixel in the middle
    // stays opaque, unlike a zero word at 16 bits.
    tga.data = {0x01, 0x02, 0x03, 0x00, 0x00, 0x00, 0xFF, 0xFE, 0xFD};
    Picture p;
    ASSERT_TRUE(readTga(p, tga));
    EXPECT_EQ(pixelsOf(p), (std::vector<uint32_t>{0xFF030201u, 0xFF000000u, 0xFFFDFEFFu}));
    EXPECT_FALSE(p.hasAlphaChannel());
}

TEST(PictureTGA, IdFieldAndColourMapAreSkipped)
{
    Tga tga;
    tga.idLength = 3;
    tga.mapType = 1;
    tga.mapLength = 2;
    tga.mapBits = 24;
    // Three bytes of ID, then a map of 2 entries at 24 bits, which is 6 bytes. The reader has to
    // pass over all 9 to find the pixel, although a picture of type 2 does not use the map.
    tga.extra = {'a', 'b', 'c', 1, 2, 3, 4, 5, 6};
    tga.width = 1;
    tga.height = 1;
    tga.data = words({0xFF445566u});
    Picture p;
    ASSERT_TRUE(readTga(p, tga));
    EXPECT_EQ(p.getPixel(0, 0), 0xFF445566u);
}

TEST(PictureTGA, RefusedFilesLeaveThePictureAsItWas)
{
    auto base = [] {
        Tga tga;
        tga.width = 2;
        tga.height = 2;
        tga.data = words({1, 2, 3, 4});
        return tga;
    };
    // Each case starts from the same 2 x 2 picture and departs from it in one respect, named by
    // its text for the failure message.
    std::vector<std::pair<const char*, Tga>> cases;
    cases.push_back({"colour-mapped", base()});
    cases.back().second.type = 1;
    cases.push_back({"depth 8", base()});
    cases.back().second.depth = 8;
    cases.push_back({"run-length at 24 bits", base()});
    cases.back().second.type = 10;
    cases.back().second.depth = 24;
    cases.push_back({"data cut short", base()});
    // Four pixels of 32 bits need 16 bytes, so this is one byte short.
    cases.back().second.data.resize(15);
    cases.push_back({"run-length cut short", base()});
    cases.back().second.type = 10;
    // The packet announces a pixel to repeat, but only two of its four bytes follow.
    cases.back().second.data = {0x83, 1, 2};
    cases.push_back({"above the size limit", base()});
    cases.back().second.width = 8192;
    cases.back().second.height = 8193;

    for (const auto& [name, tga] : cases) {
        Picture p;
        // A size, pixels and an alpha flag that the refused files would change if any part of them
        // were taken over. The pixel checked below is the last one of the 5 x 3 picture.
        paintCoded(p, 5, 3);
        p.setAlphaChannel(true);
        EXPECT_FALSE(readTga(p, tga)) << name;
        EXPECT_EQ(p.getWidth(), 5) << name;
        EXPECT_EQ(p.getPixel(4, 2), codedPixel(4, 2)) << name;
        EXPECT_TRUE(p.hasAlphaChannel()) << name;
    }
    Picture p;
    // Four bytes, so the stream ends inside the 18-byte header.
    ReadStream header(Bytes{0, 0, 2, 0});
    EXPECT_FALSE(p.readTGA(header.stream, Picture::eFramesStacked, true));
}

TEST(PictureTGA, WrittenPicturesReadBackIdentically)
{
    Picture original;
    picture_test::paintNoise(original, 10, 10, 99); // any alpha bytes
    WriteStream out;
    // The return value is the number of bytes written: 18 for the header and 10 x 10 x 4 for the
    // pixels, 418 together.
    EXPECT_EQ(original.writeTGA(out.stream, Picture::eFramesStacked), 418);
    const Bytes file = out.written();
    ASSERT_EQ(file.size(), 418u);
    EXPECT_EQ(file[2], 2u);
    EXPECT_EQ(file[16], 32u);
    EXPECT_EQ(file[17], 0u);
    uint32_t firstInFile = 0;
    // The first pixel follows the header at offset 18, which is not a multiple of four, so it is
    // copied out instead of read through a cast pointer. The comparison takes the machine to be
    // little-endian like the file.
    std::memcpy(&firstInFile, file.data() + 18, 4);
    EXPECT_EQ(firstInFile, original.getPixel(0, 9)); // bottom row first

    ReadStream in(file);
    Picture copy;
    ASSERT_TRUE(copy.readTGA(in.stream, Picture::eFramesStacked, false));
    EXPECT_EQ(pixelsOf(copy), pixelsOf(original));
}

TEST(PictureTGA, PicturesBeyondTheFormatAreNotWritten)
{
    Picture wide;
    // TGA stores the width in 16 bits, so 65535 is the most it can hold. The writer has to find
    // this out before the header, since the position must still be 0 afterwards.
    ASSERT_TRUE(wide.setSize(65536, 1, true));
    WriteStream out;
    EXPECT_EQ(wide.writeTGA(out.stream, Picture::eFramesStacked), 0);
    EXPECT_EQ(out.memory.getPos(), 0);
}

// --- BMP --------------------------------------------------------------------

struct Bmp {
    // The fields of a BMP with the 40-byte information header. As with Tga, nothing is checked
    // against the data, so that tests can describe files that do not add up.
    char signature[2] = {'B', 'M'};
    uint32_t headerSize = 40;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t gap = 0; // bytes between the headers and the pixels
    Bytes data;

    Bytes bytes() const
    {
        ByteWriter w;
        // The headers take 14 + 40 = 54 bytes, and the pixel offset counts from the start of the
        // BMP. The file size is left at 0, so the reader cannot depend on it.
        w.u8(uint8_t(signature[0])).u8(uint8_t(signature[1])).u32(0).u16(0).u16(0).u32(54 + gap);
        w.u32(headerSize).u32(uint32_t(width)).u32(uint32_t(height)).u16(1).u16(bits).u32(compression);
        w.u32(0).u32(0).u32(0).u32(0).u32(0);
        // The gap is filled with a value of its own, so that a reader ignoring the pixel offset
        // would deliver wrong pixels.
        w.bytes.resize(w.bytes.size() + gap, 0xEE);
        return w.raw(data).bytes;
    }
};

// 24-bit rows of the given pixels (blue, green, red bytes), each padded.
Bytes rows24(const std::vector<std::vector<uint32_t>>& rows, bool padLast = true)
{
    ByteWriter w;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (uint32_t p : rows[r])
            w.u8(p).u8(p >> 8).u8(p >> 16);
        if (padLast || r + 1 < rows.size())
            for (size_t i = 0; i < rows[r].size() % 4; ++i)
                w.u8(0xAB);
    }
    return w.bytes;
}

bool readBmp(Picture& p, const Bytes& bytes)
{
    ReadStream in(bytes);
    return p.readBMP(in.stream, Picture::eFramesStacked);
}

TEST(PictureBMP, TwentyFourBitRowsArePaddedAndStoredBottomUp)
{
    // A row of 4 pixels is 12 bytes and needs no padding, while one of 5 pixels needs 1 byte.
    for (const int width : {4, 5}) {
        std::vector<uint32_t> top, bottom;
        for (int x = 0; x < width; ++x) {
            top.push_back(0x000100u * x + 0x10);
            bottom.push_back(0x010000u * x + 0x20);
        }
        Bmp bmp;
        bmp.width = width;
        bmp.height = 2;
        // The bottom row is given first, because a positive height means that rows are stored from
        // the bottom up.
        bmp.data = rows24({bottom, top});
        Picture p;
        ASSERT_TRUE(readBmp(p, bmp.bytes())) << width;
        for (int x = 0; x < width; ++x) {
            EXPECT_EQ(p.getPixel(x, 0), 0xFF000000u | top[x]) << width;
            EXPECT_EQ(p.getPixel(x, 1), 0xFF000000u | bottom[x]) << width;
        }
    }
}

TEST(PictureBMP, ThirtyTwoBitWordsNegativeHeightsAndPixelOffsets)
{
    Bmp bmp;
    bmp.bits = 32;
    bmp.width = 2;
    bmp.height = -2; // top row first
    bmp.gap = 6;
    bmp.data = words({0x11223344u, 0x00000001u, 0x80FFFFFFu, 0xFF000000u});
    // The BMP sits behind other data in the stream.
    const Bytes withPrefix = ByteWriter().raw({9, 9, 9}).raw(bmp.bytes()).bytes;
    // The pixels lie at 3 + 54 + 6 = 63 in this stream. The three reads move to the start of the
    // BMP, from which its pixel offset of 60 has to be counted.
    ReadStream in(withPrefix);
    in.stream.readU8();
    in.stream.readU8();
    in.stream.readU8();
    Picture p;
    ASSERT_TRUE(p.readBMP(in.stream, Picture::eFramesStacked));
    // At 32 bits the top byte is kept as it stands, even when it is 0, whereas 24-bit pixels are
    // given 0xFF.
    EXPECT_EQ(pixelsOf(p), (std::vector<uint32_t>{0x11223344u, 0x00000001u, 0x80FFFFFFu, 0xFF000000u}));
}

TEST(PictureBMP, LastRowWithoutPaddingIsAccepted)
{
    Bmp bmp;
    bmp.width = 1;
    bmp.height = 2;
    // Each row is 3 bytes and 1 of padding; without the last padding byte the data is 7 bytes
    // instead of 8. The row stored last is the top one, so the check at (0, 0) looks at just the
    // row that was left unpadded.
    bmp.data = rows24({{0x000001u}, {0x000002u}}, false);
    Picture p;
    ASSERT_TRUE(readBmp(p, bmp.bytes()));
    EXPECT_EQ(p.getPixel(0, 0), 0xFF000002u);
}

TEST(PictureBMP, RefusedFilesLeaveThePictureAsItWas)
{
    auto base = [] {
        Bmp bmp;
        bmp.width = 2;
        bmp.height = 2;
        bmp.data = rows24({{1, 2}, {3, 4}});
        return bmp;
    };
    std::vector<std::pair<const char*, Bytes>> cases;
    // b is set back to base() before each change, so that the faults do not add up.
    Bmp b = base();
    b.signature[1] = 'X';
    cases.push_back({"BX", b.bytes()});
    b = base();
    b.signature[0] = 'X';
    cases.push_back({"XM", b.bytes()});
    b = base();
    b.headerSize = 12;
    cases.push_back({"old header", b.bytes()});
    b = base();
    b.bits = 16;
    cases.push_back({"16 bits", b.bytes()});
    b = base();
    b.bits = 8;
    cases.push_back({"palette", b.bytes()});
    b = base();
    b.compression = 1;
    cases.push_back({"compressed", b.bytes()});
    b = base();
    // Only the height may be negative, where the sign gives the row order.
    b.width = -2;
    cases.push_back({"negative width", b.bytes()});
    b = base();
    b.width = 9000;
    b.height = 9000;
    cases.push_back({"above the size limit", b.bytes()});
    Bytes cut = base().bytes();
    // The data is two rows of 6 + 2 bytes. Dropping 5 takes the 2 bytes of padding and 3 of
    // pixels; dropping the padding alone would be accepted, as the test above shows.
    cut.resize(cut.size() - 5);
    cases.push_back({"cut short", cut});

    for (const auto& [name, bytes] : cases) {
        Picture p;
        paintCoded(p, 5, 3);
        EXPECT_FALSE(readBmp(p, bytes)) << name;
        EXPECT_EQ(p.getWidth(), 5) << name;
        EXPECT_EQ(p.getPixel(4, 2), codedPixel(4, 2)) << name;
    }
}

// --- Tagged chunk streams ---------------------------------------------------

Bytes writeTagged(const Picture& picture)
{
    MemoryStorage memory;
    memory.init(IStorage::eWrite, uint64_t(0), uint64_t(256));
    TaggedWriteStream writer;
    EXPECT_TRUE(writer.attachStorage(&memory, false));
    EXPECT_TRUE(picture.writeTS(writer));
    writer.detachStorage();
    return Bytes(memory.getBuffer(), memory.getBuffer() + memory.getPos());
}

// The bytes are taken by value so that the storage has a buffer of its own to read from until the
// function returns. False can mean that the reader did not attach or that the picture was refused.
bool readTagged(Picture& picture, Bytes bytes)
{
    MemoryStorage memory;
    memory.init(IStorage::eRead, bytes.data(), bytes.size());
    TaggedReadStream reader;
    if (!reader.attachStorage(&memory, false))
        return false;
    const bool ok = picture.readTS(reader);
    reader.detachStorage();
    return ok;
}

TEST(PictureTagged, SizePropertiesAndPixelsRoundTrip)
{
    Picture original;
    paintCoded(original, 7, 5);
    setAllProperties(original);
    Picture copy;
    ASSERT_TRUE(readTagged(copy, writeTagged(original)));
    EXPECT_EQ(copy.getWidth(), 7);
    EXPECT_EQ(copy.getHeight(), 5);
    EXPECT_EQ(pixelsOf(copy), pixelsOf(original));
    expectAllProperties(copy);

    // The copy is 7 wide from the read before, so a width of 0 shows that the empty picture was
    // really read.
    Picture empty;
    ASSERT_TRUE(empty.setSize(0, 0, true));
    ASSERT_TRUE(readTagged(copy, writeTagged(empty)));
    EXPECT_EQ(copy.getWidth(), 0);
}

TEST(PictureTagged, BordersStandLeftTopRightBottom)
{
    Picture original;
    paintCoded(original, 1, 1);
    original.setFixedLeft(11);
    original.setFixedTop(22);
    original.setFixedRight(33);
    original.setFixedBottom(44);
    const Bytes bytes = writeTagged(original);
    // The borders as 32-bit little-endian numbers. A round trip alone would not notice a changed
    // order as long as reader and writer agreed, so the bytes themselves are searched for,
    // wherever the chunk lies.
    const uint8_t expected[] = {11, 0, 0, 0, 22, 0, 0, 0, 33, 0, 0, 0, 44, 0, 0, 0};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(expected), std::end(expected)), bytes.end());
}

// A tagged picture written chunk by chunk, with the given alpha byte and
// pixel bytes.
Bytes composeTagged(int32_t width, int32_t height, uint8_t alphaByte, size_t pixelBytes)
{
    MemoryStorage memory;
    memory.init(IStorage::eWrite, uint64_t(0), uint64_t(256));
    TaggedWriteStream w;
    EXPECT_TRUE(w.attachStorage(&memory, false));
    // An outer chunk holding three others in turn: the size, the properties and the pixels. Each
    // descend needs its ascend, and the last ascend closes the outer chunk.
    w.descend(0x02D23A70);
    w.descend(0x03A23A70);
    w.write(&width, 4);
    w.write(&height, 4);
    w.ascend();
    w.descend(0x03A30A70);
    const uint8_t props[27] = {alphaByte, 1, 0, 0, 0}; // alpha, orientation 1, the rest 0
    w.write(props, sizeof props);
    w.ascend();
    w.descend(0x03923A70);
    // All four bytes of a pixel are equal, so it reads as 0x5A5A5A5A in any byte order.
    const Bytes pixels(pixelBytes, 0x5A);
    w.write(pixels.data(), int32_t(pixels.size()));
    w.ascend();
    w.ascend();
    w.detachStorage();
    return Bytes(memory.getBuffer(), memory.getBuffer() + memory.getPos());
}

TEST(PictureTagged, ComposedPicturesRead)
{
    Picture target;
    // 2 x 3 pixels of 4 bytes are 24, which makes this the valid form that the bad pictures below
    // depart from.
    ASSERT_TRUE(readTagged(target, composeTagged(2, 3, 1, 24)));
    EXPECT_EQ(target.getHeight(), 3);
    EXPECT_EQ(target.getPixel(1, 2), 0x5A5A5A5Au);
    EXPECT_TRUE(target.hasAlphaChannel());
}

TEST(PictureTagged, BadTaggedPicturesFailAndChangeNothing)
{
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // One departure each from the picture that reads well above. The 20 bytes of the second case
    // are five pixels where six are needed.
    const Case cases[] = {
        {"alpha byte 2", composeTagged(2, 3, 2, 24)},
        {"pixels ending early", composeTagged(2, 3, 0, 20)},
        {"negative size", composeTagged(-2, 3, 0, 24)},
        {"above the size limit", composeTagged(9000, 9000, 0, 24)},
    };
    for (const Case& c : cases) {
        Picture target;
        // A size that none of the cases has, with the bottom right pixel checked below, so that a
        // partly loaded picture is noticed.
        paintCoded(target, 5, 4);
        EXPECT_FALSE(readTagged(target, c.bytes)) << c.name;
        EXPECT_EQ(target.getWidth(), 5) << c.name;
        EXPECT_EQ(target.getPixel(4, 3), codedPixel(4, 3)) << c.name;
        EXPECT_FALSE(target.hasAlphaChannel()) << c.name;
        EXPECT_EQ(target.getAnimationOrientation(), Picture::eFramesStacked) << c.name;
    }
}

} // namespace

}  // namespace PictureFiles_test
