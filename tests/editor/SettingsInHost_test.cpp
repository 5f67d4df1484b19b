// What a user sets up outside the rack, kept across sessions, in
// korvane-uihost under Xvfb: a MIDI controller learned on the title bar's
// master knob answers in the session reopened from the saved state (with
// none of the user's settings files there), and in a new instance of the
// same user, from the per-user files its editor wrote when it closed.
#include "editor/UiHostRun.h"
#include "support/SettingsFilesOfEachTest.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace SettingsInHost_test {

namespace fs = std::filesystem;
using namespace editor_test;

namespace {

// The title bar's master knob, the "  Learn" entry of its control menu, and
// the "OK" of the "New Controller detected!" notice that follows a learn.
const char* const kKnobMenu = "rclick:442,12";
const char* const kLearn = "click:471,42";
const char* const kNoticeOk = "click:706,371";

// The writes of the master's port that controller 7 made: its values as
// the host saw them.
std::vector<double> writesOf(const HostLog& log)
{
    std::vector<double> values;
    for (const HostLine* line : log.all("write"))
        values.push_back(line->value);
    return values;
}

HostLog runWithData(const fs::path& data, const std::vector<std::string>& script, double seconds,
                    const std::string& options = "")
{
    const korvane_test::ScopedEnv home("XDG_DATA_HOME", data.string());
    return runUiHost(script, seconds, options);
}

} // namespace

using SettingsInHost = UiHostTest;

TEST_F(SettingsInHost, ALearnedControllerAnswersInTheReopenedSessionAndInTheNextInstance)
{
    const fs::path root = korvane_test::freshFolder("settings-in-host");
    const fs::path learnedData = root / "learned-data", otherData = root / "other-data";
    fs::create_directories(learnedData);
    fs::create_directories(otherData);
    const fs::path state = root / "session.ttl";

    const HostLog learned =
        runWithData(learnedData,
                    {at(1.0, kKnobMenu), at(1.4, kLearn), at(1.8, "midi:B0,07,40"), at(2.4, "move:600,320"),
                     at(2.5, kNoticeOk)},
                    3.0, "--save-state '" + state.string() + "'");
    ASSERT_EQ(learned.status, 0);
    ASSERT_EQ(writesOf(learned).size(), 1u) << "the learned controller drove the master";
    ASSERT_TRUE(fs::exists(state));

    // The session reopened where none of the user's files are: the state
    // alone brings the controller back.
    const HostLog reopened =
        runWithData(otherData, {at(1.0, "midi:B0,07,10")}, 2.0, "--state '" + state.string() + "'");
    ASSERT_EQ(reopened.status, 0);
    const std::vector<double> session = writesOf(reopened);
    ASSERT_EQ(session.size(), 1u) << "controller 7 answers in the reopened session";
    EXPECT_NEAR(session[0], 16.0 / 127.0, 1e-4);
    EXPECT_LT(reopened.level(1.6, 2.0), reopened.level(0.3, 0.9) - 10.0) << "and the output follows";

    // A new instance of the same user: the files the first editor wrote as
    // it closed bring it back.
    EXPECT_TRUE(fs::exists(learnedData / "Quazar" / "Korvane2" / "Controller Assignments.shm"));
    const HostLog next = runWithData(learnedData, {at(1.0, "midi:B0,07,10")}, 2.0);
    ASSERT_EQ(next.status, 0);
    const std::vector<double> user = writesOf(next);
    ASSERT_EQ(user.size(), 1u) << "controller 7 answers in a new instance";
    EXPECT_NEAR(user[0], 16.0 / 127.0, 1e-4);
}

} // namespace SettingsInHost_test
