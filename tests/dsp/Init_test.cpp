/*
 * Checks the library's start-up: init() accepts a matching version and flavour once, fills the
 * shared SIMD constants, and may run again only after deInit(). Mismatches end the process, so
 * they run as death tests.
 */
#include "dsp/src/Init_DSP.h"

#include "dsp/src/SIMDVars_DSP.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

namespace Init_test {

using QZ::DSP::Lib;

namespace {

// Leaves the library as it found it, so tests do not depend on their order.
class LibTest : public ::testing::Test {
protected:
    // Also runs when nothing was initialised, so deInit() has to accept that state.
    void SetUp() override { Lib::deInit(); }
    void TearDown() override { Lib::deInit(); }
};

} // namespace

TEST_F(LibTest, InitOnceFillsTheConstantVectors)
{
    EXPECT_EQ(Lib::getCompiledVersion(), 0x01010000);
    EXPECT_EQ(Lib::getCompiledFlavour(), 69);
    EXPECT_FALSE(Lib::isInitialized());
    // Clears a constant that an earlier init() may have left behind, so that the value read below
    // must come from this one.
    QZ::DSP::SIMDVars::s_SIMDVars.v[QZ::DSP::SIMDVars::eThree] = _mm_setzero_ps();
    EXPECT_TRUE(Lib::init(0x01010000, 69));
    EXPECT_TRUE(Lib::isInitialized());
    EXPECT_EQ(_mm_cvtss_f32(QZ::DSP::SIMDVars::three()), 3.0f);
    Lib::deInit();
    EXPECT_FALSE(Lib::isInitialized());
    EXPECT_TRUE(Lib::init(0x01010000, 69)); // again after deInit
}

TEST_F(LibTest, FlavourLowBitsAreReadAsSigned16)
{
    Lib::checkVersionAndFlavour(0x01010000, 69);
    Lib::checkVersionAndFlavour(0x01010000, 0x0045);
}

using LibDeathTest = LibTest;

TEST_F(LibDeathTest, MismatchesAreBrokenInvariants)
{
    // The statement runs in a child process, so its first init() does not carry over to the checks
    // below.
    EXPECT_EXIT(
        {
            Lib::init(0x01010000, 69);
            Lib::init(0x01010000, 69);
        },
        ::testing::ExitedWithCode(1), "Error dsp/src/Init_DSP:56");
    // The low 16 bits are 69, so the flavour matches and the check on the upper bits refuses it.
    EXPECT_EXIT(Lib::init(0x01010000, 0x10045), ::testing::ExitedWithCode(1), "Error dsp/src/Init_DSP:102");
    EXPECT_EXIT(Lib::init(0x01010001, 69), ::testing::ExitedWithCode(1), "Error dsp/src/Init_DSP:96");
    EXPECT_EXIT(Lib::init(0x01010000, 70), ::testing::ExitedWithCode(1), "Error dsp/src/Init_DSP:99");
    EXPECT_EXIT(Lib::init(0x01010000, 0xFFFF0045 - 0x100000000LL), ::testing::ExitedWithCode(1),
                "Error dsp/src/Init_DSP:102");
    // As signed 16 bits 0xFFC5 is -59, so the flavour comparison itself fails.
    EXPECT_EXIT(Lib::checkVersionAndFlavour(0x01010000, 0xFFC5), ::testing::ExitedWithCode(1),
                "Error dsp/src/Init_DSP:99");
}

}  // namespace Init_test
