// The host's session owns the files a state names: a host that offers a
// session folder (state:makePath at instantiation, state:mapPath while it
// saves and restores, as Ardour and jalv do through lilv) gets the tape
// deck's take in its session. The saved session folder carries the take:
// moved elsewhere and opened by another user (another data folder), it
// plays. The host here is lilv with a scratch folder of its own.
#include "support/TestSupport.h"
#include "SessionHostKit.h"
#include "TapeTakeKit.h"
#include "uia/XvfbServer.h"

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
    return korvane_test::readTestData("loopmachine/tail-state.bin");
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

// The user's fixed-components file, which an instance writes when its
// editor closes and every new instance reads, keeps the decks' and the Loop
// Machine's settings, not a session's recordings: a new instance, whatever
// session it is in, starts with the last one's Loop Machine in its rack but
// without the last session's take and loops, and
// says nothing of them once they are gone (the session folder that held
// them removed, the user's recordings folder emptied). (The file used to
// name the take and the loop file: every new instance opened the last
// session's take and loops, and once they were gone it said at each start
// that they could not be found.)
TEST(SessionFiles, ANewInstanceStartsWithTheLastOnesSettingsButNotItsSessionsRecordings)
{
    uia_test::XvfbServer& display = uia_test::XvfbServer::shared();
    if (!display.isRunning())
        GTEST_SKIP() << display.getFailure();
    const fs::path uiHost = fs::read_symlink("/proc/self/exe").parent_path() / "tools/korvane-uihost/korvane-uihost";
    ASSERT_TRUE(fs::exists(uiHost)) << uiHost;
    const fs::path root = korvane_test::freshFolder("fixed-components-recordings");
    const korvane_test::ScopedEnv data("XDG_DATA_HOME", (root / "data").string());
    const fs::path session = root / "session.ttl";
    {
        SessionHost host(kRate, root / "scratch");
        ASSERT_TRUE(host.isRunning());
        ASSERT_EQ(host.restoreRecord(loopMachineState()), LV2_STATE_SUCCESS);
        host.run(std::vector<float>(SessionHost::kBlock));
        press(host, "Loop Machine Rec/Play/Dub");
        host.run(lv2_test::sineOf(24576, kRate, 330.0));
        press(host, "Loop Machine Rec/Play/Dub");
        press(host, "Loop Machine Stop/New");
        ASSERT_NO_FATAL_FAILURE(lv2_test::recordTakeOn(host, lv2_test::sineOf(size_t(kRate / 2), kRate), root / "scratch"));
        ASSERT_TRUE(host.saveText(session));
    }
    // The session opened in a host with the editor, which closes it.
    const std::string command = "DISPLAY=" + display.getDisplayName() + " ASAN_OPTIONS=detect_leaks=0 '" +
                                uiHost.string() + "' --state '" + session.string() + "' --seconds 0.5 > '" +
                                (root / "uihost.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0)
        << command << "\n"
        << std::string(std::istreambuf_iterator<char>(std::ifstream(root / "uihost.log").rdbuf()), {});
    ASSERT_TRUE(fs::exists(root / "data" / "Quazar" / "Korvane2" / "Fixed Components.fcf"));

    // Another session: the deck and the machine start empty; the machine is
    // there, as the last instance ended.
    {
        SessionHost other(kRate, root / "other scratch");
        ASSERT_TRUE(other.isRunning());
        other.run(std::vector<float>(SessionHost::kBlock));
        ASSERT_TRUE(other.isConnected("Loop Machine Rec/Play/Dub")) << "the rack's Loop Machine";
        other.setControl("TapeDeck 1 Play", 1.0f);
        press(other, "Loop Machine Rec/Play/Dub");
        EXPECT_LT(lv2_test::peakBetween(other.run(std::vector<float>(size_t(kRate))), 0, size_t(kRate)), 1e-4f)
            << "no take and no loops of the last session play";
    }
    // The recordings are gone: a new instance has nothing to say of them.
    fs::remove_all(root / "scratch");
    ::testing::internal::CaptureStderr();
    {
        SessionHost next(kRate, root / "next scratch", true);
        ASSERT_TRUE(next.isRunning());
        next.run(std::vector<float>(SessionHost::kBlock));
        for (const SessionHost::LogLine& line : next.logged())
            ADD_FAILURE() << line.text;
    }
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(told.find("couldn't be found"), std::string::npos) << told;
}

// A new instance that cannot use the user's fixed-components file (written
// by a later version, or damaged) says so while it starts, before the host
// restores anything: in the host's log as a warning naming the file, and
// on standard error. (The host's log reached the instance only once it had
// started: what it said while starting went to standard error alone.)
TEST(SessionFiles, AFixedComponentsFileANewInstanceCannotUseIsToldInTheHostsLog)
{
    // Version word, then the first component's chunk block: magic, format,
    // item version, count, end position.
    const auto fileOf = [](std::vector<uint32_t> words) {
        std::string bytes;
        for (uint32_t w : words)
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(char(w >> shift & 0xFF));
        return bytes;
    };
    const struct {
        const char* name;
        std::string bytes;
        const char* told;
    } cases[] = {
        {"later version", fileOf({99, 0xCB566362u, 2, 1, 0, 28}),
         "Sorry, the fixed components file couldn't be read: "},
        {"damaged", fileOf({7, 0xCB566362u, 2, 1, 3, 0x7FFFFFF0u}),
         "Sorry, the fixed components file is damaged: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = korvane_test::freshFolder(std::string("fixed-components-unusable-") + c.name);
        const korvane_test::ScopedEnv data("XDG_DATA_HOME", (root / "data").string());
        const fs::path file = root / "data" / "Quazar" / "Korvane2" / "Fixed Components.fcf";
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << c.bytes;
        ::testing::internal::CaptureStderr();
        SessionHost host(kRate, root / "scratch", true);
        const std::string told = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(host.isRunning());
        const std::string line = std::string("Korvane: ") + c.told + file.string() + " ";
        const std::vector<SessionHost::LogLine> logged = host.logged();
        ASSERT_EQ(logged.size(), 1u) << told;
        EXPECT_EQ(logged[0].type, LV2_LOG__Warning);
        EXPECT_EQ(logged[0].text.rfind(line, 0), 0u) << logged[0].text;
        EXPECT_NE(told.find(line), std::string::npos) << told;
    }
}

} // namespace SessionFiles_test
