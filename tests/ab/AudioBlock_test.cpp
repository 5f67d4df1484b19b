/*
 * Checks the audio block through its public methods: allocation, copying, fades, saving and
 * loading, maps of source positions, and wrapping of foreign buffers. Samples mostly come from
 * fill, which encodes channel and frame in the value, so a check on one sample tells where it came
 * from. Buffer pointers are noted before a call and compared afterwards to tell a kept buffer from
 * a new one with equal contents. The loading tests run save into a memory stream and hand its
 * bytes to a second stream; bad input is built from header instead and is also read through
 * UnsizedStorage.
 */
#include "ab/src/AudioBlockArray_AB.h"

#include "gp/src/Common/MemoryStream_GP.h"

#include <gtest/gtest.h>

#include <vector>

namespace AudioBlock_test {

using QZ::AB::AudioBlock;
using QZ::GP::IStorage;
using QZ::GP::MemoryStream;

namespace {

// Writes base + 100 * channel + frame, so with base 1 frame 7 of channel 1 holds 108. It runs over
// the capacity rather than the frame count, so samples past the count have known values too.
// Values repeat between channels once a block has more than 100 frames.
void fill(AudioBlock& b, float base)
{
    for (uint32_t c = 0; c < b.getNumChannels(); ++c)
        for (uint32_t f = 0; f < b.getFrameCapacity(); ++f)
            b.getChannel(c)[f] = base + float(c) * 100.0f + float(f);
}

// Storage that cannot tell how many bytes are left (like a decompressor).
class UnsizedStorage : public IStorage {
public:
    explicit UnsizedStorage(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes))
    {
        // Mode and status are set by hand because this storage has no opening step that would do
        // it.
        m_eAccessMode = eRead;
        m_eStatus = eOk;
    }
    uint64_t read(void* buffer, uint64_t count) override
    {
        // m_pos never passes the size, so the subtraction cannot wrap. With 20 bytes and 12
        // already read, a request for 32 yields 8.
        uint64_t n = std::min<uint64_t>(count, m_bytes.size() - m_pos);
        std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        // A short read still delivers the bytes there are, and the error then stays, since nothing
        // here resets the status.
        if (n < count)
            m_eStatus = eError;
        return n;
    }
    uint64_t write(const void*, uint64_t) override { return 0; }
    int64_t getPos() const override { return int64_t(m_pos); }
    // Ignores the request and reports the present position, so seeking to the end does not reveal
    // the size.
    int64_t seek(int64_t, eSeekMode) override { return int64_t(m_pos); }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_pos = 0;
};

// Builds the 12 bytes that stand before the samples. The words are copied in the machine's own
// byte order, just as SaveWritesTheStatedFormat copies them out again.
std::vector<uint8_t> header(uint32_t version, uint32_t frames, uint32_t channels)
{
    std::vector<uint8_t> v(12);
    std::memcpy(v.data(), &version, 4);
    std::memcpy(v.data() + 4, &frames, 4);
    std::memcpy(v.data() + 8, &channels, 4);
    return v;
}

} // namespace

// A request that fits must leave pointers, counts and samples alone, while one channel too many
// makes the block allocate anew.
TEST(AudioBlock, CapacityGrowsOnlyWhenNeeded)
{
    AudioBlock b;
    b.allocateBuffers(2, 512);
    b.setFrameCount(100);
    fill(b, 1.0f);
    // Equal sample values would not prove that the buffer was kept, so the address is compared as
    // well.
    const float* before = b.getChannel(1);
    b.provideCapacity(2, 256);
    EXPECT_EQ(b.getNumChannels(), 2u);
    EXPECT_EQ(b.getFrameCount(), 100u);
    EXPECT_EQ(b.getChannel(1), before);
    EXPECT_EQ(b.getChannel(1)[7], 108.0f);
    b.provideCapacity(3, 256);
    EXPECT_EQ(b.getNumChannels(), 3u);
    // The new capacity is the one asked for, not the larger of old and new: it drops from 512 to
    // 256.
    EXPECT_EQ(b.getFrameCapacity(), 256u);
    EXPECT_TRUE(b.ownsBuffers());

    AudioBlock empty;
    // Zero frames still give two channels, but their pointers are null, so a channel count above
    // zero does not promise a buffer.
    empty.allocateBuffers(2, 0);
    EXPECT_EQ(empty.getNumChannels(), 2u);
    EXPECT_EQ(empty.getFrameCount(), 0u);
    EXPECT_EQ(empty.getChannel(0), nullptr);
    EXPECT_EQ(empty.getChannel(1), nullptr);
}

