// Writes a picture's red, green and blue as an 8-bit RGB PNG (the alpha
// bytes of blended pixels mean nothing on a screen), through a temporary
// file renamed into place; false when the file cannot be written.
#pragma once

#include <string>

namespace QZ::UIA {
class Picture;
} // namespace QZ::UIA

namespace korvane_tools {

bool writePicturePng(const QZ::UIA::Picture& picture, const std::string& path);

} // namespace korvane_tools
