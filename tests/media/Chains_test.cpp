// The processing chains: composition, the position queue, the rate stage
// and the click-sample chain.
#include "ChainTestSupport.h"

#include "media/src/Services/Chains_MEDIA.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace Chains_test {

using namespace chain_test;
using namespace QZ::MEDIA;
using QZ::AB::AudioBlock;

// The inheritance checks run at compile time, so reordering the stages of a chain breaks the build
// of this test. Only the lock is checked at run time.
TEST(Chains, StagesStackByInheritanceAndShareOneRecursiveLock)
{
    // Each stage is the stage below it.
    static_assert(std::is_base_of_v<SampleRateConverter<DecoderEnd>, ClickSampleChain>);
    static_assert(std::is_base_of_v<MonoStereoConverter<AudioDecoderStreamAdapter<AudioDecoderStream>>,
                                    ClickSampleChain>);
    static_assert(std::is_base_of_v<SimpleLooper<DecoderEnd>, PlaybackChain>);
    static_assert(std::is_base_of_v<TimeStretcher<SampleRateConverter<SimpleLooper<DecoderEnd>>,
                                                  StretchKitTS<SampleRateConverter<SimpleLooper<DecoderEnd>>>>,
                                    PlaybackChain>);
    static_assert(std::is_base_of_v<WriteDecoupler<SampleRateConverter<AudioEncoderStreamAdapter<AudioEncoderStream>>>,
                                    RecordingChain>);
    // Only destructors are virtual: a chain can be deleted through its base.
    static_assert(std::has_virtual_destructor_v<AudioStreamAdapter<AudioDecoderStream>>);

    PlaybackChain chain;
    auto& lock = chain.getChainLock();
    lock.enter();
    // The same thread already holds the lock, so a non-recursive one would refuse. Each enter
    // needs its own leave before the thread stops owning it.
    EXPECT_TRUE(lock.tryEnter()); // recursive
    lock.leave();
    lock.leave();
    EXPECT_FALSE(lock.isOwnedByCurrentThread());
}

TEST(Chains, InfoRecordsOfTheMonoStereoRateAndStretchStages)
{
    PlaybackChain chain;
    // A new stage holds the stream defaults.
    EXPECT_EQ(chain.TimeStretcher::getStageInfo().sampleRate, 44100u);
    chain.attachStream(wavReader({rampFrames(44100)}, 44100), true);
    ASSERT_TRUE(chain.init(1));
    chain.setTargetSampleRate(48000.0f);
    // The stage records are refreshed after each change of rate, stretch or enabled state and
    // before they are read.
    chain.refreshInfo();
    const auto& mono = chain.MonoStereoConverter::getStageInfo();
    EXPECT_EQ(mono.numChannels, 2u); // the file is mono
    EXPECT_EQ(mono.numFrames, 44100u);
    const auto& rate = chain.SampleRateConverter::getStageInfo();
    EXPECT_EQ(rate.sampleRate, 48000u);
    // One second of sound: 44100 frames at 44100 Hz become 48000 at 48000 Hz.
    EXPECT_EQ(rate.numFrames, 48000u);
    chain.setStretch(0, 1.5f);
    chain.refreshInfo();
    // 48000 frames from the rate stage * 1.5.
    EXPECT_EQ(chain.TimeStretcher::getStageInfo().numFrames, 72000u);
    // The factor 1.5 is still set, but a disabled stretch stage reports the length of the stage
    // below it.
    chain.setEnabled(0, false);
    chain.refreshInfo();
    EXPECT_EQ(chain.TimeStretcher::getStageInfo().numFrames, 48000u);
    chain.deInit();
}

