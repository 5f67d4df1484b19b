#include "uia/src/Services/KeyTables_UIA.h"
#include "uia/src/Services/KeyboardLayout_UIA.h"
#include "uia/src/Services/Keys_UIA.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>

namespace KeyTables_test {

using QZ::UIA::DETAIL::KeyboardLayout;
using QZ::UIA::DETAIL::KeyTables;

namespace {

constexpr uint32_t kNone = KeyTables::kNoKey;

// A layout given as the characters of Mac keys 0.. on its first level; the
// shifted level types the capitals of the same keys.
class TestLayout : public KeyboardLayout {
public:
    explicit TestLayout(const std::string& unshifted)
    {
        for (size_t i = 0; i < unshifted.size() && i < 128; ++i) {
            m_levels[0][i] = uint8_t(unshifted[i] == '.' ? 0 : unshifted[i]);
            m_levels[1][i] = uint8_t(std::toupper(uint8_t(m_levels[0][i])));
        }
    }
    int getLevelCount() const override { return 2; }
    uint8_t getCharacter(int level, int key) const override { return m_levels[size_t(level)][size_t(key)]; }

private:
    std::array<std::array<uint8_t, 128>, 2> m_levels{};
};

// Mac keys 0 to 50 on a US and on a French keyboard ('.' types nothing
// here; digits and punctuation as the layouts have them).
const TestLayout kUS("asdfhgzxcv.bqweryt123465=97-80]ou[ip.lj'k;\\,/nm.\t `");
const TestLayout kFrench("qsdfhgwxcv.bazeryt&e\"'(-)=_!c0$ou^ip.lj'km*;:n,.\t <");

KeyTables build(const KeyboardLayout* layout)
{
    KeyTables t;
    t.build(layout);
    return t;
}

} // namespace

TEST(KeyTables, FixedKeysOnEveryLayout)
{
    struct Case {
        uint32_t layer;
        uint32_t mac;
    };
    const Case cases[] = {
        {1, 53},   {2, 50},   {3, 27},   {4, 24},   {5, 51},   {6, 48},   {7, 33},   {8, 30},   {10, 41},
        {11, 39},  {12, 42},  {13, 36},  {15, 43},  {16, 47},  {17, 44},  {19, 49},  {21, 117}, {22, 115},
        {23, 119}, {24, 116}, {25, 121}, {128, 71}, {129, 126}, {130, 125}, {131, 123}, {132, 124}, {154, 75},
        {155, 67}, {156, 78}, {157, 69}, {158, 65}, {159, 76}, {160, 81}, {'0', 29}, {'1', 18}, {'2', 19},
        {'3', 20}, {'4', 21}, {'5', 23}, {'6', 22}, {'7', 26}, {'8', 28}, {'9', 25}, {144, 82}, {145, 83},
        {146, 84}, {147, 85}, {148, 86}, {149, 87}, {150, 88}, {151, 89}, {152, 91}, {153, 92}, {161, 122},
        {162, 120}, {163, 99}, {164, 118}, {165, 96}, {166, 97}, {167, 98}, {168, 100}, {169, 101}, {170, 109},
        {171, 103}, {172, 111},
    };
    for (const KeyboardLayout* layout : {static_cast<const KeyboardLayout*>(nullptr),
                                         static_cast<const KeyboardLayout*>(&kUS),
                                         static_cast<const KeyboardLayout*>(&kFrench)}) {
        const KeyTables t = build(layout);
        for (const Case& c : cases) {
            EXPECT_EQ(t.UIAToMacOS(c.layer), c.mac) << c.layer;
            EXPECT_EQ(t.UIAToScanCode(c.layer), c.mac) << c.layer;
            uint32_t position;
            const uint32_t layoutKey = t.macOSToUIA(c.mac, position);
            EXPECT_EQ(position, c.layer) << c.mac;
            // The French M sits on the US semicolon's key and takes it over.
            if (!(layout == &kFrench && c.mac == 41)) {
                EXPECT_EQ(layoutKey, c.layer) << c.mac;
            }
        }
        // Codes and keys that are never produced.
        for (uint32_t layer : {0u, 9u, 14u, 18u, 20u, 26u, 47u, 58u, 64u, 91u, 127u, 133u, 143u, 173u, 5000u})
            EXPECT_EQ(t.UIAToMacOS(layer), kNone) << layer;
        for (uint32_t mac : {10u, 114u, 105u, 56u, 55u, 255u, 256u, 100000u}) {
            uint32_t position;
            EXPECT_EQ(t.macOSToUIA(mac, position), kNone) << mac;
            EXPECT_EQ(position, kNone) << mac;
        }
    }
}

TEST(KeyTables, LettersFollowTheLayoutAndKeepTheirUSPositions)
{
    const std::string positions = "A0B11C8D2E14F3G5H4I34J38K40L37M46N45O31P35Q12R15S1T17U32V9W13X7Y16Z6";
    const KeyTables us = build(&kUS);
    const KeyTables fr = build(&kFrench);
    const KeyTables none = build(nullptr);
    for (size_t i = 0; i < positions.size();) {
        const uint32_t letter = uint8_t(positions[i++]);
        uint32_t mac = 0;
        while (i < positions.size() && std::isdigit(uint8_t(positions[i])))
            mac = mac * 10 + uint32_t(positions[i++] - '0');
        EXPECT_EQ(us.UIAToMacOS(letter), mac) << char(letter);
        EXPECT_EQ(us.UIAToScanCode(letter), mac);
        EXPECT_EQ(fr.UIAToScanCode(letter), mac);
        EXPECT_EQ(none.UIAToMacOS(letter), kNone); // no layout: no letters
        uint32_t position;
        EXPECT_EQ(none.macOSToUIA(mac, position), kNone);
        EXPECT_EQ(position, letter);
    }
    // French: A is typed by the key at Q's place, and so on.
    uint32_t position;
    EXPECT_EQ(fr.UIAToMacOS('A'), 12u);
    EXPECT_EQ(fr.macOSToUIA(12, position), uint32_t('A'));
    EXPECT_EQ(position, uint32_t('Q'));
    EXPECT_EQ(fr.UIAToMacOS('Q'), 0u);
    EXPECT_EQ(fr.UIAToMacOS('Z'), 13u);
    EXPECT_EQ(fr.UIAToMacOS('W'), 6u);
    EXPECT_EQ(fr.UIAToMacOS('M'), 41u); // where the US semicolon is
    EXPECT_EQ(fr.macOSToUIA(41, position), uint32_t('M'));
    EXPECT_EQ(position, 10u); // the semicolon's code keeps the position
    EXPECT_EQ(fr.macOSToUIA(46, position), kNone); // the comma key: no letter, no layer code
    EXPECT_EQ(us.macOSToUIA(0, position), uint32_t('A'));
    EXPECT_EQ(position, uint32_t('A'));
}

TEST(KeyTables, FirstKeyFoundWinsLevelByLevel)
{
    // Key 3 types 'B' on the first level; key 1 types 'b' there and 'B'
    // shifted: the first level is searched whole before the second.
    class TwoBs : public KeyboardLayout {
    public:
        int getLevelCount() const override { return 2; }
        uint8_t getCharacter(int level, int key) const override
        {
            if (key == 1)
                return level == 0 ? 'b' : 'B';
            if (key == 3 || key == 5)
                return 'B';
            return 0;
        }
    } layout;
    const KeyTables t = build(&layout);
    EXPECT_EQ(t.UIAToMacOS('B'), 3u);
    uint32_t position;
    EXPECT_EQ(t.macOSToUIA(5, position), kNone); // the later key gets nothing
}

TEST(Keys, InitBuildsTheProcessTablesOnce)
{
    EXPECT_TRUE(QZ::UIA::DETAIL::Keys::init());
    EXPECT_TRUE(QZ::UIA::DETAIL::Keys::isInitialised());
    EXPECT_EQ(QZ::UIA::DETAIL::Keys::UIAToMacOS(161), 122u);
    EXPECT_EQ(QZ::UIA::DETAIL::Keys::UIAToMacOS(9), kNone);
    QZ::UIA::DETAIL::Keys::setLayoutProvider(&kFrench);
    EXPECT_TRUE(QZ::UIA::DETAIL::Keys::init()); // a second init changes nothing
    QZ::UIA::DETAIL::Keys::setLayoutProvider(nullptr);
    uint32_t position;
    EXPECT_EQ(QZ::UIA::DETAIL::Keys::macOSToUIA(53, position), 1u);
    EXPECT_EQ(position, 1u);
}

}  // namespace KeyTables_test
