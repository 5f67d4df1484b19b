// The input level follower: what it follows, its smoothing, its pass-through
// audio, texts and parameters, and its connection to the amp analyser.
#include "ModifierRig.h"

#include "src/components/Modulators/AmpFollower/AmpFollowerAU_COMP.h"
#include "src/components/Modulators/AmpFollower/AmpFollower_COMP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace AmpFollower_test {

using namespace korvane_test;
using QZ::VANE::COMP::AmpFollowerAudioData;

namespace {

// A follower at 44.1 kHz with the default settings, fed block by block.
struct Follower : LoneModifier<AmpFollowerAudioData> {
    Follower()
    {
        data.initData();
        data.setVolume(0.5f); // gain 10
        data.setBias(0.5f);   // offset -0.5
        data.setAttack(0.5f);
        data.setDecay(0.5f);
        // Inputs 0 and 1 are the audio path, 2 and 3 the analyser's signal. The pointers lead into
        // this object's own arrays, so a copied Follower would still read the original's.
        for (int channel = 0; channel < 4; ++channel)
            data.m_pInputs[channel] = in[channel];
    }
    // Runs blocks of 128 frames of constant input; returns the modulator.
    float run(float path, float left, float right, int blocks)
    {
        // The right path gets the opposite sign, so swapped channels would show up in the outputs.
        const float values[4] = {path, -path, left, right};
        for (int channel = 0; channel < 4; ++channel)
            std::fill_n(in[channel], 128, values[channel]);
        // The control rate step follows each block, as the modulator is read only after both. 2000
        // blocks are 256000 frames, almost 6 seconds, which is enough for the level to settle.
        for (int b = 0; b < blocks; ++b) {
            data.doBuffer(128);
            data.onControlRate();
        }
        return modulator.getValue();
    }
    float in[4][128] = {};
};

TEST(AmpFollower, FollowsTheLargerSignedSampleOfTheAnalyser)
{
    Follower follower;
    // Silence gives |0 x 10| - 0.5. The next case tells the signed maximum from the largest
    // magnitude: going by magnitude, -0.9 would give 8.5 and saturate at 1.
    EXPECT_NEAR(follower.run(0.0f, 0.0f, 0.0f, 2000), -0.5f, 1e-4f) << "silence reads the offset";
    // Left -0.9, right -0.1: the larger signed sample is -0.1, |-0.1 x 10| - 0.5.
    EXPECT_NEAR(follower.run(0.0f, -0.9f, -0.1f, 2000), 0.5f, 1e-4f);
    EXPECT_EQ(follower.run(0.0f, 0.9f, 0.0f, 2000), 1.0f) << "a loud input saturates at 1";
    EXPECT_LE(follower.data.getOutput(), 1.0f);
}

TEST(AmpFollower, AudioPassesBitExact)
{
    Follower follower;
    for (int i = 0; i < 128; ++i) {
        follower.in[0][i] = std::sin(0.1f * i) * 0.7f;
        // Values this small vanish in any sum with an ordinary sample, so the exact comparison
        // also catches a tiny offset added on the way.
        follower.in[1][i] = -1e-30f * i;
    }
    follower.data.doBuffer(128);
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(follower.data.m_pOutputs[0][i], follower.in[0][i]);
        EXPECT_EQ(follower.data.m_pOutputs[1][i], follower.in[1][i]);
    }
}

TEST(AmpFollower, CoefficientChangesOnlyWithTheDirection)
{
    Follower follower;
    EXPECT_NEAR(follower.data.getAttackCoefficient(), 0.99712f, 1e-5f) << "31.5 ms at 44.1 kHz";
    follower.run(0.0f, 0.1f, 0.0f, 10); // rising
    // The running coefficient is a double and the attack getter returns a float; widening the
    // float makes an exact comparison possible.
    EXPECT_EQ(follower.data.getCoefficient(), static_cast<double>(follower.data.getAttackCoefficient()));
    const double rising = follower.data.getCoefficient();
    // Changes the stored attack coefficient while the level rises. The running one takes it up
    // only at the next turn from falling to rising, so the level has to drop once before the new
    // value is seen.
    follower.data.setAttack(0.0f);
    follower.run(0.0f, 0.1f, 0.0f, 1);
    EXPECT_EQ(follower.data.getCoefficient(), rising) << "still rising: the running coefficient stays";
    follower.run(0.0f, 0.0f, 0.0f, 1); // falls
    EXPECT_EQ(follower.data.getCoefficient(), static_cast<double>(follower.data.getDecayCoefficient()));
    follower.run(0.0f, 0.5f, 0.0f, 1); // rises again
    EXPECT_EQ(follower.data.getCoefficient(), static_cast<double>(follower.data.getAttackCoefficient()));
    EXPECT_NE(follower.data.getCoefficient(), rising);
}

