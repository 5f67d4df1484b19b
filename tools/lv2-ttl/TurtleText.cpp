#include "tools/lv2-ttl/TurtleText.h"

#include <algorithm>
#include <cstdio>

namespace korvane_ttl {

std::string literal(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        // No control character reaches a host: it would show it hidden and
        // could not write it into its session's XML.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
        out += c;
    }
    return out + "\"";
}

std::string number(float value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", double(value));
    std::string out = text;
    // A bare integer would be an xsd:integer; ports' values are decimals.
    if (out.find_first_of(".en") == std::string::npos)
        out += ".0";
    return out;
}

std::string base64(const std::vector<uint8_t>& bytes)
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = uint32_t(bytes[i]) << 16;
        if (n > 1)
            group |= uint32_t(bytes[i + 1]) << 8;
        if (n > 2)
            group |= bytes[i + 2];
        for (size_t k = 0; k < 4; ++k)
            out += k <= n ? kDigits[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return out;
}

} // namespace korvane_ttl
