// The looper stage and the time-stretch stage, each over a file whose
// samples name their frames.
#include "ChainTestSupport.h"

#include "media/src/Services/Chains_MEDIA.h"

#include <gtest/gtest.h>

#include <functional>

namespace Looper_test {

using namespace chain_test;
using namespace QZ::MEDIA;
using QZ::AB::AudioBlock;

namespace {

using LoopStack = SimpleLooper<DecoderEnd>;

struct LoopFixture : ::testing::Test {
    LoopStack looper;
    HookedReader* reader = new HookedReader;
    AudioBlock block;

    void SetUp() override
    {
        reader->init(new media_test::TestStorage(media_test::makeWav(44100, 1, 16, pcm16({rampFrames(6000)}))),
                     true, true);
        looper.attachStream(reader, true);
        ASSERT_TRUE(looper.init(1));
        block.allocateBuffers(2, 300);
        block.createSourceTargetMap();
    }
    void TearDown() override { looper.releaseStream(); }

    void read(uint32_t frames)
    {
        block.setFrameCount(frames);
        looper.getSamples(block, 0);
    }
    int32_t at(uint32_t i) const { return rampIndex(block.getChannel(0)[i]); }
};

} // namespace

TEST_F(LoopFixture, WrapsFromTheLoopEndToItsStartWithinABlock)
{
    looper.setLoop(1000, 5000);
    looper.setLoopOn(true);
    looper.requestPosition(0, 4900);
    read(300);
    for (uint32_t i = 0; i < 100; ++i)
        ASSERT_EQ(at(i), int32_t(4900 + i));
    for (uint32_t i = 100; i < 300; ++i)
        ASSERT_EQ(at(i), int32_t(1000 + i - 100));
    EXPECT_EQ(looper.getPosition(0), 1200);
    // Both channels of the mono file.
    EXPECT_EQ(block.getChannel(1)[150], block.getChannel(0)[150]);
}

TEST_F(LoopFixture, ALoopShorterThanItsMinimumIsIgnored)
{
    looper.setLoop(1000, 1200);
    looper.setLoopOn(true);
    looper.requestPosition(0, 1100);
    read(300);
    EXPECT_EQ(at(299), 1399);
}

TEST_F(LoopFixture, APositionPastTheLoopPlaysToTheEndAndKeepsTheLastPartialBlock)
{
    looper.setLoop(1000, 2000);
    looper.setLoopOn(true);
    looper.requestPosition(0, 5900);
    std::fill_n(block.getChannel(0), 300, 0.75f);
    read(300);
    for (uint32_t i = 0; i < 100; ++i)
        ASSERT_EQ(at(i), int32_t(5900 + i));
    for (uint32_t i = 100; i < 300; ++i)
        ASSERT_EQ(block.getChannel(0)[i], 0.0f); // never stale
    const auto& entries = block.getSourceTargetMap()->entries;
    EXPECT_EQ(entries.at(100.0), 6000.0);
    EXPECT_EQ(block.getSourceTargetMap()->factor, 6000.0);
    EXPECT_EQ(looper.getPosition(0), 6000);
    // From the end on: silent blocks, the file's length at their start.
    read(300);
    EXPECT_EQ(block.getChannel(0)[0], 0.0f);
    EXPECT_EQ(block.getSourceTargetMap()->entries.at(0.0), 6000.0);
    EXPECT_FALSE(looper.hasReadFailed());
}

TEST_F(LoopFixture, ARequestMadeDuringAReadAppliesToTheNextBlock)
{
    bool posted = false;
    reader->hook = [&] {
        if (!posted) {
            posted = true;
            looper.requestPosition(0, 3000);
        }
    };
    read(300);
    EXPECT_EQ(at(299), 299); // the block in progress reads on
    read(300);
    EXPECT_EQ(at(0), 3000);
}

TEST(LoopStage, AFileCutShortGivesSilenceAndTheReadersFailure)
{
    // The header states 4000 frames; the storage holds 1000.
    auto bytes = media_test::makeWav(44100, 1, 16, pcm16({rampFrames(4000)}));
    bytes.resize(44 + 2000);
    auto* reader = new WaveDecoderStream;
    reader->init(new media_test::TestStorage(bytes), true, true);
    LoopStack looper;
    looper.attachStream(reader, true);
    if (looper.init(1)) {
        AudioBlock block;
        block.allocateBuffers(2, 2048);
        std::fill_n(block.getChannel(0), 2048, 0.5f);
        looper.getSamples(block, 0);
        EXPECT_EQ(block.getChannel(0)[2047], 0.0f);
        const int32_t length = looper.getFileLength();
        EXPECT_TRUE(length <= 1000 || looper.hasReadFailed());
    }
    looper.releaseStream();
}

// ---- time stretch

namespace {

// A kit that counts its calls; it "stretches" by repeating or skipping
// input frames.
struct CountingKit : TimeStretchKit {
    static inline int created = 0, processed = 0, needed = 0, factors = 0;
    float stretch = 1.0f;
    double phase = 0.0;
    void Reset() override {}
    int32_t SetStretchQPitchFactor(float s, float) override
    {
        ++factors;
        stretch = s;
        return 0;
    }
    int32_t GetFramesNeeded(int32_t out) override
    {
        ++needed;
        m_out = out;
        return int32_t(std::floor(phase + double(out) / stretch) - std::floor(phase));
    }
    int32_t ProcessData(const float* const* in, int32_t inFrames, float* const* out) override
    {
        ++processed;
        for (int32_t i = 0; i < m_out; ++i)
            for (int c = 0; c < 2; ++c)
                out[c][i] = inFrames > 0 ? in[c][std::min(inFrames - 1, int32_t(double(i) / stretch))] : 0.0f;
        phase += double(m_out) / stretch;
        return m_out;
    }
    static TimeStretchKit* make(int32_t, int32_t, float, int32_t)
    {
        ++created;
        return new CountingKit;
    }
    int32_t m_out = 0;
};

using StretchStack = AudioBlockProcessor<StretchKitTS<SampleRateConverter<SimpleLooper<DecoderEnd>>>>;

struct StretchFixture : ::testing::Test {
    StretchStack chain;
    AudioBlock block;
    void SetUp() override
    {
        CountingKit::created = CountingKit::processed = CountingKit::needed = CountingKit::factors = 0;
        TimeStretchKit::setFactory(&CountingKit::make);
        chain.attachStream(wavReader({rampFrames(20000)}, 44100), true);
        chain.setTargetSampleRate(44100.0f);
        ASSERT_TRUE(chain.init(1));
        chain.setTargetSampleRate(44100.0f);
        chain.setLoop(0, 20000);
        block.allocateBuffers(2, 512);
        block.createSourceTargetMap();
    }
    void TearDown() override
    {
        chain.deInit();
        TimeStretchKit::setFactory(nullptr);
    }
    std::vector<float> play(int blocks)
    {
        std::vector<float> out;
        for (int b = 0; b < blocks; ++b) {
            chain.getSamples(block, 0);
            out.insert(out.end(), block.getChannel(0), block.getChannel(0) + 512);
        }
        return out;
    }
};

} // namespace

TEST_F(StretchFixture, FactorsOfOneGiveTheUnstretchedOutputWithoutCallingTheKit)
{
    EXPECT_EQ(CountingKit::created, 1);
    const auto on = play(4);
    chain.requestPosition(0, 0);
    chain.setEnabled(0, false);
    const auto off = play(4);
    EXPECT_EQ(on, off);
    EXPECT_EQ(CountingKit::processed, 0);
    EXPECT_EQ(CountingKit::needed, 0);
}

TEST_F(StretchFixture, StretchTwoNeedsHalfTheInputAndDoublesTheLength)
{
    chain.setStretch(0, 2.0f);
    play(4);
    // 2048 output frames took about 1024 source frames.
    EXPECT_NEAR(chain.getPosition(0), 1024, 2);
    EXPECT_EQ(CountingKit::processed, 4);
    chain.refreshInfo();
    EXPECT_EQ(chain.TimeStretcher::getStageInfo().numFrames, 40000u);
    // The map's positions advance half as fast as the output frames.
    const auto* map = block.getSourceTargetMap();
    ASSERT_FALSE(map->entries.empty());
    const double first = map->entries.begin()->second / map->factor;
    EXPECT_NEAR(first * 20000.0, 1536.0 / 2.0, 2.0);
    // Switched off: unstretched at once.
    chain.setEnabled(0, false);
    const int32_t before = chain.getPosition(0);
    play(1);
    EXPECT_EQ(chain.getPosition(0) - before, 512);
}

TEST(TimeStretchKit, RubberBandDeliversExactlyNFramesAndKeepsThePitchUnderStretch)
{
    struct Case {
        float stretch, pitch;
        double expected, tolerance;
    } cases[] = {{2.0f, 1.0f, 440.0, 0.01}, {1.0f, 2.0f, 880.0, 0.02}, {0.7f, 1.0f, 440.0, 0.01}};
    for (const Case& c : cases) {
        TimeStretchKit* kit = nullptr;
        ASSERT_EQ(TimeStretchKit::CreateInstance(kit, 512, 2, 44100.0f, 0), 0);
        kit->Reset();
        kit->SetStretchQPitchFactor(c.stretch, c.pitch);
        const auto tone = sine(44100 * 3, 440.0, 44100.0);
        std::vector<float> out, l(512), r(512);
        size_t fed = 0, fedHalfway = 0;
        for (int call = 0; call < 120; ++call) {
            if (call == 60)
                fedHalfway = fed;
            const int32_t needed = kit->GetFramesNeeded(512);
            ASSERT_GE(needed, 0);
            ASSERT_LE(fed + size_t(needed), tone.size());
            const float* in[2] = {tone.data() + fed, tone.data() + fed};
            float* o[2] = {l.data(), r.data()};
            ASSERT_EQ(kit->ProcessData(in, needed, o), 512);
            fed += size_t(needed);
            out.insert(out.end(), l.begin(), l.end());
        }
        // Once running, the input the factor asks for.
        EXPECT_NEAR(double(fed - fedHalfway), 60.0 * 512.0 / c.stretch, 1024.0) << c.stretch;
        const size_t skip = 16384;
        EXPECT_NEAR(toneFrequency(out.data() + skip, out.size() - skip, 44100.0), c.expected,
                    c.expected * c.tolerance)
            << c.stretch << " " << c.pitch;
        TimeStretchKit::DestroyInstance(kit);
        EXPECT_EQ(kit, nullptr);
    }
}

TEST(TimeStretchKit, AFailedCreationLeavesTheReaderUnstretched)
{
    TimeStretchKit::setFactory([](int32_t, int32_t, float, int32_t) -> TimeStretchKit* { return nullptr; });
    StretchStack chain;
    chain.attachStream(wavReader({rampFrames(5000)}, 44100), true);
    ASSERT_TRUE(chain.init(1));
    chain.setStretch(0, 2.0f);
    AudioBlock block;
    block.allocateBuffers(2, 256);
    chain.getSamples(block, 0);
    EXPECT_EQ(rampIndex(block.getChannel(0)[255]), 255);
    chain.deInit();
    TimeStretchKit::setFactory(nullptr);
}

}  // namespace Looper_test
