#include "dsp/src/DelayLine_DSP.h"
#include "dsp/src/DelayMemory_DSP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

namespace DelayLine_test {

using namespace QZ::DSP;

TEST(DelayMemory, ReservesAlignedClearedStorageAndKeepsItForTheSameSize)
{
    DelayMemory memory;
    EXPECT_EQ(memory.data(), nullptr);
    float* p = memory.reserve(1000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 32, 0u);
    EXPECT_EQ(memory.size(), 1000u);
    for (std::size_t i = 0; i < 1000; ++i)
        ASSERT_EQ(p[i], 0.0f);
    p[999] = 3.0f;
    EXPECT_EQ(memory.reserve(1000), p); // same size: same block, cleared
    EXPECT_EQ(p[999], 0.0f);
    float* q = memory.reserve(4096);
    EXPECT_EQ(memory.size(), 4096u);
    q[4095] = 1.0f; // AddressSanitizer checks the new size
    memory.release();
    EXPECT_EQ(memory.data(), nullptr);
    EXPECT_EQ(memory.reserve(0), nullptr);
}

// A kernel copy made before a resize still reads the block it points at
// (AddressSanitizer watches the reads) until the block after is replaced.
TEST(DelayMemory, AReplacedBlockStaysReadableUntilTheNextReplacement)
{
    DelayMemory memory;
    float* first = memory.reserve(1000);
    first[999] = 2.0f;
    float* second = memory.reserve(2000);
    ASSERT_NE(second, first);
    EXPECT_EQ(first[999], 2.0f); // kept as it was
    second[1999] = 1.0f;
    memory.reserve(3000);
    EXPECT_EQ(second[1999], 1.0f);
}

template <class Length>
class DelayLineLengths : public ::testing::Test {};
// A power of two and a length that is not one.
using Lengths = ::testing::Types<std::integral_constant<int, 64>, std::integral_constant<int, 37>>;
TYPED_TEST_SUITE(DelayLineLengths, Lengths);

TYPED_TEST(DelayLineLengths, IntegerReadsCountBackFromTheNewest)
{
    constexpr int L = TypeParam::value;
    std::vector<float> storage(L); // exactly the line: any stray access is reported
    MonoDelayLine line;
    line.attach(storage.data(), L);
    line.clear();
    for (int n = 0; n < 3 * L + 5; ++n) {
        line.push(static_cast<float>(n));
        for (int back : {0, 1, 5, L - 1})
            ASSERT_EQ(line.at(back), n >= back ? static_cast<float>(n - back) : 0.0f) << n << " " << back;
    }
}

TYPED_TEST(DelayLineLengths, LinearReadIsExactOnARamp)
{
    constexpr int L = TypeParam::value;
    std::vector<float> storage(L);
    MonoDelayLine line;
    line.attach(storage.data(), L);
    for (int n = 0; n < 2 * L; ++n)
        line.push(static_cast<float>(n));
    const float newest = 2.0f * L - 1.0f;
    for (float p : {0.0f, 0.25f, 1.5f, 7.75f, L - 2.0f})
        EXPECT_EQ(line.readLinear(p), newest - p) << p;
    // Delay 0 is the sample just pushed.
    EXPECT_EQ(line.readLinear(0.0f), newest);
}

TYPED_TEST(DelayLineLengths, LagrangeReadIsExactOnACubic)
{
    constexpr int L = TypeParam::value;
    std::vector<float> storage(L);
    MonoDelayLine line;
    line.attach(storage.data(), L);
    auto cubic = [](double t) { return 0.001 * t * t * t - 0.05 * t * t + 0.3 * t - 2.0; };
    const int last = 2 * L;
    for (int n = 0; n <= last; ++n)
        line.push(static_cast<float>(cubic(n)));
    for (float p : {1.0f, 1.5f, 2.3f, 10.75f, L - 3.0f})
        EXPECT_NEAR(line.readLagrange(p), cubic(last - p), 2e-3) << p;
}

TEST(DelayLine, PositionsOutsideTheLineStayInside)
{
    constexpr int L = 16;
    std::vector<float> storage(L);
    MonoDelayLine line;
    line.attach(storage.data(), L);
    for (int n = 0; n < L; ++n)
        line.push(static_cast<float>(n));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(line.at(-3), 15.0f);
    EXPECT_EQ(line.at(1000), 0.0f);
    EXPECT_EQ(line.readLinear(nan), 15.0f);
    EXPECT_EQ(line.readLinear(-inf), 15.0f);
    EXPECT_EQ(line.readLinear(inf), 1.0f);       // held at L - 2: the oldest pair
    EXPECT_EQ(line.readLinear(1e9f), 1.0f);
    EXPECT_EQ(line.readLagrange(0.25f), line.readLagrange(1.0f)); // needs a newer point
    EXPECT_EQ(line.readLagrange(nan), 14.0f);
    EXPECT_TRUE(std::isfinite(line.readLagrange(inf)));
}

// Four positions in one vector read the bits of four single reads, in
// both channels, on a line partly filled since a restart and on a full one,
// after every push (so that a pair of frames read together also straddles
// the end of the storage), with positions outside the line, not a number,
// -0 and infinities.
TEST(DelayLine, FourLinearReadsInAVectorGiveTheSingleReadsBits)
{
    constexpr int L = 64;
    std::vector<float> storage(2 * L, 7.0f);
    StereoDelayLine line;
    line.attach(storage.data(), L);
    line.restart();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float positions[] = {0.0f, -0.0f, 0.3f, 1.0f, 9.99f, 20.5f, 30.25f, L - 2.0f, L - 1.5f, 1e9f,
                               -4.0f, nan,  inf,  -inf, 45.125f, 61.0f};
    const int channels[4] = {0, 1, 1, 0};
    for (int n = 0; n < 3 * L; ++n) {
        const float frame[2] = {std::sin(0.37f * n), std::cos(0.11f * n) - 0.5f};
        line.push(frame);
        // Full from the L-th push on, not before.
        EXPECT_EQ(line.isFull(), n >= L - 1) << n;
        for (size_t i = 0; i < std::size(positions); i += 4) {
            alignas(16) float read[4], full[4];
            _mm_store_ps(read, line.readLinear4(_mm_loadu_ps(positions + i), channels));
            if (line.isFull())
                _mm_store_ps(full, line.readLinear4Full(_mm_loadu_ps(positions + i), channels));
            for (int k = 0; k < 4; ++k) {
                const float single = line.readLinear(positions[i + k], channels[k]);
                EXPECT_EQ(std::memcmp(&read[k], &single, sizeof single), 0) << n << " " << positions[i + k];
                if (line.isFull()) {
                    EXPECT_EQ(std::memcmp(&full[k], &single, sizeof single), 0) << n << " " << positions[i + k];
                }
            }
        }
    }
    StereoDelayLine detached;
    alignas(16) float read[4];
    _mm_store_ps(read, detached.readLinear4(_mm_set1_ps(2.5f), channels));
    EXPECT_EQ(read[0] + read[1] + read[2] + read[3], 0.0f);
}

// Runs of pushes with a read after each give what a push and at() per frame
// give: on a line restarted part way (reads beyond the frames pushed since
// give 0), across many wraps of both positions, in runs of every length up
// to 64, for delays from 0 to beyond the line.
TEST(DelayLine, PushesAndReadsInRunsGiveThoseOfSingleFrames)
{
    constexpr int L = 29;
    const int32_t backs[] = {0, 1, 2, 7, L - 2, L - 1, L, 1000, -3};
    for (int32_t back : backs) {
        std::vector<float> a(2 * L, 5.0f), b(2 * L, 5.0f);
        StereoDelayLine runs, single;
        runs.attach(a.data(), L);
        single.attach(b.data(), L);
        int n = 0;
        for (int round = 0; round < 40; ++round) {
            if (round == 3) {
                runs.restart();
                single.restart();
            }
            const int length = 1 + (round * 17) % 64;
            std::vector<float> frames(2 * length), read(2 * length);
            for (int k = 0; k < length; ++k, ++n) {
                frames[2 * k] = static_cast<float>(n) + 0.25f;
                frames[2 * k + 1] = -static_cast<float>(n);
            }
            runs.pushAndRead(frames.data(), length, back, read.data());
            for (int k = 0; k < length; ++k) {
                single.push(&frames[2 * k]);
                EXPECT_EQ(read[2 * k], single.at(back, 0)) << back << " " << round << " " << k;
                EXPECT_EQ(read[2 * k + 1], single.at(back, 1)) << back << " " << round << " " << k;
            }
        }
        EXPECT_EQ(a, b) << back;
    }
    StereoDelayLine detached;
    const float frame[2] = {1.0f, 2.0f};
    float read[2] = {7.0f, 7.0f};
    detached.pushAndRead(frame, 1, 0, read);
    EXPECT_EQ(read[0] + read[1], 0.0f);
}

// A run of pushes and the linear reads after each of them at one position
// give the bits a push and a readLinear per frame give, whenever holdsRun
// allows the run: exactly while the line is full and the run's farthest
// frame is still in the storage (positions up to the end, clamped ones, a
// NaN, runs up to past the line's length, wraps of both positions, a
// restart part way). Pushes in runs store what single pushes store.
TEST(DelayLine, LinearReadsAfterARunOfPushesGiveThoseOfSingleFrames)
{
    int allowedRuns = 0;
    for (int32_t L : {29, 64, 97}) {
        const float backs[] = {0.0f, 0.3f, 1.0f, 7.75f, static_cast<float>(L) - 3.5f, static_cast<float>(L) - 2.0f,
                               static_cast<float>(L), 1000.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()};
        for (float back : backs) {
            std::vector<float> a(L, 5.0f), b(L, 5.0f);
            MonoDelayLine runs, single;
            runs.attach(a.data(), L);
            single.attach(b.data(), L);
            int n = 0, allowed = 0;
            int32_t valid = L; // attached storage counts as audio
            for (int round = 0; round < 60; ++round) {
                if (round == 20) {
                    runs.restart();
                    single.restart();
                    valid = 0;
                }
                const int length = 1 + (round * 13) % (L + 8);
                std::vector<float> frames(length), read(length), expected(length);
                for (int k = 0; k < length; ++k, ++n)
                    frames[k] = std::sin(0.37f * static_cast<float>(n)) + 0.001f * static_cast<float>(n);
                const float clamped = back > 0.0f ? std::min(back, static_cast<float>(L) - 2.0f) : 0.0f;
                const bool fits = static_cast<int32_t>(clamped) + length <= L - 1;
                const bool holds = runs.holdsRun(back, length);
                EXPECT_EQ(holds, valid == L && fits) << L << " " << back << " " << round;
                valid = std::min(valid + length, L);
                for (int k = 0; k < length; ++k) {
                    single.push(frames[k]);
                    expected[k] = single.readLinear(back);
                }
                runs.pushRun(frames.data(), length);
                if (!holds)
                    continue;
                ++allowed;
                runs.readLinearRun(back, length, read.data());
                EXPECT_EQ(0, std::memcmp(read.data(), expected.data(), sizeof(float) * length))
                    << L << " " << back << " " << round;
            }
            EXPECT_EQ(a, b) << L << " " << back;
            allowedRuns += allowed;
        }
    }
    EXPECT_GT(allowedRuns, 200);
    MonoDelayLine detached;
    EXPECT_FALSE(detached.holdsRun(0.0f, 1));
    const float frame = 1.0f;
    detached.pushRun(&frame, 1);
}

TEST(DelayLine, DetachedLineIsSilentAndTooShortStorageIsRefused)
{
    MonoDelayLine line;
    line.push(1.0f);
    EXPECT_FALSE(line.isAttached());
    EXPECT_EQ(line.at(0), 0.0f);
    EXPECT_EQ(line.readLinear(0.5f), 0.0f);
    EXPECT_EQ(line.readLagrange(2.5f), 0.0f);
    float three[3] = {};
    line.attach(three, 3);
    EXPECT_FALSE(line.isAttached());
    line.attach(nullptr, 100);
    EXPECT_FALSE(line.isAttached());
}

TEST(DelayLine, StereoFramesInterleave)
{
    constexpr int L = 8;
    std::vector<float> storage(2 * L);
    StereoDelayLine line;
    line.attach(storage.data(), L);
    for (int n = 0; n < 12; ++n) {
        const float frame[2] = {static_cast<float>(n), static_cast<float>(-n)};
        line.push(frame);
    }
    EXPECT_EQ(line.at(0, 0), 11.0f);
    EXPECT_EQ(line.at(0, 1), -11.0f);
    EXPECT_EQ(line.at(3, 1), -8.0f);
    EXPECT_EQ(line.readLinear(2.5f, 0), 8.5f);
    EXPECT_EQ(line.readLinear(2.5f, 1), -8.5f);
}

TEST(DelayLine, ByteCopiesShareTheOwnersStorage)
{
    // The rack copies kernels byte for byte; the copy must keep working on
    // the same memory, which only the owner frees.
    DelayMemory memory;
    struct Kernel {
        MonoDelayLine line;
        float gain;
    } original{};
    original.line.attach(memory.reserve(32), 32);
    original.line.push(0.5f);

    Kernel copy;
    std::memcpy(static_cast<void*>(&copy), &original, sizeof copy);
    copy.line.push(0.75f);
    EXPECT_EQ(copy.line.at(1), 0.5f);
    EXPECT_EQ(memory.data()[31], 0.5f);
    EXPECT_EQ(memory.data()[30], 0.75f);
}

TEST(DelayLine, RestartEmptiesWithoutTouchingTheStorage)
{
    constexpr int L = 16;
    std::vector<float> storage(2 * L);
    StereoDelayLine line;
    line.attach(storage.data(), L);
    for (int n = 1; n <= 40; ++n) {
        const float frame[2] = {static_cast<float>(n), static_cast<float>(-n)};
        line.push(frame);
    }
    const std::vector<float> before = storage;
    line.restart();
    EXPECT_EQ(storage, before);
    // Nothing pushed since: every read is silent.
    EXPECT_EQ(line.at(0, 0), 0.0f);
    EXPECT_EQ(line.readLinear(5.5f, 1), 0.0f);
    EXPECT_EQ(line.readLagrange(7.25f, 0), 0.0f);
    const float a[2] = {2.0f, -2.0f};
    const float b[2] = {4.0f, -4.0f};
    line.push(a);
    line.push(b);
    EXPECT_EQ(line.at(0, 0), 4.0f);
    EXPECT_EQ(line.at(1, 1), -2.0f);
    EXPECT_EQ(line.at(2, 0), 0.0f); // older than the restart
    EXPECT_EQ(line.at(L - 1, 0), 0.0f);
    EXPECT_EQ(line.readLinear(0.5f, 0), 3.0f);
    EXPECT_EQ(line.readLinear(1.5f, 0), 1.0f); // half of 2, half of the silence before
    // Once the line is full again every frame reads back.
    for (int n = 0; n < L; ++n)
        line.push(a);
    EXPECT_EQ(line.at(L - 1, 0), 2.0f);
}

// Streaming pushes, and once the line is full those of a full line, store
// what plain pushes store, at the same positions across the wraps.
TEST(DelayLine, StreamingPushesStoreLikePushes)
{
    constexpr int L = 64;
    std::vector<float> a(2 * L), b(2 * L), c(2 * L);
    StereoDelayLine plain, streaming, full;
    plain.attach(a.data(), L);
    streaming.attach(b.data(), L);
    full.attach(c.data(), L);
    plain.restart();
    streaming.restart();
    full.restart();
    for (int n = 0; n < 3 * L + 7; ++n) {
        const float frame[2] = {std::sin(0.1f * n), -0.5f * n};
        plain.push(frame);
        streaming.pushStreaming(frame);
        if (full.isFull())
            full.pushStreamingFull(frame);
        else
            full.pushStreaming(frame);
        ASSERT_EQ(streaming.at(0, 0), frame[0]); // the frame just written reads back at once
        ASSERT_EQ(full.at(0, 1), frame[1]);
        ASSERT_EQ(streaming.readLinear(3.25f, 1), plain.readLinear(3.25f, 1));
        ASSERT_EQ(full.readLinear(L - 2.5f, 0), plain.readLinear(L - 2.5f, 0));
    }
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    StereoDelayLine detached;
    const float frame[2] = {1.0f, 1.0f};
    detached.pushStreaming(frame);
    EXPECT_EQ(detached.at(0, 0), 0.0f);
}

}  // namespace DelayLine_test