TEST(AudioBlock, FreeBuffersKeepsTableAndClearsCounts)
{
    AudioBlock b;
    b.allocateBuffers(4, 16);
    b.freeBuffers();
    EXPECT_EQ(b.getNumChannels(), 0u);
    EXPECT_EQ(b.getFrameCapacity(), 0u);
    // The getter returns null here, so a caller must not index the table without looking at the
    // channel count.
    EXPECT_EQ(b.getChannelTable(), nullptr);
    EXPECT_FALSE(b.ownsBuffers());
}

// The arguments after the source are the destination offset, the source offset and the number of
// frames.
TEST(AudioBlock, CopyHonoursInactiveFlagAndMask)
{
    AudioBlock src, dst;
    src.allocateBuffers(2, 8);
    dst.allocateBuffers(2, 8);
    fill(src, 1000.0f);
    fill(dst, 0.0f);
    // Starts at zero so that the later count of 8 can only come from the copy.
    dst.setFrameCount(0);

    // From an inactive source only the flag and the frame count arrive; frame 3 keeps its own 3.0
    // instead of taking 1003.
    src.setInactive(true);
    dst.copy(src, 0, 0, 8);
    EXPECT_TRUE(dst.isInactive());
    EXPECT_EQ(dst.getChannel(0)[3], 3.0f);
    EXPECT_EQ(dst.getFrameCount(), 8u);

    src.setInactive(false);
    // A set bit excludes its channel from the copy: 0x2 is bit 1, so channel 1 is skipped and
    // channel 0 is copied.
    src.setChannelMask(0x2);
    dst.copy(src, 2, 1, 4);
    EXPECT_FALSE(dst.isInactive());
    EXPECT_EQ(dst.getChannelMask(), 0x2);
    // Source frames 1 to 4 land on frames 2 to 5, giving 1001 to 1004; frame 6 lies just past the
    // range and keeps its 6.
    EXPECT_EQ(dst.getChannel(0)[2], 1001.0f);
    EXPECT_EQ(dst.getChannel(0)[5], 1004.0f);
    EXPECT_EQ(dst.getChannel(0)[6], 6.0f);
    EXPECT_EQ(dst.getChannel(1)[2], 102.0f); // masked channel untouched

    // A source with fewer channels: the further channels keep their samples.
    AudioBlock mono;
    mono.allocateBuffers(1, 8);
    fill(mono, 2000.0f);
    dst.copy(mono, 0, 0, 8);
    EXPECT_EQ(dst.getChannel(0)[7], 2007.0f);
    // 100 + 7 from the first fill; none of the three copies wrote to this channel.
    EXPECT_EQ(dst.getChannel(1)[7], 107.0f);
}

