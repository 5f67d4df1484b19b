// The host's session folder as the host library keeps it for one instance:
// instantiate's makePath serves every thread for the instance's life; what a
// save or restore brings serves only the thread running that call, and only
// while it runs; every path the host hands out goes back to the host's
// freePath.
#include "platform/hostlib/SessionPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace SessionPaths_test {

using QZ::HOSTLIB::SessionPaths;

namespace {

// A host's side: paths are the handle's prefix and the name; frees counted.
struct FakeHost {
    std::string prefix;
    int frees = 0;

    static char* make(LV2_State_Make_Path_Handle handle, const char* path)
    {
        return ::strdup((static_cast<FakeHost*>(handle)->prefix + path).c_str());
    }
    static char* toAbstract(LV2_State_Map_Path_Handle handle, const char* path)
    {
        const std::string& prefix = static_cast<FakeHost*>(handle)->prefix;
        const std::string p(path);
        return ::strdup(p.compare(0, prefix.size(), prefix) == 0 ? p.substr(prefix.size()).c_str() : path);
    }
    static char* toAbsolute(LV2_State_Map_Path_Handle handle, const char* path)
    {
        return ::strdup((static_cast<FakeHost*>(handle)->prefix + path).c_str());
    }
    static void free(LV2_State_Free_Path_Handle handle, char* path)
    {
        ++static_cast<FakeHost*>(handle)->frees;
        std::free(path);
    }

    LV2_State_Make_Path makePath{this, &make};
    LV2_State_Map_Path mapPath{this, &toAbstract, &toAbsolute};
    LV2_State_Free_Path freePath{this, &FakeHost::free};
    LV2_Feature makeFeature{LV2_STATE__makePath, &makePath};
    LV2_Feature mapFeature{LV2_STATE__mapPath, &mapPath};
    LV2_Feature freeFeature{LV2_STATE__freePath, &freePath};
};

std::string onAnotherThread(const std::function<std::string()>& work)
{
    std::string result;
    std::thread([&] { result = work(); }).join();
    return result;
}

} // namespace

TEST(SessionPaths, InstantiatesMakePathServesEveryThreadAndItsPathsAreFreedByTheHost)
{
    FakeHost session{"/session/scratch/"};
    const LV2_Feature* features[] = {&session.makeFeature, &session.freeFeature, nullptr};
    const SessionPaths paths(features);
    EXPECT_TRUE(paths.canMakePaths());
    EXPECT_EQ(paths.makePath("take.wav"), "/session/scratch/take.wav");
    EXPECT_EQ(onAnotherThread([&] { return paths.makePath("other.wav"); }), "/session/scratch/other.wav");
    EXPECT_EQ(session.frees, 2);
    // Outside a save or restore nothing maps.
    EXPECT_EQ(paths.currentCall(), SessionPaths::eCall::eNone);
    EXPECT_FALSE(paths.mapsPaths());
    EXPECT_EQ(paths.abstractPath("/session/scratch/take.wav"), "");
}

TEST(SessionPaths, ASavesFeaturesServeOnlyItsThreadAndOnlyWhileItRuns)
{
    FakeHost instance{"/session/scratch/"};
    FakeHost save{"/session/state/"};
    const LV2_Feature* instantiate[] = {&instance.makeFeature, nullptr};
    SessionPaths paths(instantiate);
    {
        const LV2_Feature* saveFeatures[] = {&save.makeFeature, &save.mapFeature, &save.freeFeature, nullptr};
        const SessionPaths::Call call(paths, SessionPaths::eCall::eSave, saveFeatures);
        EXPECT_EQ(paths.currentCall(), SessionPaths::eCall::eSave);
        EXPECT_EQ(paths.makePath("loop.ls"), "/session/state/loop.ls");
        EXPECT_EQ(paths.abstractPath("/session/state/loop.ls"), "loop.ls");
        EXPECT_EQ(paths.absolutePath("loop.ls"), "/session/state/loop.ls");
        // Another thread (the decks' worker) sees no call and makes its
        // files through instantiate's makePath.
        EXPECT_EQ(onAnotherThread([&] { return paths.abstractPath("/session/state/loop.ls"); }), "");
        EXPECT_EQ(onAnotherThread([&] { return std::string(paths.mapsPaths() ? "maps" : "no"); }), "no");
        EXPECT_EQ(onAnotherThread([&] { return paths.makePath("take.wav"); }), "/session/scratch/take.wav");
    }
    EXPECT_EQ(save.frees, 3);
    EXPECT_EQ(paths.currentCall(), SessionPaths::eCall::eNone);
    EXPECT_EQ(paths.makePath("take.wav"), "/session/scratch/take.wav");
    EXPECT_EQ(paths.absolutePath("loop.ls"), "");
}

TEST(SessionPaths, AHostWithoutASessionFolderMakesNoPaths)
{
    FakeHost restore{"/session/state/"};
    SessionPaths paths(nullptr);
    EXPECT_FALSE(paths.canMakePaths());
    EXPECT_EQ(paths.makePath("take.wav"), "");
    const LV2_Feature* features[] = {&restore.mapFeature, nullptr};
    const SessionPaths::Call call(paths, SessionPaths::eCall::eRestore, features);
    EXPECT_EQ(paths.currentCall(), SessionPaths::eCall::eRestore);
    EXPECT_FALSE(paths.canMakePaths());
    // Without a freePath the paths go back with free() (the sanitizer's
    // leak check would see them otherwise).
    EXPECT_EQ(paths.absolutePath("take.wav"), "/session/state/take.wav");
}

} // namespace SessionPaths_test