TEST(AmpFollower, WithoutTheAnalysersAudioItHearsSilence)
{
    Follower follower;
    follower.data.m_pInputs[2] = nullptr;
    follower.data.m_pInputs[3] = nullptr;
    // The left path is disconnected as well: its output must be silent while the right one still
    // passes -0.3.
    follower.data.m_pInputs[0] = nullptr;
    EXPECT_NEAR(follower.run(0.3f, 0.0f, 0.0f, 2000), -0.5f, 1e-4f);
    EXPECT_EQ(follower.data.m_pOutputs[0][5], 0.0f);
    EXPECT_EQ(follower.data.m_pOutputs[1][5], -0.3f);
    // A rate of 0 or not a number keeps the last coefficients.
    const float attack = follower.data.getAttackCoefficient();
    // Dividing by such a rate would spoil the coefficients, so both calls must leave them as they
    // were.
    follower.data.setRate(0.0f, 128);
    follower.data.setRate(NAN, 128);
    EXPECT_EQ(follower.data.getAttackCoefficient(), attack);
}

TEST(AmpFollower, TextsAndParameters)
{
    ProductDatabase db;
    auto* follower = insertComponent<QZ::VANE::COMP::AmpFollower>(db);
    expectParameters(follower, 510051010, {{"Pwr"}, {"v"}, {"o"}, {"a"}, {"d"}});
    // The middle position reads 0 dB although the follower multiplies by 10 there; the text is
    // relative to that gain.
    EXPECT_EQ(textOf(follower, "v", 0.5f), "0.0 dB");
    EXPECT_EQ(textOf(follower, "v", 0.0f), "-20.0 dB");
    EXPECT_EQ(textOf(follower, "o", 1.0f), "0.00");
    // Times are right-aligned to five places, so the leading blanks belong to the expected text.
    EXPECT_EQ(textOf(follower, "a", 0.5f), "   31 ms");
    EXPECT_EQ(textOf(follower, "a", 0.0f), "    1 ms");
    EXPECT_EQ(textOf(follower, "d", 0.5f), "  317 ms");
    EXPECT_EQ(textOf(follower, "d", 1.0f), " 9863 ms");
    EXPECT_EQ(follower->getAudio()->getModulators().front()->getID(), "a");
    EXPECT_EQ(follower->getAudio()->getModulators().front()->getName(), "Input Level");
}

TEST(AmpFollower, InTheRackItFollowsTheAnalyserAndPassesTheAudio)
{
    ProductDatabase db;
    auto* follower = insertComponent<QZ::VANE::COMP::AmpFollower>(db);
    auto* data = liveData<AmpFollowerAudioData>(follower);
    ASSERT_NE(data, nullptr);
    // Has to exist before the analyser's audio data is asked for, as getAudioData takes it as an
    // argument.
    QZ::VANE::AUDIO::RackBlocker blocker;
    auto* analyser = db.getSoundDatabase()->getRack()->getAmpAnalyser()->getAudioData(blocker);
    ASSERT_NE(analyser, nullptr);
    // Comparing addresses shows that the follower reads the analyser's output buffers directly and
    // not a copy.
    EXPECT_EQ(data->m_pInputs[2], analyser->virtualGetOutputPtr(0));
    EXPECT_EQ(data->m_pInputs[3], analyser->virtualGetOutputPtr(1));

    std::vector<float> silence(128 * 200, 0.0f);
    runRack(db, silence, silence);
    const QZ::VANE::COMP::Modulator* level = follower->getAudio()->getModulators().front();
    // The tolerance is wider than in the lone tests because 200 blocks leave less time to settle
    // than 2000.
    EXPECT_NEAR(level->getValue(), -0.5f, 0.01f);
    std::vector<float> tone(128 * 100);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.2f * std::sin(0.05f * static_cast<float>(i));
    runRack(db, tone, tone);
    // A peak of 0.2 x 10 - 0.5 would be 1.5 before the limit at 1. The smoothed level of a sine
    // lies below its peak, so only a lower bound is checked.
    EXPECT_GT(level->getValue(), 0.5f);
}

} // namespace

}  // namespace AmpFollower_test
