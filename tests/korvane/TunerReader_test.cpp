// The tuner's detector measures only while its readings are read: without a
// reader it rests (and costs nothing) after a few seconds, with its gate
// closed; a read wakes it and it measures afresh. The audio that passes is
// the same either way.
#include "src/components/Tuner/TunerAudioData_COMP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace TunerReader_test {

using QZ::VANE::COMP::TunerAudioData;

namespace {

constexpr float kRate = 44100.0f;
constexpr int kBlock = 128;

// A tuner fed with a 110 Hz tone on every input, block by block.
struct ReaderRig {
    ReaderRig()
    {
        d.setSampleRate(kRate, kBlock);
        for (int c = 0; c < 4; ++c)
            d.m_pInputs[c] = in[c];
        for (int c = 0; c < 2; ++c)
            d.m_pOutputs[c] = out[c];
        d.setToolBus(bus[0], bus[1]);
    }
    // seconds of the tone; readEveryBlock reads the frequency after each
    // block, as an open display does. Returns the outputs of channel 0.
    std::vector<float> play(double seconds, bool readEveryBlock)
    {
        std::vector<float> played;
        const int blocks = static_cast<int>(seconds * kRate / kBlock);
        for (int b = 0; b < blocks; ++b) {
            for (int i = 0; i < kBlock; ++i, ++frame) {
                const float x = 0.3f * static_cast<float>(std::sin(2.0 * M_PI * 110.0 * frame / kRate));
                for (auto& channel : in)
                    channel[i] = x;
            }
            d.process(kBlock);
            d.onControlRate();
            played.insert(played.end(), out[0], out[0] + kBlock);
            if (readEveryBlock)
                lastRead = d.getFrequency();
        }
        return played;
    }
    TunerAudioData d;
    float in[4][kBlock] = {};
    float out[2][kBlock] = {};
    float bus[2][kBlock] = {};
    long frame = 0;
    float lastRead = 0.0f;
};

} // namespace

TEST(TunerReader, AReadKeepsTheDetectorMeasuringAndWithoutOneItRestsClosed)
{
    const float window = TunerAudioData::kReaderWindowSeconds;
    struct Case {
        bool read;
        bool measuring; // after 1.5 windows of the tone
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.read ? "read every block" : "never read");
        ReaderRig rig;
        rig.play(1.5 * window, c.read);
        EXPECT_EQ(rig.d.getMeasuringFrames() > 0, c.measuring);
        // The first read after resting finds the gate closed, not a stale note.
        const float first = rig.d.getFrequency();
        if (c.measuring)
            EXPECT_NEAR(first, 110.0f, 1.0f);
        else
            EXPECT_EQ(first, 0.0f);
        // That read wakes the detector, which settles on the note as after
        // start-up (its smoother's half-life is 0.1 s).
        rig.play(1.5, false);
        EXPECT_GT(rig.d.getMeasuringFrames(), 0);
        EXPECT_NEAR(rig.d.getFrequency(), 110.0f, 1.0f);
    }
}

TEST(TunerReader, TheAudioThatPassesDoesNotDependOnReaders)
{
    ReaderRig read;
    ReaderRig unread;
    const std::vector<float> a = read.play(1.5 * TunerAudioData::kReaderWindowSeconds, true);
    const std::vector<float> b = unread.play(1.5 * TunerAudioData::kReaderWindowSeconds, false);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

}  // namespace TunerReader_test
