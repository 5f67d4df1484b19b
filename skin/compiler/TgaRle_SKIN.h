// Run-length encoded 32-bit TGA (image type 10), rows top first, as the
// skin stores its pictures: long runs of one colour (panels, backgrounds,
// transparent margins) shrink to five bytes per 128 pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace QZ::UIA {
class Picture;
} // namespace QZ::UIA

namespace korvane_skin {

// The whole file; empty for a picture wider or higher than 65535.
std::vector<uint8_t> encodeTgaRle(const QZ::UIA::Picture& picture);

} // namespace korvane_skin
