#include "uia/src/Services/KeyTables_UIA.h"

#include "uia/src/Services/KeyboardLayout_UIA.h"

#include <algorithm>

namespace QZ::UIA::DETAIL {

namespace {

struct tKeyPair {
    uint8_t layer;
    uint8_t mac;
};

// Keys whose layer code and Mac key are the same on every layout.
constexpr tKeyPair kSpecialKeys[] = {
    {1, 53},    // Escape
    {2, 50},    // grave accent
    {3, 27},    // minus
    {4, 24},    // equals
    {5, 51},    // backspace
    {6, 48},    // tab
    {7, 33},    // left bracket
    {8, 30},    // right bracket
    {10, 41},   // semicolon
    {11, 39},   // apostrophe
    {12, 42},   // backslash
    {13, 36},   // return
    {15, 43},   // comma
    {16, 47},   // period
    {17, 44},   // slash
    {19, 49},   // space
    {21, 117},  // forward delete
    {22, 115},  // home
    {23, 119},  // end
    {24, 116},  // page up
    {25, 121},  // page down
    {128, 71},  // keypad clear
    {129, 126}, // up arrow
    {130, 125}, // down arrow
    {131, 123}, // left arrow
    {132, 124}, // right arrow
    {154, 75},  // keypad divide
    {155, 67},  // keypad multiply
    {156, 78},  // keypad minus
    {157, 69},  // keypad plus
    {158, 65},  // keypad decimal point
    {159, 76},  // keypad enter
    {160, 81},  // keypad equals
};

// US keyboard positions of the letters A..Z.
constexpr uint8_t kLetterPositions[26] = {0,  11, 8,  2,  14, 3,  5,  4,  34, 38, 40, 37, 46,
                                          45, 31, 35, 12, 15, 1,  17, 32, 9,  13, 7,  16, 6};
// Mac keys of the digits 0..9, the keypad digits 0..9 and F1..F12.
constexpr uint8_t kDigitKeys[10] = {29, 18, 19, 20, 21, 23, 22, 26, 28, 25};
constexpr uint8_t kKeypadDigitKeys[10] = {82, 83, 84, 85, 86, 87, 88, 89, 91, 92};
constexpr uint8_t kFunctionKeys[12] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111};

constexpr uint32_t kFirstKeypadDigit = 144;
constexpr uint32_t kFirstFunctionKey = 161;

} // namespace

KeyTables::KeyTables()
{
    std::fill(std::begin(m_uiaToMacOS), std::end(m_uiaToMacOS), -1);
    std::fill(std::begin(m_macOSToUIA), std::end(m_macOSToUIA), -1);
    std::fill(std::begin(m_uiaToScanCode), std::end(m_uiaToScanCode), -1);
    std::fill(std::begin(m_scanCodeToUIA), std::end(m_scanCodeToUIA), -1);
}

void KeyTables::add(uint32_t layerKey, uint32_t macKey, bool position)
{
    if (layerKey >= uint32_t(kLayerKeyCount) || macKey >= uint32_t(kMacKeyCount))
        return;
    m_uiaToMacOS[layerKey] = int32_t(macKey);
    m_macOSToUIA[macKey] = int32_t(layerKey);
    if (position) {
        m_uiaToScanCode[layerKey] = int32_t(macKey);
        m_scanCodeToUIA[macKey] = int32_t(layerKey);
    }
}

void KeyTables::build(const KeyboardLayout* layout)
{
    for (const tKeyPair& k : kSpecialKeys)
        add(k.layer, k.mac, true);
    if (layout)
        addLayoutLetters(*layout);
    for (uint32_t i = 0; i < 26; ++i) {
        m_uiaToScanCode['A' + i] = kLetterPositions[i];
        m_scanCodeToUIA[kLetterPositions[i]] = int32_t('A' + i);
    }
    for (uint32_t i = 0; i < 10; ++i) {
        add('0' + i, kDigitKeys[i], true);
        add(kFirstKeypadDigit + i, kKeypadDigitKeys[i], true);
    }
    for (uint32_t i = 0; i < 12; ++i)
        add(kFirstFunctionKey + i, kFunctionKeys[i], true);
}

void KeyTables::addLayoutLetters(const KeyboardLayout& layout)
{
    // Level by level, key by key: the first key that types a capital letter
    // gets it, so capitals of a layout whose first level types small letters
    // come from its shifted level.
    for (int level = 0; level < layout.getLevelCount(); ++level) {
        for (int key = 0; key < KeyboardLayout::kKeyCount; ++key) {
            const uint8_t c = layout.getCharacter(level, key);
            if (c >= 'A' && c <= 'Z' && m_uiaToMacOS[c] < 0)
                add(c, uint32_t(key), false);
        }
    }
}

uint32_t KeyTables::macOSToUIA(uint32_t macKey, uint32_t& positionKey) const
{
    if (macKey >= uint32_t(kMacKeyCount)) {
        positionKey = kNoKey;
        return kNoKey;
    }
    positionKey = uint32_t(m_scanCodeToUIA[macKey]);
    return uint32_t(m_macOSToUIA[macKey]);
}

uint32_t KeyTables::UIAToMacOS(uint32_t layerKey) const
{
    return layerKey < uint32_t(kLayerKeyCount) ? uint32_t(m_uiaToMacOS[layerKey]) : kNoKey;
}

uint32_t KeyTables::UIAToScanCode(uint32_t layerKey) const
{
    return layerKey < uint32_t(kLayerKeyCount) ? uint32_t(m_uiaToScanCode[layerKey]) : kNoKey;
}

} // namespace QZ::UIA::DETAIL
