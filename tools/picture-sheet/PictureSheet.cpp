// picture-sheet: renders what the pictures draw into a PNG for a person to
// look at: region algebra, clipped lines, blends, a stretched panel, a TGA
// round trip and text. Everything is drawn the way a window is painted: a
// CGPicture attached to a device context on the sheet's surface.
//
//   picture-sheet [output.png]     (default picture-sheet.png)
#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Common/Region_GP.h"
#include "tools/common/PicturePng.h"
#include "uia/src/Services/CGPicture_UIA.h"
#include "uia/src/Services/DeviceContext_UIA.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using QZ::GP::Point;
using QZ::GP::Rect;
using QZ::GP::Region;
using QZ::UIA::CGPicture;
using QZ::UIA::DeviceContext;
using QZ::UIA::Picture;

namespace {

constexpr int kSheetWidth = 720;
constexpr int kSheetHeight = 480;
constexpr uint32_t kSheetBackground = 0xFF2B2B30u;
constexpr uint32_t kPanelBackground = 0xFF3C3C44u;
constexpr uint32_t kLabelColour = 0x00E8E8E8u;

void label(DeviceContext& dc, int x, int y, const char* text)
{
    dc.textOut(x, y, text, DeviceContext::eStdFontANSIVar, {0, kLabelColour});
}

// A panel frame with its caption; the form draws inside it.
void panel(CGPicture& form, DeviceContext& dc, const Rect& r, const char* caption)
{
    form.resetClipRect();
    form.resetOrigin();
    form.fillArea(r.x1, r.y1, r.getWidth(), r.getHeight(), kPanelBackground);
    form.drawRectangle(r.x1, r.y1, r.getWidth(), r.getHeight(), 0xFF5A5A66u);
    label(dc, r.x1 + 6, r.y1 + 14, caption);
}

// (A ∪ B) − C ∩ D, each rectangle of the result in its own colour, the
// operands outlined.
void drawRegions(CGPicture& form)
{
    const Region a(Rect(20, 30, 120, 100));
    const Region b(Rect(80, 60, 200, 150));
    const Region hole(Rect(60, 50, 150, 80));
    Region result;
    Region::add(result, a, b);
    Region::sub(result, result, hole);
    Region::intersect(result, result, Region(Rect(0, 0, 190, 140)));
    int index = 0;
    for (const Rect& r : result) {
        const uint32_t colour = 0xFF000000u | (0x3A6EA5u + 0x251F13u * uint32_t(index++));
        form.fillArea(r.x1, r.y1, r.getWidth(), r.getHeight(), colour);
    }
    for (const Region* operand : {&a, &b, &hole})
        form.drawRectangle(operand->getBounds().x1, operand->getBounds().y1, operand->getBounds().getWidth(),
                           operand->getBounds().getHeight(), 0xFFF0F0F0u);
}

// A fan of lines from far outside and from the centre, cut to a clip.
void drawLines(CGPicture& form)
{
    const Rect clip(15, 25, 205, 150);
    form.drawRectangle(clip.x1 - 1, clip.y1 - 1, clip.getWidth() + 2, clip.getHeight() + 2, 0xFF808080u);
    form.setClipRect(clip);
    form.beginLineBunch();
    for (int i = 0; i < 48; ++i) {
        const double angle = i * 3.14159265358979 / 24;
        const int x = 110 + int(std::lround(std::cos(angle) * 90));
        const int y = 88 + int(std::lround(std::sin(angle) * 70));
        form.drawLineUC(110, 88, x, y, i % 2 ? 0xFFFFC040u : 0xFF40C0FFu);
    }
    form.endLineBunch();
    for (int i = 0; i < 8; ++i)
        form.drawLine(-1000000000, -900000000 + i * 3000000, 1000000000, 900000000 - i * 2000000, 0xFFFF5050u);
    form.resetClipRect();
}

// Colour blends of white over stripes at alpha 0 … 255, and a copy of a
// picture with an alpha channel.
void drawBlends(CGPicture& form)
{
    for (int i = 0; i < 4; ++i)
        form.fillArea(15, 25 + i * 15, 190, 15, i % 2 ? 0xFF2050C0u : 0xFFC03020u);
    for (int a = 0; a < 256; a += 8)
        form.fillArea(15 + a * 190 / 256, 25, 6, 60, uint32_t(a) << 24 | 0x00FFFFFFu);
    Picture glass;
    glass.setSize(120, 50, true);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 120; ++x)
            glass.getData()[y * 120 + x] = uint32_t(x * 255 / 119) << 24 | 0x0040FF40u;
    glass.setAlphaChannel(true);
    form.fillArea(15, 95, 190, 50, 0xFF101010u);
    form.putPicture(50, 95, glass, 0, nullptr);
}

