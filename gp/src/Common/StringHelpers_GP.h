// C-string and length-prefixed string helpers, and the conversion between
// the system's own 8-bit text and the platform's text. The system keeps its
// strings in Mac Roman; the platform (file paths, window titles, clipboard,
// terminal) speaks UTF-8, so platform strings here are UTF-8 text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace QZ::GP {

// Text encodings, numbered as the platform numbers them.
enum eStringEncoding : int {
    eStringEncodingMacRoman = 0,
    eStringEncodingISOLatin1 = 0x0201,
    eStringEncodingASCII = 0x0600,
    eStringEncodingUTF8 = 0x08000100,
};

// Map each byte in place through the C library's lower/upper-case mapping.
void cstrlwr(char* s);
void cstrupr(char* s);

// Case-sensitive: strcmp. Otherwise compares the upper-case forms of the
// characters taken as signed bytes, so bytes from 0x80 on order before
// ASCII; the result is the difference at the first pair that differs.
int cstrcmpc(const char* a, const char* b, bool caseSensitive);

// Length byte (capped at 255) and the characters, NUL-filled to 255 bytes.
void setPascalString(const char* s, unsigned char (&out)[256]);
// Length byte (capped at 255) and that many characters; the rest of the
// array is left as it was.
void setPascalString(const std::string& s, unsigned char (&out)[256]);

// The string of a length-prefixed string; empty for null or length 0.
std::string makeString(const unsigned char* p);

// The text of a platform (UTF-8) string in the given encoding. Characters
// that the encoding cannot hold, and malformed UTF-8, become '?'.
std::string makeString(std::string_view platformText, int encoding);
// The platform (UTF-8) text of a string in the given encoding.
std::string makePlatformString(std::string_view text, int encoding);

// The Unicode code point of one Mac Roman character.
uint32_t macRomanToUnicode(uint8_t c);

} // namespace QZ::GP
