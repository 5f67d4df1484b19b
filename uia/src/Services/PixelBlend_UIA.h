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

// The colour blend of drawing operations: weights a and 256 - a, where a
// is the colour's alpha byte.
inline uint32_t blendColour(uint32_t pixel, uint32_t colour)
{
    const uint32_t a = colour >> 24;
    if (a == 255)
        return colour;
    if (a == 0)
        return pixel;
    return mixPixel(pixel, colour, a, 256 - a);
}

// The copy blend of copies from a source with alpha channel: weights a and
// 255 - a, where a is the source pixel's alpha byte.
inline uint32_t blendCopy(uint32_t pixel, uint32_t source)
{
    const uint32_t a = source >> 24;
    if (a == 255)
        return source;
    if (a == 0)
        return pixel;
    return mixPixel(pixel, source, a, 255 - a);
}

} // namespace QZ::UIA::DETAIL