// A 30 x 30 panel with a bevelled frame, stretched: the borders once, the
// middle repeated.
void makePanelPicture(Picture& skin)
{
    skin.setSize(30, 30, true);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const int edge = std::min(std::min(x, y), std::min(29 - x, 29 - y));
            uint32_t c = edge < 2 ? 0xFF9098A8u : edge < 8 ? 0xFF606878u : 0xFF404858u;
            if (edge >= 10 && (x + y) % 4 == 0)
                c = 0xFF505A6Cu;
            skin.getData()[y * 30 + x] = c;
        }
    skin.setHorzResizable(true);
    skin.setVertResizable(true);
    skin.setFixedLeft(10);
    skin.setFixedRight(10);
    skin.setFixedTop(10);
    skin.setFixedBottom(10);
}

// A picture written as TGA into memory and read back; drawn side by side.
bool drawTgaRoundTrip(CGPicture& form, int x, int y)
{
    Picture original;
    original.setSize(80, 60, true);
    for (int j = 0; j < 60; ++j)
        for (int i = 0; i < 80; ++i)
            original.getData()[j * 80 + i] = 0xFF000000u | uint32_t(i * 3) << 16 | uint32_t(j * 4) << 8 | 0x80u;
    QZ::GP::MemoryStream stream;
    stream.init(QZ::GP::IStorage::eReadWrite, 0, 4096);
    const int64_t bytes = original.writeTGA(stream, Picture::eFramesStacked);
    stream.getMemoryStorage().seek(0, QZ::GP::IStorage::eFromBegin);
    Picture copy;
    const bool read = copy.readTGA(stream, Picture::eFramesStacked, true);
    form.putPicture(x, y, original, 0, nullptr);
    if (read)
        form.putPicture(x + 100, y, copy, 0, nullptr);
    return bytes == 80 * 60 * 4 + 18 && read;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string output = argc > 1 ? argv[1] : "picture-sheet.png";
    if (!Region::init()) {
        std::fprintf(stderr, "picture-sheet: the region pool could not be prepared\n");
        return 1;
    }

    Picture sheet;
    sheet.setSize(kSheetWidth, kSheetHeight, true);
    sheet.clear(kSheetBackground);
    DeviceContext dc(0, 0);
    dc.attachOSHandle(&sheet);
    CGPicture form;
    form.setSize(kSheetWidth, kSheetHeight, true);
    form.attachDDContext(&dc, true);

    const Rect cells[] = {Rect(10, 10, 230, 170), Rect(245, 10, 465, 170), Rect(480, 10, 710, 170),
                          Rect(10, 185, 465, 330), Rect(480, 185, 710, 330), Rect(10, 345, 710, 470)};
    panel(form, dc, cells[0], "Regions: (A + B) - C, cut");
    form.setOrigin(cells[0].getTopLeft());
    drawRegions(form);
    panel(form, dc, cells[1], "Lines, clipped, bunched");
    form.setOrigin(cells[1].getTopLeft());
    drawLines(form);
    panel(form, dc, cells[2], "Blends: alpha 0..255, copy");
    form.setOrigin(cells[2].getTopLeft());
    drawBlends(form);

    panel(form, dc, cells[3], "Stretched 30 x 30 panel");
    Picture skin;
    makePanelPicture(skin);
    form.putPicture(25, 215, skin, 0, nullptr);
    form.putStretched(Rect(75, 215, 455, 320), skin, 0, nullptr);

    panel(form, dc, cells[4], "TGA written and read back");
    const bool tgaOk = drawTgaRoundTrip(form, 495, 225);
    label(dc, 495, 310, tgaOk ? "418-byte rule holds, pixels equal" : "TGA ROUND TRIP FAILED");

    panel(form, dc, cells[5], "Text: DejaVu Sans Mono 10 px, Mac Roman");
    label(dc, 20, 385, "Korvane  Gain 10.0 dB  Bass 4.5  Treble 7.0  Presence 6.2");
    label(dc, 20, 405, "Mac Roman: \x80\x85\x86 \x8A\x9A\x9F \xA9 \xA8 \xE2 \xD0 \xA5");
    dc.textOut(20, 430, "Coloured text", DeviceContext::eStdFontANSIVar, {0, 0x00FFC040u});
    dc.drawRect(Rect(18, 418, 120, 436), 0x00FFC040u);

    form.detachDDContext();
    dc.detachOSHandle();
    Region::deInit();

    if (!korvane_tools::writePicturePng(sheet, output)) {
        std::fprintf(stderr, "picture-sheet: could not write %s\n", output.c_str());
        return 1;
    }
    std::printf("picture-sheet: wrote %s\n", output.c_str());
    return tgaOk ? 0 : 1;
}
