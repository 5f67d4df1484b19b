// The read-ahead decoupler of the playback chain and the write-behind
// decoupler of the recording chain.
#include "ChainTestSupport.h"

#include "gp/src/Common/HEvent_GP.h"
#include "media/src/Services/Chains_MEDIA.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <vector>

namespace Decouplers_test {

using namespace chain_test;
using namespace QZ::MEDIA;
using QZ::AB::AudioBlock;

namespace {

// Plays a mono ramp of 30000 frames, so that a sample's value tells which frame it came from.
// attachStream is given true and takes over the reader, which is why nothing here deletes it.
struct PlaybackFixture : ::testing::Test {
    PlaybackChain chain;
    HookedReader* reader = new HookedReader;
    AudioBlock block;

    // With the stretch stage switched off and the host at the file's 44100 Hz the ramp comes out
    // unchanged, which the index checks need.
    void open(float hostRate = 44100.0f)
    {
        reader->init(new media_test::TestStorage(media_test::makeWav(44100, 1, 16, pcm16({rampFrames(30000)}))),
                     true, true);
        chain.attachStream(reader, true);
        chain.setSizesForRate(hostRate);
        ASSERT_TRUE(chain.init(1));
        chain.setEnabled(0, false);
        chain.setTargetSampleRate(hostRate);
        block.allocateBuffers(2, 128);
        block.createSourceTargetMap();
    }
    // One test has already called deInit itself, so a second call must do no harm.
    void TearDown() override { chain.deInit(); }