// The arguments are start level, end level, first frame, length and channel. All samples begin at
// 1.0, so each one afterwards reads as the level applied to it.
TEST(AudioBlock, LinearFades)
{
    AudioBlock b;
    b.allocateBuffers(2, 20);
    for (uint32_t c = 0; c < 2; ++c)
        std::fill(b.getChannel(c), b.getChannel(c) + 20, 1.0f);
    // The end level is reached on the last frame of the fade, so the step is 1 / (5 - 1) = 0.25.
    // Frame 5 is already outside and keeps its 1.0.
    b.renderLinearFade(0.0f, 1.0f, 0, 5, 0);
    const float ramp[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(b.getChannel(0)[i], ramp[i]);

    // Equal levels give a constant gain on frames 10 to 13; the loop also checks that both
    // neighbours of the range stay at 1.0.
    b.renderLinearFade(0.5f, 0.5f, 10, 4, 1);
    for (uint32_t f = 0; f < 20; ++f)
        EXPECT_EQ(b.getChannel(1)[f], (f >= 10 && f < 14) ? 0.5f : 1.0f) << f;

    b.renderLinearFade(1.0f, 1.0f, 0, 20, 1);
    // A fade of a single frame changes nothing, even with both levels at 0.
    b.renderLinearFade(0.0f, 0.0f, 0, 1, 1);
    EXPECT_EQ(b.getChannel(1)[0], 1.0f);
    // A ramp that runs past the frame count stops there.
    b.setFrameCount(12);
    // Frames 10 to 17 are asked for, but with a count of 12 only 10 and 11 are silenced, although
    // the capacity is 20.
    b.renderLinearFade(0.0f, 0.0f, 10, 8, 0);
    EXPECT_EQ(b.getChannel(0)[11], 0.0f);
    EXPECT_EQ(b.getChannel(0)[12], 1.0f);
}

TEST(AudioBlock, SaveWritesTheStatedFormat)
{
    AudioBlock b;
    b.allocateBuffers(2, 3);
    const float s[2][3] = {{0.5f, -1.0f, 2.0f}, {3.0f, 4.0f, -0.25f}};
    for (int c = 0; c < 2; ++c)
        std::copy(s[c], s[c] + 3, b.getChannel(c));
    MemoryStream out;
    ASSERT_TRUE(out.init(IStorage::eReadWrite, 0, 128));
    ASSERT_TRUE(b.save(out));
    // 12 bytes of header plus 2 channels * 3 frames * 4 bytes = 36.
    ASSERT_EQ(out.getStorage()->getPos(), 36);
    const uint8_t* p = out.getBuffer();
    uint32_t words[3];
    std::memcpy(words, p, 12);
    // The header order is version, frames, channels; 3 and 2 differ so that a swap would show.
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[1], 3u);
    EXPECT_EQ(words[2], 2u);
    float samples[6];
    std::memcpy(samples, p + 12, 24);
    EXPECT_EQ(samples[0], 0.5f);
    EXPECT_EQ(samples[2], 2.0f);
    // Samples are stored channel after channel, not interleaved: index 3 is the first frame of
    // channel 1.
    EXPECT_EQ(samples[3], 3.0f);
    EXPECT_EQ(samples[5], -0.25f);
}

TEST(AudioBlock, RoundTripInBothByteOrders)
{
    for (auto order : {QZ::GP::Endian::eLittleEndian, QZ::GP::Endian::eBigEndian}) {
        AudioBlock b;
        b.allocateBuffers(3, 5000);
        fill(b, 0.125f);
        MemoryStream out;
        // The saved block takes 12 + 3 * 5000 * 4 = 60012 bytes, far more than the 4096 passed
        // here.
        ASSERT_TRUE(out.init(IStorage::eReadWrite, 0, 4096));
        out.setByteOrder(order);
        ASSERT_TRUE(b.save(out));
        // The write position after saving is the number of valid bytes, which is what the reading
        // stream must be given.
        uint64_t size = uint64_t(out.getStorage()->getPos());
        MemoryStream in;
        ASSERT_TRUE(in.init(IStorage::eRead, out.getBuffer(), size));
        // The data does not name its byte order, so the reader has to be set to the same one as
        // the writer.
        in.setByteOrder(order);
        AudioBlock c;
        ASSERT_TRUE(c.load(in));
        EXPECT_EQ(c.getNumChannels(), 3u);
        EXPECT_EQ(c.getFrameCount(), 5000u);
        // The format has no field for the layout; load derives it from the channel count.
        EXPECT_EQ(c.getChannelLayout(), QZ::AB::eLayout3);
        for (uint32_t ch = 0; ch < 3; ++ch)
            EXPECT_EQ(0, std::memcmp(c.getChannel(ch), b.getChannel(ch), 5000 * 4));
    }
}

