/*
 * Encodes a picture row by row through libpng and lets the result take the target's name only once
 * encoding and closing have both succeeded. The public function owns the file handle, the libpng
 * structs and the row buffer, while the helper only makes the libpng calls, so an error jump skips
 * no cleanup.
 */
#include "tools/common/PicturePng.h"

#include "uia/src/Services/Picture_UIA.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace korvane_tools {

using QZ::UIA::Picture;

namespace {

// The rows of the picture as 8-bit RGB; false when libpng reports an error.
bool writePngRows(png_structp png, png_infop info, FILE* file, const Picture& picture, png_byte* row)
{
    // libpng reports an error by jumping back here with a non-zero value, so this has to run
    // before the libpng calls below.
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(picture.getWidth()), png_uint_32(picture.getHeight()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.getHeight(); ++y) {
        for (int x = 0; x < picture.getWidth(); ++x) {
            const uint32_t p = picture.getPixel(x, y);
            // A pixel holds red in bits 16 to 23: 0xFFF0C080 becomes the bytes F0, C0, 80.
            row[x * 3] = png_byte(p >> 16);
            row[x * 3 + 1] = png_byte(p >> 8);
            row[x * 3 + 2] = png_byte(p);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool writePicturePng(const Picture& picture, const std::string& path)
{
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(size_t(picture.getWidth()) * 3);
    bool written = png && info && writePngRows(png, info, file, picture, row.data());
    png_destroy_write_struct(&png, &info);
    // The close comes first in the expression so that it runs even after a failed encode; it also
    // flushes buffered bytes, so its failure counts as a failed write.
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace korvane_tools
