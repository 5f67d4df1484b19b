// side-by-side OUT.png [--columns N] [--crop X,Y,W,H] IN.png...: the
// pictures set beside one another for a person to compare, row by row in N
// columns (default 1: one above the other), each column as wide as its
// widest picture and each row as high as its highest, 8 pixels apart on the
// editor's dark grey. --crop takes only that rectangle of the picture
// after it (a panel out of a screenshot of the whole editor). For the look
// of a panel next to another (ours beside the reference panel, a panel
// before and after a change). Exits non-zero when a picture cannot be read,
// a crop does not lie inside its picture or the sheet cannot be written.
#include "tools/common/PicturePng.h"
#include "uia/src/Services/Picture_UIA.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kGap = 8;
constexpr uint32_t kBackground = 0xFF202226u;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};

struct Crop {
    int x = 0, y = 0, width = 0, height = 0; // width 0: the whole picture
};

bool parseCrop(const char* text, Crop& crop)
{
    return std::sscanf(text, "%d,%d,%d,%d", &crop.x, &crop.y, &crop.width, &crop.height) == 4 && crop.x >= 0 &&
           crop.y >= 0 && crop.width > 0 && crop.height > 0;
}

// The crop's rectangle of the image; false when it does not lie inside.
bool cropImage(Image& image, const Crop& crop)
{
    if (crop.width == 0)
        return true;
    if (crop.x + crop.width > image.width || crop.y + crop.height > image.height)
        return false;
    std::vector<uint32_t> part(size_t(crop.width) * size_t(crop.height));
    for (int row = 0; row < crop.height; ++row)
        std::copy_n(image.argb.begin() + std::ptrdiff_t(size_t(crop.y + row) * size_t(image.width) + size_t(crop.x)),
                    crop.width, part.begin() + std::ptrdiff_t(size_t(row) * size_t(crop.width)));
    image = Image{crop.width, crop.height, std::move(part)};
    return true;
}

bool readPng(const char* path, Image& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path))
        return false;
    png.format = PNG_FORMAT_BGRA; // each pixel a little-endian 0xAARRGGBB word
    image.width = int(png.width);
    image.height = int(png.height);
    image.argb.assign(size_t(png.width) * png.height, 0);
    if (!png_image_finish_read(&png, nullptr, image.argb.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int columns = 1;
    std::vector<const char*> inputs;
    std::vector<Crop> crops;
    Crop next;
    bool usage = argc < 3;
    for (int i = 2; i < argc && !usage; ++i) {
        if (std::strcmp(argv[i], "--columns") == 0 && i + 1 < argc) {
            columns = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--crop") == 0 && i + 1 < argc) {
            usage = !parseCrop(argv[++i], next);
        } else {
            inputs.push_back(argv[i]);
            crops.push_back(next);
            next = Crop{};
        }
    }
    if (usage || columns < 1 || inputs.empty()) {
        std::fprintf(stderr, "usage: side-by-side OUT.png [--columns N] [--crop X,Y,W,H] IN.png...\n");
        return 2;
    }
    std::vector<Image> images(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (!readPng(inputs[i], images[i])) {
            std::fprintf(stderr, "side-by-side: cannot read %s\n", inputs[i]);
            return 1;
        }
        if (!cropImage(images[i], crops[i])) {
            std::fprintf(stderr, "side-by-side: the crop lies outside %s\n", inputs[i]);
            return 1;
        }
    }
    const size_t rows = (images.size() + size_t(columns) - 1) / size_t(columns);
    std::vector<int> widths(size_t(columns), 0), heights(rows, 0);
    for (size_t i = 0; i < images.size(); ++i) {
        widths[i % size_t(columns)] = std::max(widths[i % size_t(columns)], images[i].width);
        heights[i / size_t(columns)] = std::max(heights[i / size_t(columns)], images[i].height);
    }
    int total = kGap, high = kGap;
    for (int w : widths)
        total += w + kGap;
    for (int h : heights)
        high += h + kGap;
    QZ::UIA::Picture sheet;
    if (!sheet.setSize(total, high, true))
        return 1;
    sheet.clear(kBackground);
    int y = kGap;
    for (size_t r = 0; r < rows; ++r) {
        int x = kGap;
        for (size_t c = 0; c < size_t(columns) && r * size_t(columns) + c < images.size(); ++c) {
            const Image& image = images[r * size_t(columns) + c];
            for (int row = 0; row < image.height; ++row)
                for (int col = 0; col < image.width; ++col)
                    sheet.setPixelUC(x + col, y + row, image.argb[size_t(row) * size_t(image.width) + size_t(col)] | 0xFF000000u);
            x += widths[c] + kGap;
        }
        y += heights[r] + kGap;
    }
    if (!korvane_tools::writePicturePng(sheet, argv[1])) {
        std::fprintf(stderr, "side-by-side: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
