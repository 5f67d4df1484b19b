// Pieces of Turtle text the generator writes: string literals, numbers that
// read back as the same float, and base64 for binary state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane_ttl {

// A Turtle string literal (control characters, line breaks and tabs among
// them, become spaces).
std::string literal(const std::string& text);
// A decimal or double literal that lilv reads back as exactly value.
std::string number(float value);
// RFC 4648 base64 on one line (an xsd:base64Binary literal has no breaks).
std::string base64(const std::vector<uint8_t>& bytes);

} // namespace korvane_ttl
