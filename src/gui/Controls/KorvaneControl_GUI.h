// Soft drawing routines of the product's own controls: a square dot, a round
// dot and a line of round dots, each pixel written with the colour's alpha
// scaled by how much of the pixel the shape covers. Pixels outside the
// picture's clip rectangle (or outside the picture) are never written, nor
// are pixels of weight 1/256 or less.
#pragma once

#include "gp/src/Common/Rect_GP.h"
#include "src/gui/Controls/MathVector_GUI.h"

#include <cstdint>

namespace QZ::UIA {
class Picture;
}

namespace QZ::VANE::GUI {

class KorvaneControl {
public:
    KorvaneControl() = delete;

    // A size × size square centred at (x, y); weight = overlap / size.
    static void drawAntiAliasedPixelR(QZ::UIA::Picture& picture, float x, float y, uint32_t colour, float size);
    // A round dot of diameter size centred at (x, y), opaque at the centre
    // and fading quadratically to nothing half a pixel beyond its radius.
    static void drawAntiAliasedPixelC(QZ::UIA::Picture& picture, float x, float y, uint32_t colour, float size);
    // Round dots of diameter size at unit steps along the longer axis, the
    // range along that axis limited to clip.
    static void drawAntiAliasedLine(QZ::UIA::Picture& picture, const QZ::VANE::TOOLS::MathVector& from,
                                    const QZ::VANE::TOOLS::MathVector& to, uint32_t colour, const QZ::GP::Rect& clip,
                                    float size);

    // The colour with its alpha scaled by weight (cut to an integer).
    static uint32_t weightedColour(uint32_t colour, float weight);

private:
    static void plot(QZ::UIA::Picture& picture, int32_t x, int32_t y, uint32_t colour, float weight);
};

} // namespace QZ::VANE::GUI
