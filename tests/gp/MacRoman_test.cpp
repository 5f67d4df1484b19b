/*
 * Checks conversion between Mac Roman and UTF-8 in both directions, including input that must be
 * refused.
 */
#include "gp/src/Common/MacRoman_GP.h"

#include <gtest/gtest.h>

using QZ::GP::MacRoman;

TEST(MacRoman, EveryByteRoundTripsThroughUtf8)
{
    std::string all;
    // Includes byte 0, so the conversion must go by the string's length and not stop at a
    // terminator.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    std::string back;
    ASSERT_TRUE(MacRoman::fromUtf8(MacRoman::toUtf8(all), back));
    EXPECT_EQ(back, all);
}

TEST(MacRoman, KnownCharacters)
{
    EXPECT_EQ(MacRoman::toUtf8("\x8A"), "\xC3\xA4");         // ä
    EXPECT_EQ(MacRoman::toUtf8("\xDB"), "\xE2\x82\xAC");     // €
    EXPECT_EQ(MacRoman::toUtf8("\xF0"), "\xEF\xA3\xBF");     // apple sign
    EXPECT_EQ(MacRoman::toUtf8("plain"), "plain");
}

TEST(MacRoman, RefusesWhatItCannotConvert)
{
    const char* bad[] = {
        "\xFF",                  // not UTF-8
        "\xC3",                  // cut sequence
        "\xC0\xAF",              // overlong '/'
        "\xED\xA0\x80",          // surrogate
        "\xE4\xB8\xAD",          // a character Mac Roman lacks
        "\xF0\x9F\x8E\xB8",      // beyond the basic plane
    };
    for (const char* text : bad) {
        // A preset value shows that a refused conversion leaves the output alone, even when it
        // fails partway.
        std::string out = "untouched";
        EXPECT_FALSE(MacRoman::fromUtf8(text, out)) << text;
        EXPECT_EQ(out, "untouched");
    }
}
