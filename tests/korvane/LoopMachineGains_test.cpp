/*
 * Measures levels: the pan law, the passed-through input, the ramp of a volume change, the fade
 * after a stop, and playback when host and loop rates differ. Blocks of 128 frames are run through
 * a rig that collects the left and right output, and the collected samples are compared with
 * computed factors or with the loop's own content. Where only playback is to be measured, the
 * source falls silent after the recording, because the input is otherwise heard in the output too.
 */
#include "LoopMachineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace LoopMachineGains_test {

using korvane_test::LoopMachineRig;
using QZ::VANE::COMP::LoopMachine;

TEST(LoopMachineGains, ThePanLawGivesEachSideItsFactor)
{
    struct Case {
        float pan, left, right;
    };
    // A hard pan gives one side 1.4142 and the other nothing, while the centre gives both sides
    // the same 0.9946.
    const Case cases[] = {{0.0f, 1.4142f, 0.0f}, {0.5f, 0.9946f, 0.9946f}, {1.0f, 0.0f, 1.4142f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(LoopMachine::panLeft(c.pan), c.left, 1e-4) << c.pan;
        EXPECT_NEAR(LoopMachine::panRight(c.pan), c.right, 1e-4) << c.pan;
    }
}

TEST(LoopMachineGains, TheInputIsHeardInEveryModeWithPanTimesTheSquaredRecordVolume)
{
    struct Case {
        const char* mode;
        bool play, record;
        float volume, pan;
    };
    const Case cases[] = {{"stop", false, false, 1.0f, 0.5f},   {"play", true, false, 0.5f, 0.5f},
                          {"record", false, true, 1.0f, 0.0f},  {"overdub", true, true, 0.5f, 1.0f},
                          {"stop, half volume", false, false, 0.5f, 0.5f}};
    for (const Case& c : cases) {
        // A new rig for each case has an empty loop, so even the playing modes add nothing to the
        // input.
        LoopMachineRig rig;
        rig.setGains(1.0f, c.volume, c.pan);
        rig.source = [](long) { return 0.5f; };
        rig.run(2, c.play, c.record);
        // Half volume gives 0.25: in the play case the left side is 0.5 * 0.25 * 0.9946, about
        // 0.124.
        const float gain = c.volume * c.volume;
        // The recorded input of an overdub is faded in; the passed-through
        // input is not.
        EXPECT_NEAR(rig.left.back(), 0.5f * gain * LoopMachine::panLeft(c.pan), 1e-6) << c.mode;
        // The expected sign is negative because the rig's right input is the left one inverted.
        EXPECT_NEAR(rig.right.back(), -0.5f * gain * LoopMachine::panRight(c.pan), 1e-6) << c.mode;
    }
}

TEST(LoopMachineGains, VolumeChangesRampOverWholeControlPeriodsOfTwentyMilliseconds)
{
    struct Rates {
        float host, loop;
        int periods;
    };
    // Twenty milliseconds are 882 samples at 44100, or 6.9 blocks of 128, hence 7; at 48000 they
    // are 7.5 blocks, hence 8. The third pair shows that the host rate decides, as the loop rate
    // would give 7.
    const Rates rates[] = {{44100.0f, 44100.0f, 7}, {48000.0f, 48000.0f, 8}, {48000.0f, 44100.0f, 8},
                           {96000.0f, 96000.0f, 15}};
    for (const Rates& r : rates) {
        LoopMachineRig rig(r.host, r.loop);
        EXPECT_EQ(rig.machine->getRampPeriods(), r.periods) << r.host << " over " << r.loop;
    }
    LoopMachineRig rig;
    rig.setGains(0.0f, 1.0f, 0.5f);
    rig.machine->setPlaybackVolume(1.0f);
    for (int period = 1; period <= 7; ++period) {
        // The control call comes before its block, and the gain moves while the block runs, so
        // after three rounds it reads 3/7.
        rig.machine->onControlRate();
        rig.stop(1);
        if (period < 7) {
            EXPECT_NEAR(rig.machine->getCurrentGain(LoopMachine::ePlaybackVolume), float(period) / 7.0f, 1e-5)
                << period;
        }
    }
    rig.machine->onControlRate(); // the ramp's last period ends on its target
    EXPECT_EQ(rig.machine->getCurrentGain(LoopMachine::ePlaybackVolume), 1.0f);
    // A step too small to hear as a ramp lands at once; a larger one ramps.
    rig.machine->setPlaybackVolume(1.00002f);
    rig.machine->onControlRate();
    EXPECT_EQ(rig.machine->getCurrentGain(LoopMachine::ePlaybackVolume), 1.00002f);
    rig.machine->setPlaybackVolume(1.001f);
    rig.machine->onControlRate();
    // No block has run since the control call, so a ramped change still reads the old value,
    // whereas the small step above was visible immediately.
    EXPECT_EQ(rig.machine->getCurrentGain(LoopMachine::ePlaybackVolume), 1.00002f);
}

TEST(LoopMachineGains, StoppingFadesPlaybackOutOverFiveHundredTwelveSamples)
{
    LoopMachineRig rig;
    rig.source = [](long f) { return f < 1280 ? 0.5f : 0.0f; };
    rig.record(10);
    rig.play(20);
    const auto loop = rig.content(0, 1280);
    const size_t stopAt = rig.left.size();
    // Read before the stop, because the position is back at 0 once the fade has ended.
    const int32_t position = rig.machine->getCurrentPlayPosition();
    rig.stop(6);
    const std::vector<float> out(rig.left.begin() + long(stopAt), rig.left.end());
    EXPECT_FLOAT_EQ(out[0], loop[size_t(position)]) << "the fade starts at full level";
    // The fade goes on moving through the loop, so the comparison wraps at its 1280 frames. It
    // checks an upper bound, not the shape of the curve.
    for (int i = 1; i < 512; ++i)
        ASSERT_LE(std::fabs(out[size_t(i)]), std::fabs(loop[size_t((position + i) % 1280)]) + 1e-6f) << i;
    EXPECT_NEAR(out[511], 0.0f, 1e-6);
    // Six blocks are 768 samples, leaving 256 after the fade that must be exactly zero.
    for (size_t i = 512; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
    EXPECT_FALSE(rig.machine->isPlaying());
    EXPECT_EQ(rig.machine->getCurrentPlayPosition(), 0);
}

TEST(LoopMachineGains, AFortyEightKilohertzHostPlaysALoopKeptAtFortyFourPointOne)
{
    LoopMachineRig rig(48000.0f, 44100.0f);
    const double hz = 480.0;
    rig.source = [hz](long f) { return f < 48000 ? 0.5f * float(std::sin(2.0 * M_PI * hz * double(f) / 48000.0)) : 0.0f; };
    // 375 blocks of 128 frames are 48000 host frames.
    rig.record(375); // one second of host time
    rig.play(375);
    const int32_t length = rig.machine->getCurrentLoopLength();
    EXPECT_NEAR(length, 44100, 64) << "the loop is kept at the loop rate";
    EXPECT_EQ(rig.left.size(), size_t(750 * 128)) << "every block returns the host's frames";
    // The played-back sine has the recorded level (away from the loop's
    // wrap and the play fade).
    double sum = 0.0;
    // Playback begins at output sample 48000. The window covers 0.1 to 0.9 seconds after that,
    // 38400 samples or 384 whole periods of 480 Hz, so no partial period distorts the mean.
    const size_t from = 48000 + 4800, to = 48000 + 43200;
    for (size_t i = from; i < to; ++i)
        sum += double(rig.left[i]) * rig.left[i];
    const double rms = std::sqrt(sum / double(to - from));
    EXPECT_NEAR(rms, 0.5 / std::sqrt(2.0) * LoopMachineRig::kCentre, 0.01);
}

}  // namespace LoopMachineGains_test
