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
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace SessionFiles_test {

namespace fs = std::filesystem;
using lv2_test::SessionHost;

namespace {

constexpr double kRate = 48000.0;

// A state with the Loop Machine at the rack's tail (made in process by the
// product tests).
std::vector<uint8_t> loopMachineState()
{
    std::ifstream in(std::string(std::getenv("KORVANE_TEST_DATA")) + "/loopmachine/tail-state.bin",
                     std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A press and release of a button, one block each.
void press(SessionHost& host, const char* name)
{
    host.setControl(name, 1.0f);
    host.run(std::vector<float>(SessionHost::kBlock));
    host.setControl(name, 0.0f);
    host.run(std::vector<float>(SessionHost::kBlock));
}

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

// A session reopened over an instance that holds a take and loops (the user
// goes back to the saved session, a host reloads it): the restore keeps what
// the instance held as an undo step, saving the decks and the Loop Machine
// inside the host's restore, whose path mapping serves only to turn the
// state's paths back. Both come back from the session and play.
TEST(SessionFiles, ASessionReopenedOverATakeAndLoopsBringsBothBack)
{
    const fs::path root = korvane_test::freshFolder("session-over-recordings");
    const korvane_test::ScopedEnv data("XDG_DATA_HOME", (root / "data").string());
    SessionHost host(kRate, root / "scratch");
    ASSERT_TRUE(host.isRunning());
    ASSERT_EQ(host.restoreRecord(loopMachineState()), LV2_STATE_SUCCESS);
    host.run(std::vector<float>(SessionHost::kBlock));
    press(host, "Loop Machine Rec/Play/Dub");
    host.run(lv2_test::sineOf(24576, kRate, 330.0));
    press(host, "Loop Machine Rec/Play/Dub");
    press(host, "Loop Machine Stop/New");
    ASSERT_NO_FATAL_FAILURE(lv2_test::recordTakeOn(host, lv2_test::sineOf(size_t(kRate), kRate), root / "scratch"));
    ASSERT_TRUE(host.save(root / "session"));

    ASSERT_TRUE(host.restore(root / "session" / "state.ttl"));
    host.run(std::vector<float>(SessionHost::kBlock));
    press(host, "Loop Machine Rec/Play/Dub");
    EXPECT_GT(lv2_test::peakBetween(host.run(std::vector<float>(size_t(kRate))), 4096, size_t(kRate)), 0.1f)
        << "the loops play";
    press(host, "Loop Machine Stop/New");
    host.run(std::vector<float>(size_t(kRate / 4))); // the loop fades out
    host.setControl("TapeDeck 1 Play", 1.0f);
    EXPECT_TRUE(lv2_test::renderUntilSounding(host)) << "the take plays";
}

// A host that offers its log (log:log) finds there, as a warning, that a
// reopened session's take is gone, named by its path, once, though the
// plug-in reads the state twice; standard error says so too.
TEST(SessionFiles, ATakeTheReopenedSessionMissesIsToldInTheHostsLog)
{
    const fs::path root = korvane_test::freshFolder("session-take-missing");
    const korvane_test::ScopedEnv data("XDG_DATA_HOME", (root / "data").string());
    {
        SessionHost host(kRate, root / "scratch");
        ASSERT_TRUE(host.isRunning());
        ASSERT_NO_FATAL_FAILURE(lv2_test::recordTakeOn(host, lv2_test::sineOf(size_t(kRate / 4), kRate), root / "scratch"));
        ASSERT_TRUE(host.save(root / "session"));
    }
    const std::set<fs::path> saved = lv2_test::headTakesIn(root / "session");
    ASSERT_EQ(saved.size(), 1u);
    fs::remove(*saved.begin());
    fs::remove_all(root / "scratch");

    SessionHost reopened(kRate, root / "scratch", true);
    ASSERT_TRUE(reopened.isRunning());
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(reopened.restore(root / "session" / "state.ttl"));
    const std::string told = ::testing::internal::GetCapturedStderr();
    const std::string line = "Korvane: Sorry, the tape deck's file couldn't be found: " + saved.begin()->string();
    const std::vector<SessionHost::LogLine> logged = reopened.logged();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].type, LV2_LOG__Warning);
    EXPECT_EQ(logged[0].text, line + "\n");
    EXPECT_NE(told.find(line + "\n"), std::string::npos) << told;
}

} // namespace SessionFiles_test
