// Soak of the playback chain: one thread plays in random block sizes (and
// seeks now and then, as a deck's STOP does) while another seeks, changes
// the host rate and the stretch and pitch factors (set and posted) and
// reads the audible position; then the player seeks and checks that the
// first audio after each seek comes from the new position (never a block
// read before it). The other thread also asks whether a seek waits for its
// read-ahead. Fixed seeds and a small fixed number of blocks.
#include "ChainTestSupport.h"

#include "media/src/Services/Chains_MEDIA.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace Chains_threads_test {

using namespace chain_test;
using namespace QZ::MEDIA;
using QZ::AB::AudioBlock;

namespace {

constexpr uint32_t kFileFrames = 16000;

bool allFinite(const AudioBlock& block)
{
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < block.getFrameCount(); ++i)
            if (!std::isfinite(block.getChannel(c)[i]))
                return false;
    return true;
}

} // namespace

TEST(ChainsSoak, PlayingWhileAnotherThreadSeeksAndChangesRateAndFactors)
{
    PlaybackChain chain;
    chain.attachStream(wavReader({rampFrames(kFileFrames)}, 44100), true);
    chain.setSizesForRate(44100.0f);
    ASSERT_TRUE(chain.init(1));
    chain.setTargetSampleRate(44100.0f);
    chain.setLoop(0, int32_t(kFileFrames));
    chain.setLoopOn(true);
    chain.seek(0, 0.0);
    chain.setActive(0, true);

    std::atomic<bool> stop{false};
    std::atomic<float> heardPosition{0.0f};
    std::thread control([&] {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const float rates[] = {44100.0f, 48000.0f, 96000.0f, 22050.0f};
        while (!stop.load()) {
            switch (rng() % 6) {
            case 0:
                chain.seek(0, unit(rng));
                break;
            case 1: {
                const float rate = rates[rng() % 4];
                chain.setSizesForRate(rate);
                chain.setTargetSampleRate(rate);
                break;
            }
            case 2:
                chain.setStretch(0, 0.5f + unit(rng));
                break;
            case 3:
                // As the audio thread posts them (tempo automation).
                chain.postStretch(0, 0.5f + unit(rng));
                chain.postPitch(0, 0.5f + unit(rng));
                break;
            case 4:
                heardPosition.store(chain.getAudiblePosition(0, 0));
                (void)chain.isReadAheadPending(0); // as a host's work answer asks
                break;
            default:
                chain.setPitch(0, 0.5f + unit(rng));
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });

    std::mt19937 rng(11);
    AudioBlock block;
    block.allocateBuffers(2, 1024);
    block.createSourceTargetMap();
    for (int b = 0; b < 400; ++b) {
        block.setFrameCount(1 + rng() % 1024);
        chain.getSamples(block, 0);
        ASSERT_TRUE(allFinite(block)) << b;
        if (b % 50 == 0)
            chain.seek(0, 0.25); // the audio thread seeks too (a deck's STOP)
        if (b % 16 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stop = true;
    control.join();
    EXPECT_GE(heardPosition.load(), 0.0f);
    EXPECT_LE(heardPosition.load(), 1.0f);

    // Factors 1, the file's rate: each seek's first audio is the new place.
    chain.setTargetSampleRate(44100.0f);
    chain.setSizesForRate(44100.0f);
    chain.setEnabled(0, false);
    std::mt19937 seeks(3);
    for (int s = 0; s < 12; ++s) {
        const uint32_t target = 1000 + seeks() % 12000;
        chain.seek(0, double(target) / double(kFileFrames));
        block.setFrameCount(64);
        int32_t first = -1;
        for (int tries = 0; tries < 2000 && first < 0; ++tries) {
            chain.getSamples(block, 0);
            for (uint32_t i = 0; i < 64 && first < 0; ++i)
                if (block.getChannel(0)[i] != 0.0f)
                    first = rampIndex(block.getChannel(0)[i]) - int32_t(i);
            if (first < 0)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        EXPECT_EQ(first, int32_t(target)) << s;
    }
    chain.deInit();
}

}  // namespace Chains_threads_test