// A block that is large enough is reused: the frame count drops to the loaded 4, while the channel
// count stays at 2.
TEST(AudioBlock, LoadKeepsExtraChannelsOfABiggerBlock)
{
    AudioBlock small;
    small.allocateBuffers(1, 4);
    fill(small, 7.0f);
    MemoryStream out;
    ASSERT_TRUE(out.init(IStorage::eReadWrite, 0, 128));
    ASSERT_TRUE(small.save(out));
    AudioBlock big;
    big.allocateBuffers(2, 16);
    fill(big, 0.0f);
    float* keep = big.getChannel(0);
    MemoryStream in;
    ASSERT_TRUE(in.init(IStorage::eRead, out.getBuffer(), uint64_t(out.getStorage()->getPos())));
    ASSERT_TRUE(big.load(in));
    EXPECT_EQ(big.getNumChannels(), 2u);
    EXPECT_EQ(big.getFrameCount(), 4u);
    EXPECT_EQ(big.getChannel(0), keep); // no reallocation
    // Loaded as 7 + 3 = 10, whereas channel 1 below still has its own 100 + 3 = 103.
    EXPECT_EQ(big.getChannel(0)[3], 10.0f);
    EXPECT_EQ(big.getChannel(1)[3], 103.0f);
}

// Each input is tried with a stream that knows its size and with one that does not. In the second
// case missing data shows only when a read comes up short, and even then the block must be
// untouched, so load cannot read straight into its samples.
TEST(AudioBlock, LoadRefusesBadInputAndChangesNothing)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Complete apart from the version, with 4 bytes for its one sample, so the version alone must
    // cause the refusal.
    std::vector<uint8_t> wrongVersion = header(2, 1, 1);
    wrongVersion.resize(16, 0);
    // In 32 bits 0x40000000 * 4 wraps to 0, so the size has to be computed in 64 bits for the
    // claim to be noticed.
    std::vector<uint8_t> huge = header(1, 0x40000000u, 8); // 32 GiB claimed, 16 bytes present
    huge.resize(16, 0);
    std::vector<uint8_t> short1 = header(1, 4, 2); // 32 bytes claimed, 8 present
    short1.resize(20, 0);
    // Zero frames need zero sample bytes, so comparing sample bytes with the bytes present is not
    // enough to refuse this header.
    std::vector<uint8_t> noFrames = header(1, 0, 0xFFFFFFFFu); // a channel table of 32 GiB, no samples
    const Case cases[] = {{"version 2", wrongVersion}, {"huge size", huge}, {"short data", short1},
                          {"truncated header", std::vector<uint8_t>(6, 0)}, {"channels without frames", noFrames}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool sized : {true, false}) {
            AudioBlock b;
            b.allocateBuffers(1, 2);
            b.getChannel(0)[0] = 42.0f;
            const float* keep = b.getChannel(0);
            std::vector<uint8_t> bytes = c.bytes;
            bool ok;
            if (sized) {
                MemoryStream in;
                ASSERT_TRUE(in.init(IStorage::eRead, bytes.data(), bytes.size()));
                ok = b.load(in);
            } else {
                // Declared before the stream, which holds its address, and so destroyed after it.
                UnsizedStorage storage(bytes);
                QZ::GP::Stream in(&storage);
                ok = b.load(in);
            }
            EXPECT_FALSE(ok);
            EXPECT_EQ(b.getChannel(0), keep);
            EXPECT_EQ(b.getNumChannels(), 1u);
            EXPECT_EQ(b.getFrameCount(), 2u);
            // The short data holds zeros, so a partial load into the block would have replaced
            // this value.
            EXPECT_EQ(b.getChannel(0)[0], 42.0f);
        }
    }
}

