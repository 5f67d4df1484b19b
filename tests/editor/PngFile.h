// A PNG screenshot read back for the tests that check chosen pixels of a
// host's window: width, height and 0xRRGGBB pixels.
#pragma once

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace editor_test {

// The colours the skin paints where no control is: the forms' background
// the rack view's well and the preset browser's background.
constexpr uint32_t kFormBackground = 0x33363Bu;
constexpr uint32_t kRackWell = 0x141619u;
constexpr uint32_t kBrowserBackground = 0x2E2925u;

struct Png {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // The pixels of [left, right) × [top, bottom), row by row.
    std::vector<uint32_t> area(int left, int top, int right, int bottom) const
    {
        std::vector<uint32_t> out;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                out.push_back(at(x, y));
        return out;
    }
};

// False when the file is missing or no PNG.
inline bool readPng(const std::filesystem::path& path, Png& png)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return false;
    png.width = int(image.width);
    png.height = int(image.height);
    png.pixels.clear();
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        png.pixels.push_back(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
    return true;
}

} // namespace editor_test
