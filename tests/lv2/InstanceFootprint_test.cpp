// Eight instances of the plug-in in one host process, as a session with a
// rack per track makes them: the process's first instance without an editor
// takes no more heap than a host barely feels (the editor's skin stays in
// the bundle's file until an editor reads it), every further instance adds
// only its own state, and the instances share the process's clock and
// workers instead of starting threads of their own. Run in a process of its
// own, so that the first instance is the process's first.
#include "lv2/InstanceFootprint.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace InstanceFootprint_test {

namespace {

// Heap, not resident pages: the sanitizer builds' shadow memory would
// swamp those.
constexpr double kFirstInstanceHeapMB = 12.0;
constexpr double kFurtherInstanceHeapMB = 3.0;
constexpr int kInstances = 8;
// The plug-in's own threads with eight instances alive, made and running:
// the mount watcher, the service clock and the workers busy at once.
constexpr int kPluginThreads = 12;

} // namespace

TEST(InstanceFootprintDeathTest, EightInstancesTakeLittleHeapAndFewThreadsAndTheFirstLeavesTheSkinInItsFile)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports every instance's figures and exits 0 when all are
    // within bounds, 1 otherwise (2: an instance did not start).
    EXPECT_EXIT(
        {
            const instance_footprint::tFigures figures = instance_footprint::measure(kInstances);
            bool within = true;
            for (size_t i = 0; i < figures.instances.size(); ++i) {
                const double heap = figures.instances[i].heapMB;
                const double bound = i == 0 ? kFirstInstanceHeapMB : kFurtherInstanceHeapMB;
                std::fprintf(stderr, "instance %zu: heap +%.2f MB (at most %.1f)\n", i + 1, heap, bound);
                within = within && heap <= bound;
            }
            const int threads = figures.threadsAfter - figures.threadsBefore;
            const int running = figures.threadsRunning - figures.threadsBefore;
            std::fprintf(stderr,
                         "threads: %d before, %d with %d instances, at most %d while they run (the plug-in's: %d "
                         "and %d, at most %d)\n",
                         figures.threadsBefore, figures.threadsAfter, kInstances, figures.threadsRunning, threads,
                         running, kPluginThreads);
            within = within && threads <= kPluginThreads && running <= kPluginThreads;
            std::exit(!figures.ok || figures.instances.size() != kInstances ? 2 : within ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace InstanceFootprint_test
