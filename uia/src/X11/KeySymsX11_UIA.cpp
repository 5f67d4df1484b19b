#include "uia/src/X11/KeySymsX11_UIA.h"

#include "gp/src/Common/StringHelpers_GP.h"

#include <map>

namespace QZ::UIA::DETAIL {

namespace {

// Key symbols outside Unicode and the characters a Mac keyboard types for
// those keys.
constexpr struct {
    uint32_t keySym;
    uint8_t character;
} kFunctionKeyCharacters[] = {
    {0xFF08, 0x08}, // BackSpace
    {0xFF09, 0x09}, // Tab
    {0xFE20, 0x09}, // ISO_Left_Tab (Shift+Tab)
    {0xFF0D, 0x0D}, // Return
    {0xFF8D, 0x03}, // KP_Enter
    {0xFF1B, 0x1B}, // Escape
    {0xFF7F, 0x1B}, // Num_Lock: the keypad's clear key
    {0xFFFF, 0x7F}, // Delete (forward)
    {0xFF9F, 0x7F}, // KP_Delete
    {0xFF50, 0x01}, // Home
    {0xFF95, 0x01}, // KP_Home
    {0xFF57, 0x04}, // End
    {0xFF9C, 0x04}, // KP_End
    {0xFF55, 0x0B}, // Page_Up
    {0xFF9A, 0x0B}, // KP_Page_Up
    {0xFF56, 0x0C}, // Page_Down
    {0xFF9B, 0x0C}, // KP_Page_Down
    {0xFF63, 0x05}, // Insert: the help key
    {0xFF9E, 0x05}, // KP_Insert
    {0xFF51, 0x1C}, // Left
    {0xFF96, 0x1C}, // KP_Left
    {0xFF53, 0x1D}, // Right
    {0xFF98, 0x1D}, // KP_Right
    {0xFF52, 0x1E}, // Up
    {0xFF97, 0x1E}, // KP_Up
    {0xFF54, 0x1F}, // Down
    {0xFF99, 0x1F}, // KP_Down
    {0xFFAA, '*'},  {0xFFAB, '+'}, {0xFFAD, '-'}, {0xFFAE, '.'}, {0xFFAF, '/'}, {0xFFBD, '='},
};

constexpr uint32_t kFirstKeypadDigit = 0xFFB0; // KP_0 .. KP_9
constexpr uint32_t kFirstFunctionKey = 0xFFBE; // F1 .. F35
constexpr uint32_t kLastFunctionKey = 0xFFE0;
constexpr uint8_t kFunctionKeyCharacter = 0x10;
constexpr uint32_t kUnicodeKeySym = 0x01000000;

} // namespace

uint8_t KeySymsX11::unicodeToMacRoman(uint32_t codePoint)
{
    if (codePoint < 0x80)
        return uint8_t(codePoint);
    static const std::map<uint32_t, uint8_t> s_fromUnicode = [] {
        std::map<uint32_t, uint8_t> table;
        for (uint32_t c = 0x80; c < 0x100; ++c)
            table.emplace(GP::macRomanToUnicode(uint8_t(c)), uint8_t(c));
        return table;
    }();
    auto found = s_fromUnicode.find(codePoint);
    return found == s_fromUnicode.end() ? 0 : found->second;
}

uint8_t KeySymsX11::toMacRoman(unsigned long keySym)
{
    if ((keySym >= 0x20 && keySym <= 0x7E) || (keySym >= 0xA0 && keySym <= 0xFF))
        return unicodeToMacRoman(uint32_t(keySym)); // Latin-1 symbols are their code points
    if ((keySym & 0xFF000000) == kUnicodeKeySym)
        return unicodeToMacRoman(uint32_t(keySym & 0x00FFFFFF));
    if (keySym >= kFirstKeypadDigit && keySym < kFirstKeypadDigit + 10)
        return uint8_t('0' + (keySym - kFirstKeypadDigit));
    if (keySym >= kFirstFunctionKey && keySym <= kLastFunctionKey)
        return kFunctionKeyCharacter;
    for (const auto& entry : kFunctionKeyCharacters)
        if (entry.keySym == keySym)
            return entry.character;
    return 0;
}

} // namespace QZ::UIA::DETAIL