TEST(AudioBlock, CopyCarriesSourcePositions)
{
    AudioBlock src, dst;
    src.allocateBuffers(1, 100);
    dst.allocateBuffers(1, 100);
    // Both blocks need a map before the copy; the positions are carried over only between existing
    // maps.
    dst.setFrameCount(0);
    auto* sm = src.createSourceTargetMap();
    sm->factor = 2.0;
    sm->entries[0.0] = 1000.0;
    sm->entries[50.0] = 5000.0;
    auto* dm = dst.createSourceTargetMap();
    dm->entries[3.0] = 1.0; // stale entry, removed
    // Source frames 20 to 59 go to destination frames 10 to 49.
    dst.copy(src, 10, 20, 40);
    // Entry at 0 lands before the range (frame 0); the entry at 50 lands on
    // 50 - 20 + 10 = 40; the boundary at 10 maps source point 20 -> 1020.
    EXPECT_EQ(dm->factor, 2.0);
    // Three entries also mean that the stale one at 3.0 is gone, although it lies outside the
    // copied range.
    ASSERT_EQ(dm->entries.size(), 3u);
    EXPECT_EQ(dm->entries.at(0.0), 1000.0);
    // The value runs on by one per frame from the entry before it, 1000 + 20; the factor of 2.0
    // does not enter.
    EXPECT_EQ(dm->entries.at(10.0), 1020.0);
    EXPECT_EQ(dm->entries.at(40.0), 5000.0);

    AudioBlock stretched;
    stretched.allocateBuffers(1, 200);
    auto* tm = stretched.createSourceTargetMap();
    // Positions are multiplied by 2.0 and values by 0.5: the entry 50 -> 5000 becomes 100 -> 2500,
    // and the factor goes from 2.0 to 1.0.
    stretched.copySourceTargetMapStretched(src, 2.0f, 0.5f, 0, 0, 100);
    EXPECT_EQ(tm->factor, 1.0);
    EXPECT_EQ(tm->entries.at(100.0), 2500.0);
    EXPECT_EQ(tm->entries.at(0.0), 500.0);

    // Without a map on both sides nothing happens.
    AudioBlock plain;
    plain.allocateBuffers(1, 10);
    plain.copySourceTargetMapStretched(src, 1.0f, 1.0f, 0, 0, 10);
    // The call does not create the missing map.
    EXPECT_EQ(plain.getSourceTargetMap(), nullptr);
}

TEST(AudioBlock, WrapsForeignBuffersWithoutOwningThem)
{
    // Declared before the block and so destroyed after it: the block's destructor runs while the
    // vectors still own their memory.
    std::vector<float> left(64, 1.0f), right(64, 2.0f);
    float* host[2] = {left.data(), right.data()};
    AudioBlock b;
    // wrapBuffers takes no channel count, so setupEmpty must state first how many pointers of the
    // host's table are valid.
    b.setupEmpty(2);
    b.setChannelMask(0x1);
    b.wrapBuffers(host, 64);
    EXPECT_EQ(b.getChannel(1), right.data());
    EXPECT_EQ(b.getFrameCount(), 64u);
    EXPECT_EQ(b.getChannelMask(), 0x1);
    EXPECT_FALSE(b.ownsBuffers());
    // Destruction leaves the host's buffers alone (ASan would report it).
}

