// The host's session owns the files a state names: a host that offers a
// session folder (state:makePath at instantiation, state:mapPath while it
// saves and restores, as Ardour and jalv do through lilv) gets the tape
// deck's take in its session. The saved session folder carries the take:
// moved elsewhere and opened by another user (another data folder), it
// plays. The host here is lilv with a scratch folder of its own.
#include "support/TestSupport.h"
#include "SessionHostKit.h"
#include "TapeTakeKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace SessionFiles_test {

namespace fs = std::filesystem;
using lv2_test::SessionHost;

namespace {

constexpr double kRate = 48000.0;

} // namespace

TEST(SessionFiles, ATakeSavedWithASessionTravelsWithItsFolder)
{
    const fs::path root = korvane_test::freshFolder("session-files");
    std::string error;
    {
        korvane_test::ScopedEnv data("XDG_DATA_HOME", (root / "data-of-one").string());
        SessionHost host(kRate, root / "scratch");
        ASSERT_TRUE(host.isRunning());
        ASSERT_NO_FATAL_FAILURE(lv2_test::recordTakeOn(host, lv2_test::sineOf(size_t(kRate), kRate), root / "scratch"));
        EXPECT_TRUE(lv2_test::headTakesIn(lv2_test::lastingRecordingsFolder()).empty())
            << "the take is the session's, not the user's";
        ASSERT_TRUE(host.save(root / "session"));
    } // the session closes; the host removes its scratch folder
    fs::remove_all(root / "scratch");
    const std::set<fs::path> saved = lv2_test::headTakesIn(root / "session");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(*saved.begin()))) << "the session holds the take itself";
    fs::rename(root / "session", root / "moved");
    fs::remove_all(root / "data-of-one");

    korvane_test::ScopedEnv data("XDG_DATA_HOME", (root / "data-of-another").string());
    SessionHost reopened(kRate, root / "scratch-of-another");
    ASSERT_TRUE(reopened.isRunning());
    ASSERT_TRUE(reopened.restore(root / "moved" / "state.ttl"));
    lv2_test::renderBlocks(reopened, std::vector<float>(512));
    ASSERT_TRUE(reopened.setControl("TapeDeck 1 Play", 1.0f, error)) << error;
    const std::vector<float> played = lv2_test::renderBlocks(reopened, std::vector<float>(size_t(kRate / 2)));
    EXPECT_GT(lv2_test::peakBetween(played, 0, played.size()), 0.05f) << "the moved session's take plays";
}

} // namespace SessionFiles_test
