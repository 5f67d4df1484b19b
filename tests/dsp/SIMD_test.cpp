/*
 * Checks the four-lane vector type, its shared constants and the base that aligns heap objects.
 * Small numbers with exact results go through the vector operations, and expectLanes compares them
 * lane by lane without tolerance. The constants are set up by SIMDVars::init() before they are
 * read. Two small types, one of a chosen byte size and one of eight floats, stand for the objects
 * built on the heap or in given storage.
 */
#include "dsp/src/SIMDAligned_DSP.h"
#include "dsp/src/SIMDVars_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace SIMD_test {

using namespace QZ::DSP;

namespace {

bool aligned32(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 32 == 0; }

void expectLanes(Vec4 v, float a, float b, float c, float d)
{
    EXPECT_EQ(v.lane(0), a);
    EXPECT_EQ(v.lane(1), b);
    EXPECT_EQ(v.lane(2), c);
    EXPECT_EQ(v.lane(3), d);
}

template <std::size_t N>
struct Blob : SIMDAligned {
    unsigned char bytes[N];
};

struct alignas(32) Wide : SIMDAligned {
    float lanes[8];
};

} // namespace

TEST(SIMDVars, SixConstantVectors)
{
    SIMDVars::init();
    const float expected[] = {0.0f, 0.5f, 1.0f, 2.0f, 3.0f, 4.0f};
    // The loop runs to eNumVars, so expected needs one entry for each constant, in the order of
    // the enum.
    for (int i = 0; i < SIMDVars::eNumVars; ++i)
        expectLanes(SIMDVars::get(static_cast<SIMDVars::eVar>(i)), expected[i], expected[i], expected[i], expected[i]);
    expectLanes(SIMDVars::four(), 4, 4, 4, 4);
    expectLanes(SIMDVars::half(), 0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(aligned32(&SIMDVars::s_SIMDVars));
}

TEST(Vec4, Arithmetic)
{
    const Vec4 a(1, 2, 3, 4);
    const Vec4 b(8, 6, 4, 2);
    expectLanes(a + b, 9, 8, 7, 6);
    expectLanes(a - b, -7, -4, -1, 2);
    expectLanes(a * b, 8, 12, 12, 8);
    // The exact comparison with 4 / 3 demands a true division; an approximate reciprocal would
    // fail here.
    expectLanes(b / a, 8, 3, 4.0f / 3.0f, 0.5f);
    expectLanes(Vec4::mulAdd(a, b, Vec4(1.0f)), 9, 13, 13, 9);
    expectLanes(-a, -1, -2, -3, -4);
    expectLanes(Vec4::abs(Vec4(-1, 2, -0.0f, -3)), 1, 2, 0, 3);
    expectLanes(Vec4::min(a, b), 1, 2, 3, 2);
    expectLanes(Vec4::max(a, b), 8, 6, 4, 4);
    expectLanes(Vec4::sqrt(Vec4(4, 9, 16, 0)), 2, 3, 4, 0);
    EXPECT_EQ(a.sum(), 10.0f);
    EXPECT_EQ(a.first(), 1.0f);
    Vec4 c = a;
    c += b;
    c *= Vec4(2.0f);
    expectLanes(c, 18, 16, 14, 12);
}

TEST(Vec4, MasksSelectAndClamp)
{
    const Vec4 a(1, 5, 3, 7);
    const Vec4 limit(4.0f);
    const Vec4 mask = Vec4::cmpLess(a, limit);
    // Bit i of the mask stands for lane i: 1 and 3 are below 4, so bits 0 and 2 are set.
    EXPECT_EQ(Vec4::moveMask(mask), 0b0101);
    expectLanes(Vec4::select(mask, a, Vec4::zero()), 1, 0, 3, 0);
    EXPECT_EQ(Vec4::moveMask(Vec4::cmpGreater(a, limit)), 0b1010);
    EXPECT_EQ(Vec4::moveMask(Vec4::cmpEqual(a, Vec4(3.0f))), 0b0100);
    EXPECT_EQ(Vec4::moveMask(Vec4::cmpLessEqual(a, Vec4(3.0f))), 0b0101);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN must come out as the lower limit, so the result stays in range for any input.
    expectLanes(Vec4::clamp(Vec4(-2.0f, 0.5f, 9.0f, nan), Vec4(-1.0f), Vec4(1.0f)), -1.0f, 0.5f, 1.0f, -1.0f);
}

TEST(Vec4, LoadsAndStores)
{
    alignas(16) float in[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    alignas(16) float out[8] = {};
    Vec4::load(in).store(out);
    Vec4::loadUnaligned(in + 1).storeUnaligned(out + 4);
    const float expected[8] = {1, 2, 3, 4, 2, 3, 4, 5};
    EXPECT_EQ(std::memcmp(out, expected, sizeof out), 0);
}

TEST(SIMDAligned, EverySizeIs32ByteAligned)
{
    std::vector<void*> objects;
    // All objects stay alive across the rounds, so every allocation gets an address of its own and
    // one lucky alignment can't pass the test.
    for (int round = 0; round < 8; ++round) {
        objects.push_back(new Blob<1>);
        objects.push_back(new Blob<7>);
        objects.push_back(new Blob<31>);
        objects.push_back(new Blob<32>);
        objects.push_back(new Blob<33>);
        objects.push_back(new Blob<4096>);
        objects.push_back(new Wide);
    }
    for (void* p : objects)
        EXPECT_TRUE(aligned32(p)) << p;
    // The void pointers have lost their types, so each cast must follow the order of the seven
    // pushes above.
    for (std::size_t i = 0; i < objects.size(); i += 7) {
        delete static_cast<Blob<1>*>(objects[i]);
        delete static_cast<Blob<7>*>(objects[i + 1]);
        delete static_cast<Blob<31>*>(objects[i + 2]);
        delete static_cast<Blob<32>*>(objects[i + 3]);
        delete static_cast<Blob<33>*>(objects[i + 4]);
        delete static_cast<Blob<4096>*>(objects[i + 5]);
        delete static_cast<Wide*>(objects[i + 6]);
    }
}

TEST(SIMDAligned, PlacementConstructionStillWorks)
{
    alignas(32) unsigned char storage[sizeof(Wide)];
    // A class with its own operator new hides the global placement form, so this line also checks
    // that the base still offers one.
    Wide* w = new (storage) Wide;
    w->lanes[7] = 1.0f;
    EXPECT_EQ(static_cast<void*>(w), static_cast<void*>(storage));
    // Only the destructor runs, as the storage belongs to the stack.
    w->~Wide();
}

}  // namespace SIMD_test