TEST(Chains, LengthsAtAnotherRateOrStretchStayWithinTheMostFramesAStreamHolds)
{
    // A file of the most frames a stream holds, played four times faster.
    struct LongestReader : WaveDecoderStream {
        bool analyse() override
        {
            // The base analysis runs first, so the length it finds (the file really has 4800
            // frames) can't replace the forced one.
            const bool ok = WaveDecoderStream::analyse();
            getInfo().numFrames = AudioStream::kMaxFrames;
            return ok;
        }
    };
    auto* reader = new LongestReader;
    reader->init(new media_test::TestStorage(media_test::makeWav(48000, 1, 16, pcm16({rampFrames(4800)}))), true,
                 true);
    PlaybackChain chain;
    chain.attachStream(reader, true);
    ASSERT_TRUE(chain.init(1));
    chain.setTargetSampleRate(192000.0f);
    chain.setStretch(0, 1.5f);
    chain.refreshInfo();
    // Without a limit the rate stage would report 4 times the maximum (192000 / 48000) and the
    // stretch stage 6 times (4 * 1.5).
    EXPECT_EQ(chain.SampleRateConverter::getStageInfo().numFrames, AudioStream::kMaxFrames);
    EXPECT_EQ(chain.TimeStretcher::getStageInfo().numFrames, AudioStream::kMaxFrames);
    EXPECT_EQ(chain.getOutputFrames(), AudioStream::kMaxFrames);
    chain.deInit();
}

TEST(Chains, ADamagedFileFailsInitAndTheChainStaysSilent)
{
    ClickSampleChain chain;
    auto* reader = new WaveDecoderStream;
    // Seven bytes end before a RIFF id and its 4-byte size are complete.
    reader->init(new media_test::TestStorage(Bytes{'R', 'I', 'F', 'F', 1, 2, 3}), true, true);
    chain.attachStream(reader, true);
    EXPECT_FALSE(chain.init(1));
    EXPECT_FALSE(chain.isInitialised());
    // The stream can be released after a failed init, and the chain then holds none.
    chain.releaseStream();
    EXPECT_EQ(chain.getStream(), nullptr);
}

// ---- position queue

TEST(PositionQueue, MapEntriesOfABlockAddUpToItsFrames)
{
    PositionQueue<float> queue;
    queue.clearEntries();
    queue.addPending(40); // frames before the block
    AudioBlock block;
    block.allocateBuffers(2, 512);
    auto* map = block.createSourceTargetMap();
    // Map positions are divided by factor: 100 / 1000 gives 0.1. The keys are frames within the
    // block, the values are source positions.
    map->factor = 1000.0;
    map->entries[0.0] = 100.0;
    map->entries[200.0] = 300.0;
    map->entries[512.0] = 612.0;
    queue.update(block);
    ASSERT_EQ(queue.getCount(), 3);
    // The 40 pending frames become an entry of their own at the block's first position. The block
    // adds one entry per gap between keys, 200 - 0 = 200 and 512 - 200 = 312 frames, each with the
    // position at the end of its gap.
    EXPECT_EQ(queue.entryAt(0).m_frames, 40);
    EXPECT_FLOAT_EQ(queue.entryAt(0).m_position, 0.1f);
    EXPECT_EQ(queue.entryAt(1).m_frames, 200);
    EXPECT_EQ(queue.entryAt(2).m_frames, 312);
    EXPECT_FLOAT_EQ(queue.entryAt(2).m_position, 0.612f);
    EXPECT_EQ(queue.getPendingFrames(), 0);
}

TEST(PositionQueue, BlocksWithoutAMapPushOneEntryAndTheThirtyThirdOverwritesTheFirst)
{
    PositionQueue<float> queue;
    AudioBlock block;
    block.allocateBuffers(2, 128);
    for (int i = 0; i < 33; ++i)
        queue.update(block);
    // The count keeps running past the capacity; the index wraps instead, so entry 32 lands in the
    // slot of entry 0.
    EXPECT_EQ(queue.getCount(), 33);
    EXPECT_EQ(queue.getCapacity(), 32);
    EXPECT_EQ(&queue.entryAt(32), &queue.entryAt(0));
    EXPECT_EQ(queue.entryAt(32).m_frames, 128);
}

TEST(PositionQueue, ResetAndTheLatencyWalk)
{
    PositionQueue<float> queue;
    queue.reset(0.25);
    // reset marks entries with -1 frames, which the latency walk takes as a stop sign.
    EXPECT_EQ(queue.entryAt(5).m_frames, -1);
    EXPECT_FLOAT_EQ(queue.positionAtLatency(100000), 0.25f); // -1 stops the walk at once
    EXPECT_DOUBLE_EQ(queue.getCurrent(), 0.25);

    queue.clearEntries();
    for (int i = 1; i <= 4; ++i)
        queue.push(100, float(i) / 10.0f);
    // The walk goes back from the newest entry, using up 100 frames at each. Latency 0 stays at
    // the fourth entry (0.4), and 150 uses up the fourth and ends 50 frames into the third (0.3).
    EXPECT_FLOAT_EQ(queue.positionAtLatency(0), 0.4f);
    EXPECT_FLOAT_EQ(queue.positionAtLatency(150), 0.3f);
    // 400 frames use up the four entries exactly, and the answer is still the oldest one pushed.
    EXPECT_FLOAT_EQ(queue.positionAtLatency(400), 0.1f);
    // Beyond every entry: the oldest entry.
    EXPECT_FLOAT_EQ(queue.positionAtLatency(1u << 30), queue.entryAt(queue.getCount()).m_position);
}

