#include "skin/compiler/TgaRle_SKIN.h"

#include "uia/src/Services/Picture_UIA.h"

namespace korvane_skin {

namespace {

constexpr uint8_t kTgaRleTrueColour = 10;
constexpr uint8_t kTgaDescriptor = 0x28; // 8 alpha bits, rows top first
constexpr int32_t kMaxPacket = 128;

void putTgaU16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void putTgaPixel(std::vector<uint8_t>& out, uint32_t argb)
{
    for (int shift = 0; shift < 32; shift += 8) // B, G, R, A
        out.push_back(uint8_t(argb >> shift));
}

// One row as packets: a run of 2 or more equal pixels is one run packet;
// the pixels between runs go out as raw packets. No packet crosses a row.
void encodeTgaRow(const uint32_t* row, int32_t width, std::vector<uint8_t>& out)
{
    int32_t x = 0;
    while (x < width) {
        int32_t run = 1;
        while (x + run < width && run < kMaxPacket && row[x + run] == row[x])
            ++run;
        if (run >= 2) {
            out.push_back(uint8_t(0x80 | (run - 1)));
            putTgaPixel(out, row[x]);
            x += run;
            continue;
        }
        int32_t raw = 1;
        while (x + raw < width && raw < kMaxPacket && !(x + raw + 1 < width && row[x + raw] == row[x + raw + 1]))
            ++raw;
        out.push_back(uint8_t(raw - 1));
        for (int32_t i = 0; i < raw; ++i)
            putTgaPixel(out, row[x + i]);
        x += raw;
    }
}

} // namespace

std::vector<uint8_t> encodeTgaRle(const QZ::UIA::Picture& picture)
{
    const int32_t width = picture.getWidth(), height = picture.getHeight();
    if (width > 0xFFFF || height > 0xFFFF)
        return {};
    std::vector<uint8_t> out = {0, 0, kTgaRleTrueColour, 0, 0, 0, 0, 0};
    putTgaU16(out, 0); // origin
    putTgaU16(out, 0);
    putTgaU16(out, uint32_t(width));
    putTgaU16(out, uint32_t(height));
    out.push_back(32);
    out.push_back(kTgaDescriptor);
    for (int32_t y = 0; y < height; ++y)
        encodeTgaRow(picture.getData() + int64_t(y) * width, width, out);
    return out;
}

} // namespace korvane_skin
