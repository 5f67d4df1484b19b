// Conversion between the system's 8-bit text (Mac Roman) and UTF-8, used
// where that text meets Linux: preference files, terminal output, titles.
#pragma once

#include <string>
#include <string_view>

namespace QZ::GP {

class MacRoman {
public:
    // Every Mac Roman byte has a Unicode character, so this never fails.
    static std::string toUtf8(std::string_view macRoman);

    // Converts UTF-8 back; false (and `macRoman` untouched) when the text is
    // not valid UTF-8 or holds a character that Mac Roman lacks.
    static bool fromUtf8(std::string_view utf8, std::string& macRoman);
};

} // namespace QZ::GP
