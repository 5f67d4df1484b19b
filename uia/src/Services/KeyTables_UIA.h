// The layer's key codes and their Mac virtual key codes, in two maps: the
// layout map (the key that produces the code on the keyboard layout in use)
// and the position map (the key at the code's place on a US keyboard). Each
// map goes both ways: 173 layer codes and 256 Mac keys, -1 for none.
#pragma once

#include <cstdint>

namespace QZ::UIA::DETAIL {

class KeyboardLayout;

class KeyTables {
public:
    static constexpr int kLayerKeyCount = 173;
    static constexpr int kMacKeyCount = 256;
    static constexpr uint32_t kNoKey = 0xFFFFFFFF;

    KeyTables(); // every entry -1

    // Enters the pair in the layout map and, with position, the position map.
    void add(uint32_t layerKey, uint32_t macKey, bool position);
    // Fills both maps: the special keys, the letters of the layout (none
    // without one), then the fixed letter positions, digits, keypad and
    // function keys.
    void build(const KeyboardLayout* layout);

    // The layout map's layer code of the Mac key and, in positionKey, the
    // position map's; kNoKey for none (also for a key above 255).
    uint32_t macOSToUIA(uint32_t macKey, uint32_t& positionKey) const;
    // The Mac key that produces the layer code; kNoKey for none.
    uint32_t UIAToMacOS(uint32_t layerKey) const;
    uint32_t UIAToScanCode(uint32_t layerKey) const;

private:
    void addLayoutLetters(const KeyboardLayout& layout);

    int32_t m_uiaToMacOS[kLayerKeyCount];
    int32_t m_macOSToUIA[kMacKeyCount];
    int32_t m_uiaToScanCode[kLayerKeyCount];
    int32_t m_scanCodeToUIA[kMacKeyCount];
};

} // namespace QZ::UIA::DETAIL
