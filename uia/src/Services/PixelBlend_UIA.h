// The two per-pixel rules of the pictures, on 0xAARRGGBB words with straight
// alpha. Both leave the pixel alone at alpha 0, replace it at alpha 255 and
// otherwise mix red, green and blue with truncation and clear the alpha
// byte. Red and blue are mixed together in one 32-bit product (each fits in
// 16 bits: 255 x 256 at most), green in another.
#pragma once

#include <cstdint>

namespace QZ::UIA::DETAIL {

// Mixes colour over pixel with the weights a and weightPixel (a + weight =
// 256 for the colour blend, 255 for the copy blend).
inline uint32_t mixPixel(uint32_t pixel, uint32_t colour, uint32_t a, uint32_t weightPixel)
{
    const uint32_t rb = (((colour & 0x00FF00FFu) * a + (pixel & 0x00FF00FFu) * weightPixel) >> 8) & 0x00FF00FFu;
    const uint32_t g = (((colour & 0x0000FF00u) * a + (pixel & 0x0000FF00u) * weightPixel) >> 8) & 0x0000FF00u;
    return rb | g;
}

// Replaces the pixel where the colour's alpha a is 255, leaves it where a
// is 0, and otherwise mixes with the weights a and total - a.
inline uint32_t blendByAlpha(uint32_t pixel, uint32_t colour, uint32_t total)
{
    const uint32_t a = colour >> 24;
    if (a == 255)
        return colour;
    if (a == 0)
        return pixel;
    return mixPixel(pixel, colour, a, total - a);
}

// The colour blend of drawing operations: weights a and 256 - a.
inline uint32_t blendColour(uint32_t pixel, uint32_t colour)
{
    return blendByAlpha(pixel, colour, 256);
}

// The copy blend of copies from a source with alpha channel: weights a
// and 255 - a, a being the source pixel's alpha.
inline uint32_t blendCopy(uint32_t pixel, uint32_t source)
{
    return blendByAlpha(pixel, source, 255);
}

} // namespace QZ::UIA::DETAIL
