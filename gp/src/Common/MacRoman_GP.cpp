/*
 * Converts text between Mac Roman and UTF-8, with Unicode code points as the step between. Bytes
 * below 0x80 map to themselves and the rest go through one constant table, indexed directly in one
 * direction and searched in the other. toUTF8 looks up each byte and encodes it; fromUTF8 decodes
 * one sequence at a time and searches for its byte. No state is kept between calls.
 */
#include "gp/src/Common/MacRoman_GP.h"

namespace QZ::GP::MacRoman {

namespace {

// Code points of the bytes 0x80 to 0xFF (0xDB is the euro sign, 0xF0 the
// private-use code point of the maker's logo).
const char16_t s_aHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

} // namespace

char32_t toCodePoint(unsigned char c)
{
    return c < 0x80 ? char32_t(c) : char32_t(s_aHigh[c - 0x80]);
}

int fromCodePoint(char32_t cp)
{
    if (cp < 0x80)
        return int(cp);
    // The table is ordered by byte, not by code point, hence the linear search. U+20AC is found at
    // index 0x5B and gives 0xDB.
    for (int i = 0; i < 128; ++i)
        if (s_aHigh[i] == cp)
            return 0x80 + i;
    return -1;
}

// The caller must pass a valid code point, as the value is encoded without a check. U+20AC takes
// the three-byte branch and becomes 0xE2 0x82 0xAC.
void appendUTF8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool decodeUTF8(std::string_view text, size_t pos, char32_t& cp, size_t& length)
{
    // Set before any check, so that after a failure the caller moves on one byte and tries again
    // there. pos must be below text.size(); cp is left unchanged on failure.
    length = 1;
    const auto b0 = static_cast<unsigned char>(text[pos]);
    if (b0 < 0x80) {
        cp = b0;
        return true;
    }
    size_t n;
    char32_t value;
    // The smallest code point that needs n bytes. It exposes overlong forms: 0xC0 0xAF decodes to
    // 0x2F, which is below 0x80 and is refused.
    char32_t minimum;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2, value = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3, value = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4, value = b0 & 0x07, minimum = 0x10000;
    } else {
        return false;
    }
    // Must come before the loop, which reads n - 1 further bytes without checking the end.
    if (pos + n > text.size())
        return false;
    for (size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(text[pos + i]);
        if ((b & 0xC0) != 0x80)
            return false;
        value = (value << 6) | (b & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    cp = value;
    length = n;
    return true;
}

std::string toUTF8(std::string_view macRoman)
{
    std::string out;
    out.reserve(macRoman.size());
    for (char c : macRoman)
        appendUTF8(out, toCodePoint(static_cast<unsigned char>(c)));
    return out;
}

bool fromUTF8(std::string_view utf8, std::string& out, char replacement)
{
    // Cleared before the input is read, so utf8 must not be a view of out.
    out.clear();
    out.reserve(utf8.size());
    bool exact = true;
    for (size_t pos = 0; pos < utf8.size();) {
        char32_t cp = 0;
        size_t length = 1;
        // A valid character that Mac Roman lacks is skipped whole and gives one replacement, while
        // malformed input gives one per byte: a cut-off 0xE2 0x82 at the end becomes two.
        int byte = decodeUTF8(utf8, pos, cp, length) ? fromCodePoint(cp) : -1;
        if (byte < 0) {
            out += replacement;
            exact = false;
        } else {
            out += char(byte);
        }
        pos += length;
    }
    return exact;
}

} // namespace QZ::GP::MacRoman
