#include "dsp/src/StagedValue_DSP.h"

#include <gtest/gtest.h>

namespace StagedValue_test {

using QZ::DSP::StagedValue;

namespace {

struct tPair {
    int a;
    int b;
};

} // namespace

TEST(StagedValue, TakesTheLatestPostOnce)
{
    StagedValue<tPair> staged;
    staged.clear();
    tPair value{};
    EXPECT_FALSE(staged.take(value));
    staged.post({1, 1});
    staged.post({2, 2});
    EXPECT_TRUE(staged.isPosted());
    ASSERT_TRUE(staged.take(value));
    EXPECT_EQ(value.a, 2);
    EXPECT_EQ(value.b, 2);
    EXPECT_FALSE(staged.take(value));
    // Slots are freed again: many more posts never run out of them.
    for (int i = 0; i < 100; ++i)
        staged.post({i, i});
    ASSERT_TRUE(staged.take(value));
    EXPECT_EQ(value.a, 99);
}

}  // namespace StagedValue_test
