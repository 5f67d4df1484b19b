/*
 * Checks that the Registry keeps every value when four threads write different keys to one
 * preference file. Each worker writes a key and reads it straight back, and after all workers have
 * been joined the main thread reads the 40 keys again. The store is initialised before the threads
 * start and shut down after they end, so only set and get run concurrently.
 */
#include "gp/src/Common/Registry_GP.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace Registry_threads_test {

using QZ::GP::Registry;

// Writers on several threads change the same file; no write may be lost.
TEST(RegistryThreads, ConcurrentWritersLoseNothing)
{
    const auto user = korvane_test::freshFolder("registry-threads");
    ::setenv("XDG_CONFIG_HOME", user.c_str(), 1);
    ASSERT_TRUE(Registry::init("QZ Korvane", "threads"));

    constexpr int threads = 4;
    constexpr int perThread = 10;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop changes it while the workers run.
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i) {
                const std::string key = "K" + std::to_string(t) + "_" + std::to_string(i);
                // The value names its writer: thread 2 stores 207 under K2_7. With fewer than 100
                // keys per thread no two values are equal.
                EXPECT_TRUE(Registry::set(key.c_str(), t * 100 + i, Registry::eSetApplication));
                int back = -1;
                EXPECT_TRUE(Registry::get(key.c_str(), -1, back, Registry::eGetApplicationThenShared));
                EXPECT_EQ(back, t * 100 + i);
            }
        });
    }
    for (auto& w : workers)
        w.join();
    // The second pass is needed because another thread's write could drop a key after its own
    // writer had read it back.
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < perThread; ++i) {
            const std::string key = "K" + std::to_string(t) + "_" + std::to_string(i);
            int back = -1;
            EXPECT_TRUE(Registry::get(key.c_str(), -1, back, Registry::eGetApplication)) << key;
            EXPECT_EQ(back, t * 100 + i);
        }
    }
    Registry::deInit();
}

}  // namespace Registry_threads_test