// ---- rate stage and the click-sample chain

TEST(RateStage, EqualRatesPassSamplesUnchanged)
{
    ClickSampleChain chain;
    // 3000 frames stay below the ramp's period of 16384, so each value names just one source
    // frame.
    const auto ramp = rampFrames(3000);
    chain.attachStream(wavReader({ramp, ramp}, 48000), true);
    chain.setTargetSampleRate(48000.0f);
    ASSERT_TRUE(chain.init(1));
    // At equal rates the converter asks for exactly as many frames as it puts out, with none extra
    // for a filter.
    EXPECT_EQ(chain.getReadConverter().getInputFramesNeeded(1000), 1000u);
    AudioBlock block;
    block.allocateBuffers(2, 1000);
    chain.getSamples(block, 0);
    for (uint32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(rampIndex(block.getChannel(0)[i]), int32_t(i));
    // An empty block must not move the source: the next read carries on at frame 1000.
    AudioBlock none;
    none.allocateBuffers(2, 0);
    chain.getSamples(none, 0); // asks the stage below for nothing
    chain.getSamples(block, 0);
    EXPECT_EQ(rampIndex(block.getChannel(1)[0]), 1000);
    chain.releaseStream();
}

TEST(RateStage, A44100FileInA48000Host)
{
    ClickSampleChain chain;
    chain.attachStream(wavReader({rampFrames(44101)}, 44100), true);
    chain.setTargetSampleRate(48000.0f);
    ASSERT_TRUE(chain.init(1));
    // Input rate over output rate, 44100 / 48000: the source frames used up per output frame.
    EXPECT_FLOAT_EQ(chain.getRatio(), 0.91875f);
    EXPECT_EQ(chain.getStageInfo().sampleRate, 48000u);
    // 44101 * 48000 / 44100 is about 48001.09, and the fraction is cut to give 48001.
    EXPECT_EQ(chain.getStageInfo().numFrames, uint32_t(44101.0 * 48000.0 / 44100.0));
    chain.releaseStream();
}

TEST(RateStage, AMonoClickAt22050ComesOutAsIdenticalStereoAtTheHostRate)
{
    // 50 samples per cycle at 22050 Hz, about 44 cycles in all; the output should have 100 per
    // cycle.
    const auto tone = sine(2205, 441.0, 22050.0); // 0.1 s
    ClickSampleChain chain;
    chain.attachStream(wavReader({tone}, 22050), true);
    chain.setTargetSampleRate(44100.0f);
    ASSERT_TRUE(chain.init(1));
    const uint32_t length = chain.getStageInfo().numFrames;
    // Doubling the rate doubles the 2205 source frames.
    EXPECT_EQ(length, 4410u);
    AudioBlock block;
    block.allocateBuffers(2, length);
    chain.getSamples(block, 0);
    chain.releaseStream();
    float peak = 0.0f;
    for (uint32_t i = 0; i < length; ++i) {
        // The stereo copy must be exact, so this compares without a tolerance.
        ASSERT_EQ(block.getChannel(0)[i], block.getChannel(1)[i]);
        peak = std::max(peak, std::fabs(block.getChannel(0)[i]));
    }
    // The tone is made at level 0.5; the tolerance leaves room for the converter's ripple.
    EXPECT_NEAR(peak, 0.5f, 0.05f);
    // Leaving out 200 frames at each end keeps edge effects of the conversion from adding or
    // shifting zero crossings. The 4010 frames left still hold about 40 cycles, and 1 % allows
    // 4.41 Hz either way.
    EXPECT_NEAR(toneFrequency(block.getChannel(0) + 200, length - 400, 44100.0), 441.0, 441.0 * 0.01);
}

}  // namespace Chains_test
