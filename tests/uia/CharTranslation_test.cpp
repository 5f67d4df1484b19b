#include "uia/src/Services/CharTranslation_UIA.h"

#include <gtest/gtest.h>

#include <iconv.h>

namespace CharTranslation_test {

using QZ::UIA::CharTranslation;

namespace {

// What iconv makes of one Mac Roman byte in Windows-1252; the byte itself
// when there is no equivalent.
uint8_t viaIconv(iconv_t cd, uint8_t mac)
{
    char in = char(mac), out = 0;
    char* inPtr = &in;
    char* outPtr = &out;
    size_t inLeft = 1, outLeft = 1;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || outLeft != 0)
        return mac;
    return uint8_t(out);
}

} // namespace

TEST(CharTranslation, TableEqualsTheConverterOutput)
{
    iconv_t cd = iconv_open("CP1252", "MACINTOSH");
    ASSERT_NE(cd, iconv_t(-1));
    for (int mac = 0x80; mac <= 0xFF; ++mac)
        EXPECT_EQ(CharTranslation::s_arrMacToWin[mac - 0x80], viaIconv(cd, uint8_t(mac))) << std::hex << mac;
    iconv_close(cd);
    // Spot checks: Ä, the bullet, the ligature œ; ≠ has no equivalent.
    EXPECT_EQ(CharTranslation::s_arrMacToWin[0x80 - 0x80], 0xC4);
    EXPECT_EQ(CharTranslation::s_arrMacToWin[0xA5 - 0x80], 0x95);
    EXPECT_EQ(CharTranslation::s_arrMacToWin[0xCF - 0x80], 0x9C);
    EXPECT_EQ(CharTranslation::s_arrMacToWin[0xAD - 0x80], 0xAD);
    EXPECT_EQ(CharTranslation::GetSystemEncoding(), CharTranslation::kMacRomanEncoding);
}

}  // namespace CharTranslation_test
