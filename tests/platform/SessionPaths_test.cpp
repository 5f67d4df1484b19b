// The host's session folder as the host library keeps it for one instance:
// instantiate's makePath serves every thread for the instance's life; what a
// save or restore brings serves only the thread running that call, only
// while it runs and only for what the call has it for (a save maps absolute
// paths and makes files, a restore maps abstract paths); every path the host
// hands out goes back to the host's freePath.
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

// A host's side: paths are the handle's prefix and the name; frees and the
// host's own calls counted.
struct FakeHost {
    std::string prefix;
    int frees = 0;
    int calls = 0;

    static char* make(LV2_State_Make_Path_Handle handle, const char* path)
    {
        ++static_cast<FakeHost*>(handle)->calls;
        return ::strdup((static_cast<FakeHost*>(handle)->prefix + path).c_str());
    }
    static char* toAbstract(LV2_State_Map_Path_Handle handle, const char* path)
    {
        ++static_cast<FakeHost*>(handle)->calls;
        const std::string& prefix = static_cast<FakeHost*>(handle)->prefix;
        const std::string p(path);
        return ::strdup(p.compare(0, prefix.size(), prefix) == 0 ? p.substr(prefix.size()).c_str() : path);
    }
    static char* toAbsolute(LV2_State_Map_Path_Handle handle, const char* path)
    {
        ++static_cast<FakeHost*>(handle)->calls;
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
        // Another thread (the decks' worker) sees no call and makes its
        // files through instantiate's makePath.
        EXPECT_EQ(onAnotherThread([&] { return paths.abstractPath("/session/state/loop.ls"); }), "");
        EXPECT_EQ(onAnotherThread([&] { return paths.makePath("take.wav"); }), "/session/scratch/take.wav");
    }
    EXPECT_EQ(save.frees, 2);
    EXPECT_EQ(paths.currentCall(), SessionPaths::eCall::eNone);
    EXPECT_EQ(paths.makePath("take.wav"), "/session/scratch/take.wav");
    EXPECT_EQ(paths.abstractPath("/session/state/loop.ls"), "");
}

// Each call's features serve what the state extension has them for, and the
// host is not even asked otherwise: a restore (and every snapshot the plug-in
// takes of itself inside it) maps no absolute path and makes no file through
// the restore's makePath; a save maps no abstract path.
TEST(SessionPaths, ACallsFeaturesServeOnlyWhatTheCallHasThemFor)
{
    const struct {
        SessionPaths::eCall kind;
        const char* abstract;
        const char* absolute;
        const char* made;
        int callsOfTheCallsHost; // the paths above that it answered
    } cases[] = {
        {SessionPaths::eCall::eSave, "take.wav", "", "/session/state/new.wav", 2},
        {SessionPaths::eCall::eRestore, "", "/session/state/take.wav", "/session/scratch/new.wav", 1},
    };
    for (const auto& c : cases) {
        FakeHost instance{"/session/scratch/"};
        FakeHost call{"/session/state/"};
        const LV2_Feature* instantiate[] = {&instance.makeFeature, nullptr};
        const SessionPaths paths(instantiate);
        const LV2_Feature* features[] = {&call.makeFeature, &call.mapFeature, &call.freeFeature, nullptr};
        const SessionPaths::Call running(paths, c.kind, features);
        EXPECT_EQ(paths.abstractPath("/session/state/take.wav"), c.abstract);
        EXPECT_EQ(paths.absolutePath("take.wav"), c.absolute);
        EXPECT_EQ(paths.makePath("new.wav"), c.made);
        EXPECT_EQ(call.calls, c.callsOfTheCallsHost) << "the host was asked only what the call has its features for";
        EXPECT_EQ(call.frees, c.callsOfTheCallsHost);
    }
}

// Calls of two instances on one thread (a host saving one instance inside a
// callback of another) each see their own features, and the outer one comes
// back when the inner one ends.
TEST(SessionPaths, CallsOfTwoInstancesOnOneThreadKeepTheirOwnFeatures)
{
    FakeHost first{"/first/"};
    FakeHost second{"/second/"};
    const SessionPaths firstPaths(nullptr);
    const SessionPaths secondPaths(nullptr);
    const LV2_Feature* firstFeatures[] = {&first.mapFeature, nullptr};
    const LV2_Feature* secondFeatures[] = {&second.mapFeature, nullptr};
    const SessionPaths::Call outer(firstPaths, SessionPaths::eCall::eRestore, firstFeatures);
    {
        const SessionPaths::Call inner(secondPaths, SessionPaths::eCall::eSave, secondFeatures);
        EXPECT_EQ(firstPaths.absolutePath("a.wav"), "/first/a.wav");
        EXPECT_EQ(secondPaths.abstractPath("/second/b.wav"), "b.wav");
        EXPECT_EQ(secondPaths.absolutePath("b.wav"), "");
    }
    EXPECT_EQ(secondPaths.currentCall(), SessionPaths::eCall::eNone);
    EXPECT_EQ(firstPaths.currentCall(), SessionPaths::eCall::eRestore);
    EXPECT_EQ(firstPaths.absolutePath("a.wav"), "/first/a.wav");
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
