// Helpers shared by the picture tests.
#pragma once

#include "uia/src/Services/Picture_UIA.h"

#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace picture_test {

using PixelSet = std::set<std::pair<int, int>>;

// A distinct opaque colour for every pixel position (x, y < 4096).
inline uint32_t codedPixel(int x, int y)
{
    return 0xFF000000u | uint32_t(x & 0xFFF) << 12 | uint32_t(y & 0xFFF);
}

// Resizes the picture and sets every pixel from colour(x, y).
template <class ColourFn>
void paint(QZ::UIA::Picture& picture, int width, int height, ColourFn colour)
{
    picture.setSize(width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.getData()[y * width + x] = colour(x, y);
}

inline void paintCoded(QZ::UIA::Picture& picture, int width, int height)
{
    paint(picture, width, height, codedPixel);
}

inline void paintNoise(QZ::UIA::Picture& picture, int width, int height, unsigned seed)
{
    std::mt19937 rng(seed);
    paint(picture, width, height, [&](int, int) { return uint32_t(rng()); });
}

// Buffer positions whose pixel is not the background colour.
inline PixelSet inkedPixels(const QZ::UIA::Picture& picture, uint32_t background)
{
    PixelSet set;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (picture.getPixel(x, y) != background)
                set.insert({x, y});
    return set;
}

inline std::vector<uint32_t> pixelsOf(const QZ::UIA::Picture& picture)
{
    const uint32_t* p = picture.getData();
    return std::vector<uint32_t>(p, p + int64_t(picture.getWidth()) * picture.getHeight());
}

} // namespace picture_test