    void settle() { chain.getAsyncer().waitIdle(); }
    void play(uint32_t frames)
    {
        block.setFrameCount(frames);
        chain.getSamples(block, 0);
    }
    // The index is the frame number modulo 16384, after which the ramp repeats, so expected values
    // past that have to be wrapped.
    int32_t at(uint32_t i) const { return rampIndex(block.getChannel(0)[i]); }
};

} // namespace

// 11264 is 11 x 1024 and 12288 is 12 x 1024: the first multiples of 1024 above a quarter second,
// which is 11025 frames at 44100 Hz and 12000 at 48000 Hz. The seek alone starts the filling; the
// reader need not be active for it.
TEST_F(PlaybackFixture, TheForeRunIsReachedInBlocksOf1024WithFourPooledBlocks)
{
    open();
    EXPECT_EQ(chain.getForeRun(), 11264);
    EXPECT_EQ(chain.getMaxBuffered(), 4 * 11264);
    auto& ra = chain.getReadAhead(0);
    EXPECT_EQ(ra.m_pool.countFree(), 4);
    chain.seek(0, 0.0);
    settle();
    EXPECT_EQ(ra.m_buffered.load(), 11264);
    EXPECT_EQ(ra.m_queue.size(), 11u);
    chain.setSizesForRate(48000.0f);
    EXPECT_EQ(chain.getForeRun(), 12288);
}

// 200 blocks of 128 are 25600 frames, short of the file's 30000, so the end is not reached.
// Settling every 8 blocks, or 1024 frames, lets the worker keep up. The newest position is then
// 25600 / 30000, about 0.853.
TEST_F(PlaybackFixture, ActivePlaybackIsContinuousAndFillsThePositionQueue)
{
    open();
    chain.seek(0, 0.0);
    settle();
    chain.setActive(0, true);
    for (uint32_t b = 0; b < 200; ++b) {
        play(128);
        for (uint32_t i = 0; i < 128; i += 31)
            ASSERT_EQ(at(i), int32_t((b * 128 + i) % 16384)) << b;
        if (b % 8 == 0)
            settle();
    }
    const auto& positions = chain.getReaderSlot(0).m_positions;
    EXPECT_NEAR(positions.positionAtLatency(0), 200.0 * 128.0 / 30000.0, 1e-3);
}

// 2048 frames are asked for with 1024 buffered. The prefill of 0.5 shows that silence is really
// written. The 1024 frames that were there are given up, so the next block starts at 1024 and not
// at 0.
TEST_F(PlaybackFixture, AnUnderrunGivesASilentBlockAndAConsistentQueue)
{
    open();
    chain.setSizes(1024, 4096, 1024);
    chain.seek(0, 0.0);
    settle();
    chain.setActive(0, true);
    auto& ra = chain.getReadAhead(0);
    ASSERT_EQ(ra.m_buffered.load(), 1024);
    AudioBlock big;
    big.allocateBuffers(2, 2048);
    std::fill_n(big.getChannel(0), 2048, 0.5f);
    chain.getSamples(big, 0);
    for (uint32_t i = 0; i < 2048; i += 100)
        ASSERT_EQ(big.getChannel(0)[i], 0.0f);
    EXPECT_EQ(chain.getUnderruns(), 1u);
    settle(); // the read woke the worker, which refilled from where it was
    EXPECT_EQ(ra.m_buffered.load(), 1024);
    play(128);
    EXPECT_EQ(at(0), 1024);
}

// Same shortage as in the test above, but setMayWait lets getSamples block until the worker has
// delivered the rest: frames 0 to 2047 come without a gap.
TEST_F(PlaybackFixture, OfflineAnUnderrunWaitsForTheWorkerAndPlaysOn)
{
    open();
    chain.setSizes(1024, 4096, 1024);
    chain.seek(0, 0.0);
    settle();
    chain.setActive(0, true);
    chain.setMayWait(true);
    AudioBlock big;
    big.allocateBuffers(2, 2048);
    big.createSourceTargetMap();
    big.setFrameCount(2048);
    chain.getSamples(big, 0);
    for (uint32_t i = 0; i < 2048; i += 100)
        ASSERT_EQ(rampIndex(big.getChannel(0)[i]), int32_t(i)) << i;
    EXPECT_EQ(chain.getUnderruns(), 0u);
}

TEST_F(PlaybackFixture, ASeekDuringAWorkerReadDiscardsThatBlock)
{
    open();
    chain.setSizes(1024, 4096, 1024);
    bool seeked = false;
    // Runs inside the worker's read. The seeked flag lets it seek once; without it each read would
    // start another seek and discard its own block.
    reader->hook = [&] {
        if (!seeked && reader->getStorage() != nullptr) {
            seeked = true;
            chain.seek(0, 0.5); // from the worker, inside its read
        }
    };
    chain.seek(0, 0.0);
    settle();
    settle();
    chain.setActive(0, true);
    play(128);
    EXPECT_EQ(at(0), 15000); // half of 30000, never the stale block from 0
    // A latency of 1048576 frames reaches back past the 128 just played to the oldest position
    // held, which must be the second seek's 0.5 and not the first one's 0.
    EXPECT_NEAR(chain.getReaderSlot(0).m_positions.positionAtLatency(1u << 20), 0.5, 1e-6);
}

// A seek asks the worker for a read-ahead: it is pending from the seek
// until the worker has read the fore-run for it (a newer seek during the
// read keeps it pending until the newer one's is read), and not after:
// frames played and read again behind them are no such wait.
TEST_F(PlaybackFixture, ASeeksReadAheadIsPendingFromTheSeekUntilItsForeRunIsRead)
{
    open();
    EXPECT_FALSE(chain.isReadAheadPending(0)) << "no seek yet";
    // entered tells the test that the worker is in its read; gate holds it there until the second
    // seek has been made.
    QZ::GP::HEvent entered, gate;
    ASSERT_TRUE(entered.create(true));
    ASSERT_TRUE(gate.create(true));
    std::atomic<bool> hold{true};
    reader->hook = [&] {
        if (hold.exchange(false)) {
            entered.signal();
            gate.wait();
        }
    };
    chain.seek(0, 0.0);
    EXPECT_TRUE(chain.isReadAheadPending(0)) << "right after the seek";
    ASSERT_TRUE(entered.wait(60000));
    EXPECT_TRUE(chain.isReadAheadPending(0)) << "the worker inside its first read";
    chain.seek(0, 0.5);
    gate.signal();
    auto& ra = chain.getReadAhead(0);
    // Whenever it reads not pending, the newest seek's fore-run is there.
    ASSERT_TRUE(test_support::waitUntil(std::chrono::minutes(1), [&] {
        if (chain.isReadAheadPending(0))
            return false;
        // The count is asked for the current generation, so frames read for the seek to 0 cannot
        // pass for those of the seek to 0.5.
        EXPECT_GE(ra.m_buffered.of(ra.generation()), chain.getForeRun());
        return true;
    }));
    chain.setActive(0, true);
    // The last block ends at 15000 + 12800 = 27800, before the end of the file. Block 11 starts at
    // frame 16408, which the ramp shows as 24.
    for (int b = 0; b < 100; ++b) {
        play(128);
        ASSERT_EQ(at(0), int32_t((15000 + b * 128) % 16384)) << b;
        ASSERT_FALSE(chain.isReadAheadPending(0)) << "playing, block " << b;
        if (b % 8 == 0)
            settle();
    }
    chain.deInit();
    EXPECT_FALSE(chain.isReadAheadPending(0)) << "a closed chain waits for nothing";
}

// A read that throws ends the worker's pass: the seek waits no longer (the
// next block's wake reads again), so no reader of the wait holds for ever.
TEST_F(PlaybackFixture, AReadThatThrowsEndsTheSeeksWait)
{
    open();
    std::atomic<bool> fail{true};
    // exchange clears the flag as it reads it: the first read throws, later ones pass, and a
    // cleared flag proves that the hook ran.
    reader->hook = [&] {
        if (fail.exchange(false))
            throw std::runtime_error("a failing disk");
    };
    chain.seek(0, 0.25);
    settle();
    EXPECT_FALSE(chain.isReadAheadPending(0));
    EXPECT_FALSE(fail.load()) << "the read was tried";
}

// setActive is not called here, so the silence written over the 0.5 comes from the inactive reader
// and not from an empty buffer.
TEST_F(PlaybackFixture, AnInactiveReaderGivesSilenceAndCountsPendingFrames)
{
    open();
    chain.seek(0, 0.0);
    settle();
    std::fill_n(block.getChannel(0), 128, 0.5f);
    const int32_t pending = chain.getReaderSlot(0).m_positions.getPendingFrames();
    play(128);
    EXPECT_EQ(block.getChannel(0)[5], 0.0f);
    EXPECT_EQ(chain.getReaderSlot(0).m_positions.getPendingFrames(), pending + 128);
    EXPECT_EQ(chain.getReadAhead(0).m_buffered.load(), 11264); // nothing taken
}

// One output frame moves the source by 0.7 x 44100 / 48000, about 0.643 frames. The first 40
// blocks get the chain under way before the position is taken, and the tolerance of 1500 leaves
// room for one step of 1024.
TEST_F(PlaybackFixture, PlaysAtAnotherHostRateAndTempo)
{
    open(48000.0f);
    chain.setEnabled(0, true);
    chain.setStretch(0, 1.0f / 0.7f); // 70 % speed
    chain.seek(0, 0.0);
    settle();
    chain.setActive(0, true);
    auto playFor = [&](int blocks) {
        for (int b = 0; b < blocks; ++b) {
            play(128);
            settle();
        }
    };
    playFor(40);
    const int32_t before = chain.getPosition(0);
    playFor(160);
    // 20480 output frames at 48 kHz and 70 % speed: about 13171 source
    // frames (the read-ahead moves in blocks of 1024).
    EXPECT_NEAR(double(chain.getPosition(0) - before), 20480.0 * 0.7 * 44100.0 / 48000.0, 1500.0);
}

// ---- write-behind

namespace {

// An encoder that keeps what it is given, can hold its writes and can
// refuse them.
class KeepingEncoder : public AudioEncoderStream {
public:
    std::vector<uint32_t> seeks;
    std::vector<float> left;
    uint32_t position = 0;
    bool refuse = false;
    QZ::GP::HEvent* gate = nullptr;

