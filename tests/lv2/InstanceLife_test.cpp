// An instance's life as LV2 hosts lead it: several threads creating and
// freeing instances at once (the first instances of the process among them),
// a host that exits with an instance still alive, and the sample rates an
// instance accepts. The first two run in a child process of their own, so the
// process's first instance is the child's.
#include "support/TestSupport.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>

#include <lilv/lilv.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

namespace InstanceLife_test {

using korvane_render::RenderHost;
using korvane_render::UridMap;

namespace {

// One thread's own lilv world and the stereo plug-in in it.
class World {
public:
    World()
    {
        m_pWorld = lilv_world_new();
        lilv_world_load_all(m_pWorld);
        LilvNode* uri = lilv_new_uri(m_pWorld, RenderHost::kStereoURI);
        m_pPlugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(m_pWorld), uri);
        lilv_node_free(uri);
    }
    ~World() { lilv_world_free(m_pWorld); }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    LilvInstance* instantiate(double rate)
    {
        if (m_pPlugin == nullptr)
            return nullptr;
        const LV2_Feature map = {LV2_URID__map, m_urids.mapFeature()};
        const LV2_Feature* features[] = {&map, nullptr};
        return lilv_plugin_instantiate(m_pPlugin, rate, features);
    }

private:
    UridMap m_urids;
    LilvWorld* m_pWorld = nullptr;
    const LilvPlugin* m_pPlugin = nullptr;
};

// Kept reachable until the process ends: the instance a host never frees.
LilvInstance* s_pLeftAlive = nullptr;

} // namespace

TEST(InstanceLifeDeathTest, ThreeThreadsCreateAndFreeAHundredInstancesEachFromTheProcessStart)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with the number of instances that failed to start
    // (at most 100); a corrupted heap or a failed start-up check ends it
    // otherwise.
    EXPECT_EXIT(
        {
            std::atomic<int> failed{0};
            std::vector<std::thread> threads;
            for (int t = 0; t < 3; ++t) {
                threads.emplace_back([&failed] {
                    World world;
                    for (int i = 0; i < 100; ++i) {
                        LilvInstance* instance = world.instantiate(48000.0);
                        if (instance == nullptr) {
                            ++failed;
                            continue;
                        }
                        lilv_instance_activate(instance);
                        lilv_instance_deactivate(instance);
                        lilv_instance_free(instance);
                    }
                });
            }
            for (std::thread& t : threads)
                t.join();
            std::exit(std::min(failed.load(), 100));
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(InstanceLifeDeathTest, AHostThatExitsWithAnInstanceAliveExitsCleanly)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The host's world, like the instance, is never freed.
            static World* world = new World;
            s_pLeftAlive = world->instantiate(48000.0);
            if (s_pLeftAlive == nullptr)
                std::exit(3);
            lilv_instance_activate(s_pLeftAlive);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(InstanceLife, OnlyRatesFrom8kHzTo768kHzAreAccepted)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    World world;
    const double inf = std::numeric_limits<double>::infinity();
    for (double rate : {1.0, 100.0, 7999.0, 768001.0, 1e9, inf, -48000.0, std::nan("")}) {
        ::testing::internal::CaptureStderr();
        LilvInstance* instance = world.instantiate(rate);
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(instance, nullptr) << rate;
        EXPECT_NE(message.find("sample rate"), std::string::npos) << rate << ": " << message;
        if (instance != nullptr)
            lilv_instance_free(instance);
    }
    for (double rate : {8000.0, 768000.0}) {
        LilvInstance* instance = world.instantiate(rate);
        EXPECT_NE(instance, nullptr) << rate;
        if (instance != nullptr)
            lilv_instance_free(instance);
    }
}

namespace {

// The sockets this process holds (its descriptors that name a socket).
int countSockets()
{
    int sockets = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        if (!error && target.string().rfind("socket:", 0) == 0)
            ++sockets;
    }
    return sockets;
}

} // namespace

TEST(InstanceLife, AnInstanceOpensNoNetworkSocket)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    const int before = countSockets();
    RenderHost host;
    std::string error;
    ASSERT_TRUE(host.load(RenderHost::kStereoURI, 48000.0, 256, error)) << error;
    std::vector<float> in(256, 0.1f);
    std::vector<float> left(256);
    std::vector<float> right(256);
    const float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {left.data(), right.data()};
    for (int block = 0; block < 8; ++block)
        host.run(inputs, outputs, 256);
    EXPECT_EQ(countSockets(), before) << "the tempo-sync service is attached to no instance";
}

}  // namespace InstanceLife_test