// A block wrapped again, after whatever changed it since, is as a wrap
// leaves it: the same buffers and frames leave it alone, anything else
// wraps anew.
TEST(AudioBlock, WrappingAgainLeavesTheBlockAsAWrapDoes)
{
    std::vector<float> left(64, 1.0f), right(64, 2.0f), other(64, 3.0f);
    float* host[2] = {left.data(), right.data()};
    // Shares its first buffer with host, so comparing channel 0 alone would miss the change.
    float* moved[2] = {left.data(), other.data()};
    struct Case {
        const char* name;
        void (*change)(AudioBlock&);
        float* const* buffers;
        uint32_t frames;
    };
    // Each case alters one thing a wrap determines. The map and the layout leave pointers and
    // frames as they were, so comparing only those would let them survive.
    const Case cases[] = {
        {"unchanged", [](AudioBlock&) {}, host, 64},
        {"fewer frames", [](AudioBlock& b) { b.setFrameCount(10); }, host, 64},
        {"a map", [](AudioBlock& b) { b.createSourceTargetMap(); }, host, 64},
        {"a layout", [](AudioBlock& b) { b.setChannelLayout(QZ::AB::eLayoutStereo); }, host, 64},
        {"own buffers", [](AudioBlock& b) { b.allocateBuffers(2, 16); }, host, 64},
        {"another buffer", [](AudioBlock&) {}, moved, 64},
        {"another length", [](AudioBlock&) {}, host, 32},
    };
    for (const Case& c : cases) {
        AudioBlock b;
        b.setupEmpty(2);
        b.wrapBuffers(host, 64);
        c.change(b);
        // Set after the change so that the last check shows the mask surviving the rewrap,
        // whichever way it goes.
        b.setChannelMask(0x2);
        b.rewrapBuffers(c.buffers, c.frames);
        EXPECT_EQ(b.getChannel(0), c.buffers[0]) << c.name;
        EXPECT_EQ(b.getChannel(1), c.buffers[1]) << c.name;
        EXPECT_EQ(b.getFrameCount(), c.frames) << c.name;
        EXPECT_EQ(b.getFrameCapacity(), c.frames) << c.name;
        EXPECT_EQ(b.getStartOffset(), 0u) << c.name;
        EXPECT_EQ(b.getChannelLayout(), QZ::AB::eLayoutNone) << c.name;
        EXPECT_EQ(b.getSourceTargetMap(), nullptr) << c.name;
        EXPECT_FALSE(b.ownsBuffers()) << c.name;
        EXPECT_EQ(b.getChannelMask(), 0x2) << c.name;
    }
}

// Buffers for the first channels only: the others wrap none, and a wrap
// again sees a channel that gained or lost its buffer.
TEST(AudioBlock, WrappingFewerBuffersThanChannelsLeavesTheRestNull)
{
    std::vector<float> a(16), b(16), c(16);
    float* host[3] = {a.data(), b.data(), c.data()};
    AudioBlock block;
    block.setupEmpty(3);
    // The middle argument is the number of buffers; channels from there on get null and the table
    // is not read for them.
    block.rewrapBuffers(host, 2, 16);
    EXPECT_EQ(block.getChannel(0), a.data());
    EXPECT_EQ(block.getChannel(1), b.data());
    EXPECT_EQ(block.getChannel(2), nullptr);
    block.rewrapBuffers(host, 3, 16);
    EXPECT_EQ(block.getChannel(2), c.data());
    block.rewrapBuffers(host, 2, 16); // only the last channel loses its buffer
    EXPECT_EQ(block.getChannel(1), b.data());
    EXPECT_EQ(block.getChannel(2), nullptr);
    // One buffer, starting at the second of the table: channel 0 moves to b and channel 1 has to
    // lose its old pointer.
    block.rewrapBuffers(host + 1, 1, 16);
    EXPECT_EQ(block.getChannel(0), b.data());
    EXPECT_EQ(block.getChannel(1), nullptr);
    EXPECT_EQ(block.getChannel(2), nullptr);
    // Without any buffer the frame count is still taken over, so 8 frames do not imply a readable
    // channel.
    block.rewrapBuffers(host, 0, 8);
    for (uint32_t ch = 0; ch < 3; ++ch)
        EXPECT_EQ(block.getChannel(ch), nullptr) << ch;
    EXPECT_EQ(block.getFrameCount(), 8u);
}

}  // namespace AudioBlock_test
