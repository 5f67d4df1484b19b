/*
 * Converts text between 8-bit encodings and UTF-8, and handles C strings and length-prefixed
 * strings. Towards an 8-bit encoding, makeString() decodes one code point at a time and looks up
 * its byte; the other way, makePlatformString() maps each byte to a code point and encodes that.
 * Both directions share one Mac Roman table, searched by value one way and indexed the other, so
 * they stay inverse to each other. The functions keep no state between calls.
 */
#include "gp/src/Common/StringHelpers_GP.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace QZ::GP {

namespace {

// Unicode code points of the Mac Roman bytes 0x80..0xFF.
constexpr uint16_t kMacRomanHigh[128] = {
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

// Lies above 0x10FFFF, the highest code point the decoder accepts, so no decoded character can be
// mistaken for it.
constexpr uint32_t kInvalid = 0xFFFFFFFF;

// Decodes one UTF-8 character at text[i], advancing i; kInvalid for a
// malformed, overlong or surrogate sequence (which then skips one byte).
uint32_t decodeUtf8(std::string_view text, size_t& i)
{
    // The caller must ensure that i is below the size. From here i stands just past the lead byte
    // and moves again only on success, which is how a bad sequence skips one byte: a cut-off E2 82
    // gives two invalid results, one for each byte.
    const uint8_t lead = static_cast<uint8_t>(text[i++]);
    if (lead < 0x80)
        return lead;
    int extra;
    uint32_t cp;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return kInvalid;
    }
    // Tested before the loop so that a sequence cut off by the end of the text is not read past
    // it.
    if (i + static_cast<size_t>(extra) > text.size())
        return kInvalid;
    for (int k = 0; k < extra; ++k) {
        const uint8_t c = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
        if ((c & 0xC0) != 0x80)
            return kInvalid;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    // The minimum for each length rejects overlong forms: C0 80 decodes to 0, below the 0x80 that
    // two bytes must reach.
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kInvalid;
    i += static_cast<size_t>(extra);
    return cp;
}

void appendUtf8(std::string& out, uint32_t cp)
{
    // The ranges mirror the decoder's minimums, so each code point gets its shortest form: 0x20AC
    // falls in the three-byte branch and becomes E2 82 AC.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The byte of a code point in an 8-bit encoding, or '?' when it has none.
char encodeByte(uint32_t cp, int encoding)
{
    if (cp < 0x80)
        return static_cast<char>(cp);
    switch (encoding) {
    case eStringEncodingMacRoman:
        // The position in the table gives the byte: 0x20AC is found at index 0x5B and returns
        // 0xDB.
        for (int k = 0; k < 128; ++k) {
            if (kMacRomanHigh[k] == cp)
                return static_cast<char>(0x80 + k);
        }
        return '?';
    case eStringEncodingISOLatin1:
        return cp < 0x100 ? static_cast<char>(cp) : '?';
    default:
        return '?';
    }
}

} // namespace

void cstrlwr(char* s)
{
    // Null is accepted and does nothing. The cast to unsigned char is needed because tolower is
    // undefined for negative values other than EOF, which a signed char from 0x80 on would give.
    for (; s && *s; ++s)
        *s = static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
}

void cstrupr(char* s)
{
    for (; s && *s; ++s)
        *s = static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
}

int cstrcmpc(const char* a, const char* b, bool caseSensitive)
{
    // Both pointers must be valid, as neither branch tests for null. The two modes order high
    // bytes differently: strcmp compares unsigned bytes and puts them after ASCII, the other
    // branch before it.
    if (caseSensitive)
        return std::strcmp(a, b);
    // Bytes from 0x80 on stay negative; only non-negative values go through
    // the mapping (it is not defined for negative ones).
    const auto upper = [](char c) {
        const int v = static_cast<signed char>(c);
        return v >= 0 ? std::toupper(v) : v;
    };
    // The difference is tested before the terminator, so a shorter string ends the loop too: "a"
    // against "AB" gives 0 - 66 = -66.
    for (;; ++a, ++b) {
        const int ca = upper(*a);
        const int cb = upper(*b);
        if (ca != cb)
            return ca - cb;
        if (ca == 0)
            return 0;
    }
}

void setPascalString(const char* s, unsigned char (&out)[256])
{
    // Null gives length 0. The cap keeps the count within the length byte and the copy within the
    // 255 bytes after it.
    const size_t n = s ? std::min<size_t>(std::strlen(s), 255) : 0;
    out[0] = static_cast<unsigned char>(n);
    std::memset(out + 1, 0, 255);
    if (n != 0)
        std::memcpy(out + 1, s, n);
}

void setPascalString(const std::string& s, unsigned char (&out)[256])
{
    // The size is taken from the string object, so embedded NUL characters are counted and copied,
    // unlike in the C-string overload.
    const size_t n = std::min<size_t>(s.size(), 255);
    out[0] = static_cast<unsigned char>(n);
    if (n != 0)
        std::memcpy(out + 1, s.data(), n);
}

std::string makeString(const unsigned char* p)
{
    if (p == nullptr || p[0] == 0)
        return std::string();
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

std::string makeString(std::string_view platformText, int encoding)
{
    if (encoding == eStringEncodingUTF8)
        return std::string(platformText);
    std::string out;
    // Enough for the whole result, since each step consumes at least one input byte and appends
    // exactly one.
    out.reserve(platformText.size());
    for (size_t i = 0; i < platformText.size();) {
        const uint32_t cp = decodeUtf8(platformText, i);
        out.push_back(cp == kInvalid ? '?' : encodeByte(cp, encoding));
    }
    return out;
}

std::string makePlatformString(std::string_view text, int encoding)
{
    // UTF-8 is copied as it stands, without a check for malformed sequences.
    if (encoding == eStringEncodingUTF8)
        return std::string(text);
    std::string out;
    // Only a starting size: a high byte can grow to two or three bytes, as Mac Roman 0xDB does,
    // and the string then expands.
    out.reserve(text.size());
    for (const char ch : text) {
        const uint8_t c = static_cast<uint8_t>(ch);
        if (c < 0x80)
            out.push_back(ch);
        else if (encoding == eStringEncodingMacRoman)
            appendUtf8(out, macRomanToUnicode(c));
        else if (encoding == eStringEncodingISOLatin1)
            appendUtf8(out, c);
        else
            out.push_back('?');
    }
    return out;
}

uint32_t macRomanToUnicode(uint8_t c)
{
    // The table starts at 0x80, hence the offset: 0x8A reads entry 10, which is 0x00E4.
    return c < 0x80 ? c : kMacRomanHigh[c - 0x80];
}

} // namespace QZ::GP
