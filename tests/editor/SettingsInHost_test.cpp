// What a user sets up outside the rack, kept across sessions, in
// korvane-uihost under Xvfb: a MIDI controller learned on the title bar's
// master knob answers in the session reopened from the saved state (with
// none of the user's settings files there), and in a new instance of the
// same user, from the per-user files its editor wrote when it closed; a
// bank edit left unsaved when the editor closed comes back with the session
// and, saved later, joins what another editor saved to the bank meanwhile; a
// bank save that fails says so, each time it is tried.
#include "editor/UiHostRun.h"
#include "support/SettingsFilesOfEachTest.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

// Whether controller 7's value at 1.0 s (16 of 127) moved the master: the
// output falls by far more than 10 dB.
bool masterFollowed(const HostLog& log)
{
    return log.level(1.6, 2.0) < log.level(0.3, 0.9) - 10.0;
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
                    {at(1.0, kKnobMenu), at(1.8, kLearn), at(2.6, "midi:B0,07,40"), at(3.2, "move:600,320"),
                     at(3.3, kNoticeOk)},
                    3.8, "--save-state '" + state.string() + "'");
    ASSERT_EQ(learned.status, 0);
    ASSERT_LT(learned.level(3.3, 3.8), learned.level(0.3, 0.9) - 10.0) << "the learned controller drove the master";
    ASSERT_TRUE(fs::exists(state));

    // The session reopened where none of the user's files are: the state
    // alone brings the controller back.
    const HostLog reopened =
        runWithData(otherData, {at(1.0, "midi:B0,07,10")}, 2.0, "--state '" + state.string() + "'");
    ASSERT_EQ(reopened.status, 0);
    EXPECT_TRUE(masterFollowed(reopened)) << "controller 7 answers in the reopened session";

    // A new instance of the same user: the files the first editor wrote as
    // it closed bring it back.
    EXPECT_TRUE(fs::exists(learnedData / "Quazar" / "Korvane2" / "Controller Assignments.shm"));
    const HostLog next = runWithData(learnedData, {at(1.0, "midi:B0,07,10")}, 2.0);
    ASSERT_EQ(next.status, 0);
    EXPECT_TRUE(masterFollowed(next)) << "controller 7 answers in a new instance";
}

namespace {

// The browser's bank view (its cells 15 pixels apart) and the menu's "Save"
// (of the bank shown).
std::string cell(int n) { return "click:60," + std::to_string(273 + 15 * n); }
const char* const kSaveBank = "click:59,83";

// Renames cell n in place to the two letters.
std::vector<std::string> rename(double at0, int n, const char* letter)
{
    const std::string key = std::string("key:") + letter;
    return {at(at0, cell(n)), at(at0 + 0.5, "d" + cell(n)), at(at0 + 1.0, key), at(at0 + 1.1, key),
            at(at0 + 1.3, "key:Return")};
}

std::string bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A preset record's name as a bank file holds it: its length, then its
// bytes, the name's mark (0x1F) last.
bool holdsName(const std::string& bank, const std::string& name)
{
    const char length[4] = {char(name.size() + 1), 0, 0, 0};
    return bank.find(std::string(length, 4) + name + '\x1f') != std::string::npos;
}

} // namespace

// Editor B renames "Lead" to "bb" and closes without saving: the bank file
// stays as it was, the session keeps the edit. Editor A renames "Crunch" to
// "aa" and saves. B's session reopened saves its bank: the file holds both
// names.
TEST_F(SettingsInHost, AnUnsavedBankEditComesBackWithTheSessionAndJoinsAnotherEditorsSave)
{
    const fs::path root = korvane_test::freshFolder("settings-in-host-banks");
    const fs::path data = root / "data";
    fs::create_directories(data);
    const fs::path bank = data / "Quazar" / "Korvane2 Preset Banks" / "Factory.bnk";
    const fs::path session = root / "b.ttl";

    const HostLog b = runWithData(data, rename(0.8, 2, "b"), 3.0, "--save-state '" + session.string() + "'");
    ASSERT_EQ(b.status, 0);
    ASSERT_TRUE(fs::exists(bank));
    const std::string untouched = bytesOf(bank);
    EXPECT_TRUE(holdsName(untouched, "Lead") && !holdsName(untouched, "bb")) << "closing saved nothing";

    std::vector<std::string> saving = rename(0.8, 1, "a");
    saving.push_back(at(2.6, kSaveBank));
    ASSERT_EQ(runWithData(data, saving, 3.2).status, 0);
    const std::string saved = bytesOf(bank);
    ASSERT_TRUE(holdsName(saved, "aa")) << "editor A saved its rename";

    ASSERT_EQ(runWithData(data, {at(1.0, kSaveBank)}, 1.6, "--state '" + session.string() + "'").status, 0);
    const std::string merged = bytesOf(bank);
    EXPECT_TRUE(holdsName(merged, "bb")) << "the session's unsaved rename came back and was saved";
    EXPECT_TRUE(holdsName(merged, "aa")) << "editor A's rename is kept";
    EXPECT_FALSE(holdsName(merged, "Crunch"));
    EXPECT_FALSE(holdsName(merged, "Lead"));
}

// The bank file cannot grow past the host's file size limit (as on a full
// disk): each Save tells the user why the bank was not saved, on stderr and
// in a message box (closed with Return), and the bank file stays whole.
TEST_F(SettingsInHost, AFailedBankSaveSaysSoEachTimeAndKeepsTheFile)
{
    const fs::path root = korvane_test::freshFolder("settings-in-host-full");
    const fs::path data = root / "data";
    fs::create_directories(data);
    const fs::path bank = data / "Quazar" / "Korvane2 Preset Banks" / "Factory.bnk";
    ASSERT_EQ(runWithData(data, {}, 0.5).status, 0); // the user's bank folder, seeded
    const std::string before = bytesOf(bank);
    ASSERT_GT(before.size(), 20u * 1024u);

    std::string command = "ulimit -f 40; trap '' XFSZ; DISPLAY=" + uia_test::XvfbServer::shared().getDisplayName() +
                          " XDG_DATA_HOME='" + data.string() + "' ASAN_OPTIONS=detect_leaks=0 exec '" +
                          uiHostProgram().string() + "' --input '" + quietSineWav().string() + "' --seconds 4";
    std::vector<std::string> script = rename(0.8, 1, "a");
    for (const std::string& step : {at(2.6, kSaveBank), at(2.9, "move:600,320"), at(3.0, "key:Return"),
                                    at(3.3, kSaveBank), at(3.6, "key:Return")})
        script.push_back(step);
    for (const std::string& step : script)
        command += " --at " + step;
    FILE* pipe = ::popen(("sh -c \"" + command + "\" 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    ::pclose(pipe);
    size_t told = 0;
    for (size_t at = output.find("The bank \"Factory\" couldn't be saved"); at != std::string::npos;
         at = output.find("The bank \"Factory\" couldn't be saved", at + 1))
        ++told;
    EXPECT_EQ(told, 2u) << output;
    EXPECT_NE(output.find("File too large"), std::string::npos) << "with the reason";
    EXPECT_EQ(bytesOf(bank), before) << "the bank file stays whole";
}

} // namespace SettingsInHost_test
