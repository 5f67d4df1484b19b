#include "uia/src/X11/KeyCodesX11_UIA.h"

#include <array>

namespace QZ::UIA::DETAIL {

namespace {

// X key codes are the kernel's scan codes plus this offset.
constexpr uint32_t kEvdevOffset = 8;

struct tKeyPlace {
    uint8_t evdev; // the kernel's scan code (linux/input-event-codes.h)
    uint8_t mac;   // the Mac virtual key at the same place
};

constexpr tKeyPlace kKeyPlaces[] = {
    {1, 53},    // Escape
    {2, 18},    {3, 19},  {4, 20},  {5, 21},  {6, 23},  {7, 22},  {8, 26},  {9, 28},  {10, 25}, {11, 29}, // 1..0
    {12, 27},   // minus
    {13, 24},   // equals
    {14, 51},   // backspace
    {15, 48},   // tab
    {16, 12},   {17, 13}, {18, 14}, {19, 15}, {20, 17}, {21, 16}, {22, 32}, {23, 34}, {24, 31}, {25, 35}, // Q..P
    {26, 33},   // left bracket
    {27, 30},   // right bracket
    {28, 36},   // return
    {30, 0},    {31, 1},  {32, 2},  {33, 3},  {34, 5},  {35, 4},  {36, 38}, {37, 40}, {38, 37}, // A..L
    {39, 41},   // semicolon
    {40, 39},   // apostrophe
    {41, 50},   // grave accent
    {43, 42},   // backslash
    {44, 6},    {45, 7},  {46, 8},  {47, 9},  {48, 11}, {49, 45}, {50, 46}, // Z..M
    {51, 43},   // comma
    {52, 47},   // period
    {53, 44},   // slash
    {55, 67},   // keypad multiply
    {57, 49},   // space
    {59, 122},  {60, 120}, {61, 99}, {62, 118}, {63, 96}, {64, 97}, {65, 98}, {66, 100}, {67, 101}, {68, 109}, // F1..F10
    {69, 71},   // Num Lock: the keypad's clear key
    {71, 89},   {72, 91}, {73, 92}, // keypad 7 8 9
    {74, 78},   // keypad minus
    {75, 86},   {76, 87}, {77, 88}, // keypad 4 5 6
    {78, 69},   // keypad plus
    {79, 83},   {80, 84}, {81, 85}, // keypad 1 2 3
    {82, 82},   // keypad 0
    {83, 65},   // keypad decimal point
    {86, 10},   // the ISO key left of Z
    {87, 103},  {88, 111}, // F11, F12
    {96, 76},   // keypad enter
    {98, 75},   // keypad divide
    {102, 115}, // home
    {103, 126}, // up
    {104, 116}, // page up
    {105, 123}, // left
    {106, 124}, // right
    {107, 119}, // end
    {108, 125}, // down
    {109, 121}, // page down
    {110, 114}, // insert: the Mac's help key
    {111, 117}, // forward delete
    {117, 81},  // keypad equals
};

struct tKeyMaps {
    std::array<uint32_t, 256> toMac{};
    std::array<uint32_t, 128> toX{};
};

const tKeyMaps& keyMaps()
{
    static const tKeyMaps s_maps = [] {
        tKeyMaps maps;
        maps.toMac.fill(KeyCodesX11::kNoKey);
        for (const tKeyPlace& place : kKeyPlaces) {
            maps.toMac[place.evdev + kEvdevOffset] = place.mac;
            maps.toX[place.mac] = place.evdev + kEvdevOffset;
        }
        return maps;
    }();
    return s_maps;
}

} // namespace

uint32_t KeyCodesX11::toMacKey(uint32_t xKeyCode)
{
    return xKeyCode < 256 ? keyMaps().toMac[xKeyCode] : kNoKey;
}

uint32_t KeyCodesX11::toXKeyCode(uint32_t macKey)
{
    return macKey < 128 ? keyMaps().toX[macKey] : 0;
}

} // namespace QZ::UIA::DETAIL
