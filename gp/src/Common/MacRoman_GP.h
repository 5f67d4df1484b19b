// The system's 8-bit text encoding (Mac Roman) and its conversion to and from
// UTF-8, used where the system's own strings meet Linux (file paths, window
// titles, clipboard, terminal output).
#pragma once

#include <string>
#include <string_view>

namespace QZ::GP::MacRoman {

// The Unicode code point of a Mac Roman byte (bytes below 0x80 are ASCII).
char32_t toCodePoint(unsigned char c);

// The Mac Roman byte of a code point, or -1 when Mac Roman has none.
int fromCodePoint(char32_t cp);

// Appends the UTF-8 encoding of a code point.
void appendUTF8(std::string& out, char32_t cp);

// Decodes one UTF-8 sequence at text[pos]: its code point and length. Returns
// false (length 1) for a malformed, overlong or surrogate sequence.
bool decodeUTF8(std::string_view text, size_t pos, char32_t& cp, size_t& length);

// Every Mac Roman text has a UTF-8 form.
std::string toUTF8(std::string_view macRoman);

// Converts UTF-8 to Mac Roman; malformed bytes and characters that Mac Roman
// lacks become the replacement byte. Returns false when anything was replaced.
bool fromUTF8(std::string_view utf8, std::string& out, char replacement = '?');

} // namespace QZ::GP::MacRoman
