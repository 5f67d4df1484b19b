/*
 * Checks comparison, case mapping, length-prefixed strings and conversion between UTF-8 and
 * single-byte encodings against literal bytes. Output buffers are first filled with 0x77, which
 * separates the bytes a helper writes from those it leaves alone.
 */
#include "gp/src/Common/StringHelpers_GP.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace StringHelpers_test {

using namespace QZ::GP;

// The third argument turns case sensitivity on: then 'a' (0x61) sorts after 'A' (0x41). A prefix
// sorts before the longer string. Only the sign of the result is relied on.
TEST(StringHelpers, CaseInsensitiveCompare)
{
    EXPECT_LT(cstrcmpc("abc", "ABD", false), 0);
    EXPECT_EQ(cstrcmpc("abc", "ABC", false), 0);
    EXPECT_GT(cstrcmpc("abc", "ABC", true), 0);
    EXPECT_LT(cstrcmpc("ab", "abc", false), 0);
    EXPECT_GT(cstrcmpc("abc", "AB", false), 0);
    // Bytes from 0x80 on count as negative and order before ASCII.
    EXPECT_LT(cstrcmpc("\x8A", "a", false), 0);
    EXPECT_EQ(cstrcmpc("\x8A", "\x8A", false), 0);
}

TEST(StringHelpers, CaseMappingInPlaceTouchesOnlyAsciiLetters)
{
    // An array, not a pointer to a literal, because the mapping writes into it.
    char text[] = "Amp 12\x8A!";
    cstrupr(text);
    EXPECT_STREQ(text, "AMP 12\x8A!");
    cstrlwr(text);
    EXPECT_STREQ(text, "amp 12\x8A!");
}

// This overload clears the unused rest of the 256 bytes, so out[3] is 0 after "ab".
TEST(StringHelpers, PascalStringsFromCStrings)
{
    unsigned char out[256];
    std::memset(out, 0x77, sizeof out);
    const std::string longText(300, 'z');
    setPascalString(longText.c_str(), out);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), 255), std::string(255, 'z'));

    std::memset(out, 0x77, sizeof out);
    setPascalString("", out);
    EXPECT_EQ(out[0], 0);
    for (int i = 1; i < 256; ++i)
        ASSERT_EQ(out[i], 0) << i;

    std::memset(out, 0x77, sizeof out);
    setPascalString("ab", out);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[3], 0);
}

// Unlike the C string overload, this one leaves out[3] at 0x77. Both cut at 255 characters.
TEST(StringHelpers, PascalStringsFromStdStringLeaveTheRest)
{
    unsigned char out[256];
    std::memset(out, 0x77, sizeof out);
    setPascalString(std::string("ab"), out);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 'a');
    EXPECT_EQ(out[3], 0x77);
    EXPECT_EQ(makeString(out), "ab");
    setPascalString(std::string(400, 'k'), out);
    EXPECT_EQ(makeString(out), std::string(255, 'k'));
}

// The cast picks the Pascal string overload. The 'x' behind a zero length must not leak into the
// result.
TEST(StringHelpers, MakeStringOfNullOrEmpty)
{
    EXPECT_EQ(makeString(static_cast<const unsigned char*>(nullptr)), "");
    const unsigned char empty[2] = {0, 'x'};
    EXPECT_EQ(makeString(empty), "");
}

// Covers each byte value except NUL. The round trip works only if no two bytes map to the same
// character.
TEST(StringHelpers, MacRomanRoundTripsThroughPlatformText)
{
    std::string all;
    for (int c = 1; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    const std::string utf8 = makePlatformString(all, eStringEncodingMacRoman);
    EXPECT_EQ(makeString(utf8, eStringEncodingMacRoman), all);
    // Known characters: 0x8A is a-diaeresis, 0xDB the euro sign.
    EXPECT_EQ(makePlatformString("\x8A\xDB", eStringEncodingMacRoman), "\xC3\xA4\xE2\x82\xAC");
}

TEST(StringHelpers, PlatformTextThatDoesNotFitBecomesQuestionMarks)
{
    struct Case {
        const char* utf8;
        int encoding;
        const char* expected;
    };
    const Case cases[] = {
        {"A\xE4\xB8\xAD" "B", eStringEncodingMacRoman, "A?B"},  // CJK character
        {"\xC3\xA4", eStringEncodingISOLatin1, "\xE4"},
        {"\xE2\x82\xAC", eStringEncodingISOLatin1, "?"},
        {"\xC3\xA4", eStringEncodingASCII, "?"},
        {"\xC0\x80x", eStringEncodingMacRoman, "??x"},           // overlong NUL
        {"\xED\xA0\x80", eStringEncodingMacRoman, "???"},         // surrogate
        {"\xE2\x82", eStringEncodingMacRoman, "??"},              // cut short
        {"\xC3\xA4", eStringEncodingUTF8, "\xC3\xA4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(makeString(c.utf8, c.encoding), c.expected) << c.utf8;
}

}  // namespace StringHelpers_test
