#include "dsp/src/StagedValue_DSP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace StagedValue_threads_test {

using QZ::DSP::StagedValue;

namespace {

// Two words that a torn hand-over would mix.
struct tWords {
    int writer;
    int count;
    int check; // writer * 1000003 + count
};

} // namespace

// Two writers post while a reader takes: every value taken is whole, and the
// last posts of both writers arrive or are replaced by a later one.
TEST(StagedValueThreads, TwoWritersAndAReaderNeverTearAValue)
{
    StagedValue<tWords> staged;
    staged.clear();
    constexpr int kPosts = 20000;
    std::atomic<int> writersDone{0};
    auto writer = [&](int id) {
        for (int i = 1; i <= kPosts; ++i)
            staged.post({id, i, id * 1000003 + i});
        writersDone.fetch_add(1);
    };
    std::thread first(writer, 1);
    std::thread second(writer, 2);
    int taken = 0;
    int lastOf[3] = {0, 0, 0};
    bool whole = true;
    bool ordered = true;
    tWords value{};
    while (writersDone.load() < 2 || staged.isPosted()) {
        if (staged.take(value)) {
            ++taken;
            whole = whole && value.check == value.writer * 1000003 + value.count;
            ordered = ordered && value.count > lastOf[value.writer];
            lastOf[value.writer] = value.count;
        }
    }
    first.join();
    second.join();
    EXPECT_TRUE(whole);
    EXPECT_TRUE(ordered);
    EXPECT_GT(taken, 0);
    EXPECT_TRUE(lastOf[1] == kPosts || lastOf[2] == kPosts);
}

}  // namespace StagedValue_threads_test