    bool seekToSample(unsigned frame) override
    {
        seeks.push_back(frame);
        position = frame;
        return true;
    }
    // Stores the left channel at position, filling any gap before it with zeros. Returning 0
    // reports a refused write. numFrames keeps the furthest frame written, so seeking back and
    // writing there does not shorten the length.
    unsigned implPutSamples(const QZ::AB::ConstAudioBlock& block) override
    {
        if (gate != nullptr)
            gate->wait();
        if (refuse)
            return 0;
        const uint32_t n = block.getFrameCount();
        if (left.size() < position + n)
            left.resize(position + n);
        std::copy_n(block.getChannel(0), n, left.begin() + position);
        position += n;
        m_info.numFrames = std::max(m_info.numFrames, position);
        return n;
    }
};

// The encoder is attached with false, so the fixture deletes it. deInit has to come first because
// it still writes queued blocks and the converter's tail into the encoder.
struct RecordFixture : ::testing::Test {
    RecordingChain chain;
    KeepingEncoder* encoder = new KeepingEncoder;

    void open(uint32_t fileRate, float hostRate)
    {
        AudioStream::Info info;
        info.sampleRate = fileRate;
        encoder->setInfo(info);
        chain.attachStream(encoder, false);
        ASSERT_TRUE(chain.init(1));
        chain.setTargetSampleRate(hostRate);
    }
    void TearDown() override
    {
        chain.deInit();
        delete encoder;
    }
    // from + count must not pass the end of samples. The block dies on return while its write may
    // still be queued, so putSamples must not rely on it afterwards.
    void record(const std::vector<float>& samples, uint32_t from, uint32_t count)
    {
        AudioBlock block;
        block.allocateBuffers(2, count);
        std::copy_n(samples.begin() + from, count, block.getChannel(0));
        std::copy_n(samples.begin() + from, count, block.getChannel(1));
        chain.putSamples(block, 0);
    }
};

} // namespace

// The sizes add up to 1536 frames. The ramp read back without a jump shows that uneven blocks join
// with neither gap nor overlap.
TEST_F(RecordFixture, FiftyPooledBlocksAndConsecutivePositionsForVaryingSizes)
{
    open(44100, 44100.0f);
    EXPECT_EQ(chain.countFreeBlocks(), 50u);
    const auto ramp = rampFrames(3000);
    uint32_t at = 0;
    for (uint32_t size : {100u, 300u, 7u, 128u, 1000u, 1u}) {
        record(ramp, at, size);
        at += size;
    }
    EXPECT_EQ(chain.getWritePosition(0), at);
    chain.deInit();
    ASSERT_EQ(encoder->left.size(), at);
    for (uint32_t i = 0; i < at; ++i)
        ASSERT_EQ(rampIndex(encoder->left[i]), int32_t(i));
    EXPECT_EQ(chain.getDroppedFrames(), 0u);
}

// 4410 frames make 35 blocks of 126. Block 1 goes to 126 x 48000 / 44100 = 137.14, rounded to 137,
// and block 2 to 274.29, rounded to 274: worked out from the host position, so rounding errors do
// not add up.
TEST_F(RecordFixture, SeeksAtScaledPositionsAndKeepsTheTailAtAnotherRate)
{
    open(48000, 44100.0f);
    const auto tone = sine(4410, 441.0, 44100.0);
    for (uint32_t b = 0; b < 4410 / 126; ++b)
        record(tone, b * 126, 126);
    chain.getAsyncer().waitIdle();
    const double ratio = 48000.0 / 44100.0;
    ASSERT_GE(encoder->seeks.size(), 35u);
    for (uint32_t i = 0; i < 35; ++i)
        ASSERT_EQ(encoder->seeks[i], uint32_t(std::lrint(double(i * 126) * ratio))) << i;
    // The stage's length follows the encoder, in host frames.
    EXPECT_EQ(chain.getStageInfo().numFrames, uint32_t(std::lrint(encoder->getInfo().numFrames / ratio)));
    // The worker is idle here, so what deInit adds is the converter's delay alone. 4410 host
    // frames are 4800 file frames, and the tail comes on top.
    const size_t before = encoder->left.size();
    const uint32_t tail = chain.getWriteConverter().getLatencySamples();
    chain.deInit();
    EXPECT_GT(tail, 0u);
    EXPECT_EQ(encoder->left.size(), before + tail); // the converter's delay line is written
    EXPECT_NEAR(double(encoder->left.size()), 4410.0 * ratio + tail, 3.0);
}

// There is no waitIdle before deInit on purpose: blocks still queued at that moment must be
// written by deInit itself.
TEST_F(RecordFixture, AStopRightAfterTheLastBlockStillWritesIt)
{
    open(44100, 44100.0f);
    const auto ramp = rampFrames(1280);
    for (uint32_t b = 0; b < 10; ++b)
        record(ramp, b * 128, 128);
    chain.deInit();
    EXPECT_EQ(encoder->left.size(), 1280u);
    EXPECT_EQ(rampIndex(encoder->left[1279]), 1279);
}

// The gate is set before open, so the first write already blocks. 60 blocks meet a pool of 50; if
// the worker has taken one, 51 get in and 9, or 1152 frames, are dropped.
TEST_F(RecordFixture, AnEmptyPoolDropsAndCountsAndFailedWritesAreCounted)
{
    QZ::GP::HEvent gate;
    gate.create();
    encoder->gate = &gate;
    open(44100, 44100.0f);
    const auto ramp = rampFrames(128 * 60);
    for (uint32_t b = 0; b < 60; ++b)
        record(ramp, b * 128, 128);
    EXPECT_GE(chain.getDroppedFrames(), 9u * 128u); // 50 blocks, one perhaps taken already
    // Cleared before the signal, so that writes after the held one find no gate to wait at.
    encoder->gate = nullptr;
    gate.signal();
    chain.getAsyncer().waitIdle();
    encoder->refuse = true;
    record(ramp, 0, 128);
    chain.getAsyncer().waitIdle();
    EXPECT_EQ(chain.getFailedWrites(), 1u);
    chain.deInit();
    gate.destroy();
}

// The writer is handed over to the chain, whose deInit completes the file and lets go of the
// stream. The sink stays with the test, which reads it back afterwards: 20 blocks of 256 are 5120
// frames.
TEST(Recording, DeInitFinalisesTheWavFile)
{
    media_test::SinkStorage sink;
    auto* writer = new WaveEncoderStream;
    ASSERT_TRUE(writer->init(&sink, true, false));
    AudioStream::Info info;
    info.sampleRate = 48000;
    info.numChannels = 2;
    info.bitsPerSample = 24;
    info.seekable = true;
    writer->setInfo(info);
    RecordingChain chain;
    chain.attachStream(writer, true);
    ASSERT_TRUE(chain.init(1));
    chain.setTargetSampleRate(48000.0f);
    AudioBlock block;
    block.allocateBuffers(2, 256);
    const auto tone = sine(256, 1000.0, 48000.0);
    std::copy(tone.begin(), tone.end(), block.getChannel(0));
    std::copy(tone.begin(), tone.end(), block.getChannel(1));
    for (int i = 0; i < 20; ++i)
        chain.putSamples(block, 0);
    chain.deInit();
    EXPECT_EQ(chain.getStream(), nullptr);
    const auto bytes = sink.written(size_t(sink.getSize()));
    WaveDecoderStream reader;
    reader.init(new media_test::TestStorage(bytes), true, true);
    ASSERT_TRUE(reader.analyse());
    EXPECT_EQ(reader.getInfo().numFrames, 20u * 256u);
    EXPECT_EQ(reader.getInfo().bitsPerSample, 24u);
    reader.deInit();
}

}  // namespace Decouplers_test
