// The Loop Machine from outside: its host controls in the bundle, and a
// stored state with the machine at the rack's tail (tests/data/loopmachine/
// tail-state.bin, made in process by the product tests) driven through
// lilv: two presses of "Rec/Play/Dub" record a take and play it back over
// silence. The same state with a damaged Loop Machine block is refused.
// Sessions saved and reopened, by lilv and by korvane-render, keep their
// loops, and unchanged loops are written once.
#include "support/TestSupport.h"
#include "BundleInfo.h"
#include "SessionHostKit.h"
#include "ToolStateKit.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>
#include <lv2/log/log.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>
#include <vector>

namespace LoopStation_test {

using korvane_render::RenderHost;
namespace fs = std::filesystem;

namespace {

constexpr double kRate = 44100.0;
constexpr uint32_t kBlock = 512;

std::vector<uint8_t> storedState()
{
    return korvane_test::readTestData("loopmachine/tail-state.bin");
}

// The signal (the same on both inputs) through the host; the left output.
std::vector<float> render(RenderHost& host, const std::vector<float>& signal)
{
    const auto frames = uint32_t(signal.size());
    std::vector<std::vector<float>> out(host.getNumOutputs(), std::vector<float>(frames, 0.0f));
    for (uint32_t done = 0; done < frames; done += kBlock) {
        std::vector<const float*> inputs(host.getNumInputs(), signal.data() + done);
        std::vector<float*> outputs;
        for (auto& c : out)
            outputs.push_back(c.data() + done);
        host.run(inputs.data(), outputs.data(), std::min(kBlock, frames - done));
    }
    return out[0];
}

float peakOf(const std::vector<float>& v, size_t from)
{
    float peak = 0.0f;
    for (size_t i = from; i < v.size(); ++i)
        peak = std::max(peak, std::fabs(v[i]));
    return peak;
}

class LoopStationLV2 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
        std::string error;
        ASSERT_TRUE(host.load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
        host.setFreeWheeling(true);
        state = storedState();
        ASSERT_GT(state.size(), 64u);
    }
    void set(const char* name, float value)
    {
        std::string error;
        ASSERT_TRUE(host.setControl(name, value, error)) << error;
    }
    // A press and release of a button, one block each.
    void press(const char* name)
    {
        set(name, 1.0f);
        render(host, std::vector<float>(kBlock));
        set(name, 0.0f);
    }

    RenderHost host;
    std::vector<uint8_t> state;
};

std::vector<float> sineTake(size_t frames)
{
    std::vector<float> take(frames);
    for (size_t i = 0; i < take.size(); ++i)
        take[i] = 0.25f * float(std::sin(2.0 * M_PI * 220.0 * double(i) / kRate));
    return take;
}

// One session: the plug-in in a host of its own, with the stored tail state
// or the text a previous session saved restored into it.
class Session {
public:
    explicit Session(const std::string& text = {})
    {
        ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
        std::string error;
        EXPECT_TRUE(host.load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
        host.setFreeWheeling(true);
        if (text.empty())
            EXPECT_EQ(lv2_test::restoreRecord(host, storedState()), LV2_STATE_SUCCESS);
        else
            EXPECT_TRUE(host.restoreState(text, error)) << error;
        // The first run after a restore takes the host's controls as seen.
        render(host, std::vector<float>(kBlock));
    }
    // A press and a release, one block each: the plug-in sees both.
    void press(const char* name)
    {
        std::string error;
        EXPECT_TRUE(host.setControl(name, 1.0f, error)) << error;
        render(host, std::vector<float>(kBlock));
        EXPECT_TRUE(host.setControl(name, 0.0f, error)) << error;
        render(host, std::vector<float>(kBlock));
    }
    // Records half a second of a sine and plays it.
    void recordALoop()
    {
        press("Loop Machine Rec/Play/Dub");
        render(host, sineTake(22016));
        press("Loop Machine Rec/Play/Dub");
    }
    // Rec/Play/Dub plays a loop that is there (and records silence into an
    // empty machine): whether a second of silent input sounds.
    bool playsALoop()
    {
        press("Loop Machine Rec/Play/Dub");
        return peakOf(render(host, std::vector<float>(44100)), 4096) > 0.1f;
    }
    // The state as Turtle, named by the URI of the file it will be kept in.
    std::string save(const fs::path& file)
    {
        std::string text, error;
        EXPECT_TRUE(host.saveState(text, error, "file://" + file.string())) << error;
        return text;
    }

    RenderHost host;
};

void writeText(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The loop files in the folder where saved states keep them.
std::vector<fs::path> loopFiles()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    const fs::path folder =
        (data != nullptr && *data ? fs::path(data) : fs::path(std::getenv("HOME")) / ".local/share") /
        "Quazar/Korvane/Recordings";
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".ls")
            found.push_back(entry.path());
    return found;
}

// The loop machines' temporary files: the raw files in this process's
// folder of the private temporary folder.
std::vector<fs::path> temporaryLoopFiles()
{
    const fs::path shared = korvane_test::tempRoot() / ("korvane-" + std::to_string(::getuid()));
    const std::string mine = std::to_string(::getpid()) + "-";
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& folder : fs::directory_iterator(shared, error))
        if (folder.path().filename().string().rfind(mine, 0) == 0)
            for (const auto& entry : fs::directory_iterator(folder.path(), error))
                if (entry.path().extension() == ".raw")
                    found.push_back(entry.path());
    return found;
}

std::uintmax_t bytesOf(const std::vector<fs::path>& files)
{
    std::uintmax_t bytes = 0;
    for (const fs::path& file : files)
        bytes += fs::file_size(file);
    return bytes;
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// korvane-render --state in --save-state out over a tenth of a second of
// silence; its exit status.
int renderAndSave(const fs::path& in, const fs::path& out, const fs::path& folder)
{
    EXPECT_TRUE(lv2_test::writeWav(folder / "silence.wav", std::vector<float>(2 * 4410), 2, int(kRate)));
    return lv2_test::exitStatusOf(std::string("LV2_PATH='") + KORVANE_LV2_PATH + "' '" + KORVANE_RENDER +
                                  "' --state '" + in.string() + "' --save-state '" + out.string() + "' '" +
                                  (folder / "silence.wav").string() + "' '" + (folder / "out.wav").string() +
                                  "' 2>'" + (folder / "render.err").string() + "'");
}

} // namespace

TEST(LoopStationBundle, ItsAutomatableParametersAreHostControls)
{
    const std::string info = lv2_test::lv2infoOfTheBundle();
    ASSERT_FALSE(info.empty());
    for (const char* name : {"Loop Machine Rec/Play/Dub", "Loop Machine Stop/New", "Loop Machine Undo",
                             "Loop Machine Redo", "Loop Machine Record Volume", "Loop Machine Playback Volume",
                             "Loop Machine Sync", "Loop Machine Loop Select"})
        EXPECT_NE(info.find(name), std::string::npos) << name;
    EXPECT_EQ(info.find("Loop Machine Play Lamp"), std::string::npos);
}

TEST_F(LoopStationLV2, TwoPressesRecordATakeAndPlayItBackOverSilence)
{
    ASSERT_EQ(lv2_test::restoreRecord(host, state), LV2_STATE_SUCCESS);
    const std::vector<float> silence(44100, 0.0f);
    EXPECT_LT(peakOf(render(host, silence), 0), 1e-4f) << "nothing recorded yet";
    std::vector<float> take(22016);
    for (size_t i = 0; i < take.size(); ++i)
        take[i] = 0.25f * float(std::sin(2.0 * M_PI * 220.0 * double(i) / kRate));
    press("Loop Machine Rec/Play/Dub");
    render(host, take);
    press("Loop Machine Rec/Play/Dub");
    const std::vector<float> played = render(host, silence);
    EXPECT_GT(peakOf(played, 4096), 0.1f) << "the take plays back over silent input";
}

// The session is saved and closed (the library shuts down) and reopened:
// the recorded loop comes back with the state and plays.
TEST(LoopStationSession, ALoopSavedWithTheStatePlaysAfterTheSessionIsReopened)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    std::string text, error;
    const std::vector<float> silence(44100, 0.0f);
    auto press = [&](RenderHost& host, const char* name) {
        EXPECT_TRUE(host.setControl(name, 1.0f, error)) << error;
        render(host, std::vector<float>(kBlock));
        EXPECT_TRUE(host.setControl(name, 0.0f, error)) << error;
    };
    {
        RenderHost host;
        ASSERT_TRUE(host.load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
        host.setFreeWheeling(true);
        ASSERT_EQ(lv2_test::restoreRecord(host, storedState()), LV2_STATE_SUCCESS);
        // The first run after a restore takes the host's controls as seen.
        render(host, std::vector<float>(kBlock));
        std::vector<float> take(22016);
        for (size_t i = 0; i < take.size(); ++i)
            take[i] = 0.25f * float(std::sin(2.0 * M_PI * 220.0 * double(i) / kRate));
        press(host, "Loop Machine Rec/Play/Dub");
        render(host, take);
        press(host, "Loop Machine Rec/Play/Dub");
        ASSERT_GT(peakOf(render(host, silence), 4096), 0.1f);
        ASSERT_TRUE(host.saveState(text, error)) << error;
    }
    RenderHost reopened;
    ASSERT_TRUE(reopened.load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
    reopened.setFreeWheeling(true);
    ASSERT_TRUE(reopened.restoreState(text, error)) << error;
    render(reopened, std::vector<float>(kBlock));
    press(reopened, "Loop Machine Rec/Play/Dub"); // a loop is there: it plays
    EXPECT_GT(peakOf(render(reopened, silence), 4096), 0.1f) << "the loop plays after the session was reopened";
}

TEST_F(LoopStationLV2, AStateWithADamagedLoopMachineBlockIsRefused)
{
    std::vector<uint8_t> damaged = state;
    damaged[damaged.size() - 8] = 7; // the machine's place word
    EXPECT_NE(lv2_test::restoreRecord(host, damaged), LV2_STATE_SUCCESS);
    EXPECT_EQ(lv2_test::restoreRecord(host, state), LV2_STATE_SUCCESS);
}

// A loop recorded and saved is reopened and saved again without recording,
// by a lilv host and by korvane-render (--state, --save-state): the third
// session still plays it.
TEST(LoopStationSession, ALoopSurvivesTheSecondSaveAfterAReopen)
{
    const fs::path folder = korvane_test::freshFolder("loop-second-save");
    const struct {
        const char* name;
        std::function<std::string(const fs::path& first)> secondSession;
    } hosts[] = {
        {"a lilv host", [&](const fs::path& first) { return Session(readText(first)).save(folder / "second.ttl"); }},
        {"korvane-render", [&](const fs::path& first) {
             EXPECT_EQ(renderAndSave(first, folder / "second.ttl", folder), 0) << readText(folder / "render.err");
             return readText(folder / "second.ttl");
         }},
    };
    for (const auto& second : hosts) {
        {
            Session first;
            first.recordALoop();
            writeText(folder / "first.ttl", first.save(folder / "first.ttl"));
        }
        const std::string text = second.secondSession(folder / "first.ttl");
        ASSERT_FALSE(text.empty()) << second.name;
        EXPECT_TRUE(Session(text).playsALoop()) << "the loop saved again by " << second.name;
    }
}

// Saving loops that did not change since they were written, in the session
// that recorded them or in one that reopened it, names the file already
// written: one file for every content.
TEST(LoopStationSession, UnchangedLoopsAreWrittenOnce)
{
    const fs::path folder = korvane_test::freshFolder("loop-written-once");
    const size_t before = loopFiles().size();
    std::string text;
    {
        Session first;
        first.recordALoop();
        text = first.save(folder / "state.ttl");
        first.save(folder / "state.ttl");
    }
    EXPECT_EQ(loopFiles().size(), before + 1) << "a second save of the same loops";
    Session second(text);
    second.save(folder / "state.ttl");
    EXPECT_EQ(loopFiles().size(), before + 1) << "a save of the loops as they were reopened";
    second.press("Loop Machine Rec/Play/Dub"); // plays
    second.press("Loop Machine Rec/Play/Dub"); // overdubs
    render(second.host, sineTake(22016));
    second.press("Loop Machine Rec/Play/Dub");
    second.save(folder / "state.ttl");
    EXPECT_EQ(loopFiles().size(), before + 2) << "the overdub is new content";
}

// Only the host's own save writes a loop file: the undo snapshots a restore
// takes of the machine (as an A/B compare's load and an undo step do) name
// the file the loops are in when there is one, and write none.
TEST(LoopStationSession, UndoSnapshotsWriteNoLoopFile)
{
    const fs::path folder = korvane_test::freshFolder("loop-undo-snapshots");
    const std::string withoutLoops = Session().save(folder / "empty.ttl");
    Session session;
    session.recordALoop();
    const size_t before = loopFiles().size();
    std::string error;
    ASSERT_TRUE(session.host.restoreState(withoutLoops, error)) << error;
    EXPECT_EQ(loopFiles().size(), before) << "a restore's snapshot of loops not saved yet";
    session.save(folder / "state.ttl");
    EXPECT_EQ(loopFiles().size(), before + 1) << "the host's save";
    ASSERT_TRUE(session.host.restoreState(withoutLoops, error)) << error;
    EXPECT_EQ(loopFiles().size(), before + 1) << "a snapshot of saved loops";
    render(session.host, std::vector<float>(kBlock));
    EXPECT_TRUE(session.playsALoop()) << "a state without loops leaves the loops";
}

// States restored one after the other into one instance (as A/B compares
// and undo steps of a host do) take no more room in the loop machine's
// temporary files than the loops of the last one, and the copies that check
// a state before it is restored leave no files behind.
TEST(LoopStationSession, RestoredLoopsTakeTheRoomOfTheLastRestoreOnly)
{
    const fs::path folder = korvane_test::freshFolder("loop-restore-room");
    std::string states[2];
    {
        Session first;
        first.recordALoop();
        states[0] = first.save(folder / "first.ttl");
        first.press("Loop Machine Rec/Play/Dub"); // overdubs
        render(first.host, sineTake(22016));
        first.press("Loop Machine Rec/Play/Dub");
        states[1] = first.save(folder / "second.ttl");
    }
    std::uintmax_t largestLoopFile = 0;
    for (const fs::path& file : loopFiles())
        largestLoopFile = std::max(largestLoopFile, fs::file_size(file));
    Session session(states[0]);
    std::string error;
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(session.host.restoreState(states[(i + 1) % 2], error)) << error;
    render(session.host, std::vector<float>(kBlock));
    const std::vector<fs::path> files = temporaryLoopFiles();
    EXPECT_EQ(files.size(), 4u) << "one loop machine: two loops of two channels";
    EXPECT_LE(bytesOf(files), largestLoopFile);
    EXPECT_TRUE(session.playsALoop());
}

// With the private temporary folder's name taken by a file, the Loop Machine
// has nowhere to keep a recording: it refuses to record, says why once on
// standard error (the host's log, with no editor open) however often it is
// asked, and the saved state names no loop file.
TEST(LoopStationSession, WithoutATemporaryFolderItRefusesToRecordAndSaysWhyOnce)
{
    const fs::path tmp = korvane_test::freshFolder("loop-no-temporary-folder");
    std::ofstream(tmp / ("korvane-" + std::to_string(::getuid()))) << "a file, not a folder";
    const korvane_test::ScopedEnv env("TMPDIR", tmp.string());
    const size_t before = loopFiles().size();
    ::testing::internal::CaptureStderr();
    {
        Session session;
        session.recordALoop();
        EXPECT_FALSE(session.playsALoop()) << "nothing was recorded: Rec/Play/Dub asks to record again";
        render(session.host, sineTake(22016));
        session.save(tmp / "state.ttl");
    }
    const std::string told = ::testing::internal::GetCapturedStderr();
    const std::string why = "Korvane: Sorry, the Loop Machine can't record. Its temporary files couldn't be created.";
    const size_t first = told.find(why);
    EXPECT_NE(first, std::string::npos) << told;
    EXPECT_EQ(told.find(why, first + 1), std::string::npos) << "told once: " << told;
    EXPECT_EQ(loopFiles().size(), before);
}

// A host that keeps its sessions in folders (saving through lilv) gets the
// loop file in the session folder, named by its path there: the folder,
// moved elsewhere and reopened by another user (another XDG_DATA_HOME, the
// first one's gone), plays the loop; the first user's folder got no file.
TEST(LoopStationSession, TheHostsSessionFolderCarriesItsLoops)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    const fs::path root = korvane_test::freshFolder("loop-session-folder");
    auto press = [](lv2_test::SessionHost& host, const char* name) {
        host.setControl(name, 1.0f);
        host.run(std::vector<float>(kBlock));
        host.setControl(name, 0.0f);
        host.run(std::vector<float>(kBlock));
    };
    {
        const korvane_test::ScopedEnv user("XDG_DATA_HOME", (root / "first user").string());
        lv2_test::SessionHost host(kRate, root / "scratch");
        ASSERT_TRUE(host.isRunning());
        ASSERT_EQ(host.restoreRecord(storedState()), LV2_STATE_SUCCESS);
        host.run(std::vector<float>(kBlock));
        press(host, "Loop Machine Rec/Play/Dub");
        host.run(sineTake(22016));
        press(host, "Loop Machine Rec/Play/Dub");
        ASSERT_TRUE(host.save(root / "session"));
        ASSERT_TRUE(host.save(root / "session")) << "saved again, the loops unchanged";
        EXPECT_TRUE(loopFiles().empty()) << "the first user's folder keeps no loop file of the session";
    }
    size_t inSession = 0;
    for (const auto& entry : fs::directory_iterator(root / "session"))
        inSession += entry.path().extension() == ".ls" && !fs::is_symlink(entry.path()) ? 1 : 0;
    EXPECT_EQ(inSession, 1u) << "one file for the loops, however often saved";
    fs::rename(root / "session", root / "moved session");
    fs::remove_all(root / "first user");
    const korvane_test::ScopedEnv user("XDG_DATA_HOME", (root / "second user").string());
    lv2_test::SessionHost host(kRate, root / "second scratch");
    ASSERT_TRUE(host.isRunning());
    ASSERT_TRUE(host.restore(root / "moved session" / "state.ttl"));
    host.run(std::vector<float>(kBlock));
    press(host, "Loop Machine Rec/Play/Dub");
    EXPECT_GT(peakOf(host.run(std::vector<float>(44100)), 4096), 0.1f) << "the loop plays from the moved session";
}

// A reopened session whose loop file is gone, damaged or cut short says so
// once on standard error (the host's log, with no editor open), naming the
// file, and the machine stays empty.
TEST(LoopStationSession, ALoopFileThatCannotBeRestoredIsReportedOnce)
{
    const fs::path folder = korvane_test::freshFolder("loop-file-reported");
    const struct {
        const char* what;
        std::function<void(const fs::path&)> spoil;
        const char* told;
    } cases[] = {
        {"gone", [](const fs::path& file) { fs::remove(file); }, "Korvane: Sorry, the loop file couldn't be found: "},
        {"damaged", [](const fs::path& file) { std::ofstream(file, std::ios::binary) << "no loops in here"; },
         "Korvane: Sorry, the loop file couldn't be loaded. It is damaged or no loop file. "},
        {"cut short", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); },
         "Korvane: Sorry, the loop file couldn't be loaded. It is damaged or no loop file. "},
    };
    for (const auto& c : cases) {
        const std::vector<fs::path> before = loopFiles();
        std::string text;
        {
            Session first;
            first.recordALoop();
            text = first.save(folder / "state.ttl");
        }
        fs::path file;
        for (const fs::path& made : loopFiles())
            if (std::find(before.begin(), before.end(), made) == before.end())
                file = made;
        ASSERT_FALSE(file.empty()) << c.what;
        c.spoil(file);
        ::testing::internal::CaptureStderr();
        bool plays = true;
        {
            Session reopened(text);
            plays = reopened.playsALoop();
        }
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(occurrences(told, std::string(c.told) + file.string()), 1u) << c.what << ": " << told;
        EXPECT_FALSE(plays) << c.what;
    }
}

// A save that cannot write its loop file (the disk is full: here the
// file-size limit, which the machine's own temporary files stay below) says
// so on standard error and names the loop file the state named before, so
// the reopened session plays the loops it was saved with; the name claimed
// for the new file is gone.
TEST(LoopStationSession, ASaveThatCannotWriteTheLoopsSaysSoAndKeepsTheLoopsSavedBefore)
{
    const fs::path folder = korvane_test::freshFolder("loop-save-full");
    std::string first;
    {
        Session recording;
        recording.recordALoop();
        first = recording.save(folder / "state.ttl");
    }
    const std::vector<fs::path> before = loopFiles();
    // Half a second of loop is 88 KB a channel: the reopened loop and an
    // overdub of one lap fit the limit in the temporary files, the new loop
    // file (both channels of both layers) does not.
    constexpr rlim_t kLimit = 300 * 1024;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::freopen((folder / "told.txt").c_str(), "w", stderr);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{kLimit, kLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string second;
        {
            Session reopened(first);
            reopened.press("Loop Machine Rec/Play/Dub"); // plays
            reopened.press("Loop Machine Rec/Play/Dub"); // overdubs
            render(reopened.host, sineTake(22016));
            reopened.press("Loop Machine Rec/Play/Dub");
            second = reopened.save(folder / "state.ttl");
        }
        writeText(folder / "second.ttl", second);
        std::fflush(stderr);
        ::_exit(second.empty() ? 2 : 0);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string told = readText(folder / "told.txt");
    EXPECT_EQ(occurrences(told, "Korvane: Sorry, the loops couldn't be saved. The session keeps the loops it was "
                                "saved with before."),
              1u)
        << told;
    EXPECT_EQ(loopFiles(), before) << "no new loop file, not even an empty one";
    EXPECT_TRUE(Session(readText(folder / "second.ttl")).playsALoop()) << "the loops saved before";
}

// A host that offers its log (log:log) finds there what a save that cannot
// keep the loops says, as an error, besides standard error: a session saved
// into a host's session folder on a full disk (the file-size limit, which the
// machine's temporary files stay below, in a process of its own).
TEST(LoopStationSession, ASaveThatCannotKeepTheLoopsSaysSoInTheHostsLog)
{
    const fs::path root = korvane_test::freshFolder("loop-save-host-log");
    constexpr rlim_t kLimit = 150 * 1024; // a channel's 88 KB fit, the loop file's two do not
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::freopen((root / "told.txt").c_str(), "w", stderr);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{kLimit, kLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::ofstream logged(root / "logged.txt");
        {
            lv2_test::SessionHost host(kRate, root / "scratch", true);
            if (!host.isRunning() || host.restoreRecord(storedState()) != LV2_STATE_SUCCESS)
                ::_exit(2);
            host.run(std::vector<float>(kBlock));
            // Rec/Play/Dub records half a second, then plays it.
            for (const std::vector<float>& after : {sineTake(22016), std::vector<float>(kBlock)}) {
                host.setControl("Loop Machine Rec/Play/Dub", 1.0f);
                host.run(std::vector<float>(kBlock));
                host.setControl("Loop Machine Rec/Play/Dub", 0.0f);
                host.run(after);
            }
            host.save(root / "session");
            for (const auto& line : host.logged())
                logged << line.type << " " << line.text; // the text ends its line
        }
        logged.close();
        std::fflush(stderr);
        ::_exit(0);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string told = "Korvane: Sorry, the loops couldn't be saved.";
    EXPECT_EQ(readText(root / "logged.txt"), std::string(LV2_LOG__Error) + " " + told + "\n");
    EXPECT_EQ(occurrences(readText(root / "told.txt"), told), 1u) << readText(root / "told.txt");
}

// For its lifetime every thread of the process runs on one core, which a
// thread of its own keeps busy; the threads other than the calling one (the
// plug-in's workers) run at the lowest priority, as on a machine loaded with
// work that is more urgent to it than theirs.
class OneLoadedCore {
public:
    OneLoadedCore()
    {
        sched_getaffinity(0, sizeof m_before, &m_before);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &m_before)) {
                CPU_SET(cpu, &one);
                break;
            }
        const pid_t self = pid_t(::syscall(SYS_gettid));
        std::error_code error;
        for (const auto& task : fs::directory_iterator("/proc/self/task", error)) {
            const pid_t tid = pid_t(std::stol(task.path().filename().string()));
            EXPECT_EQ(sched_setaffinity(tid, sizeof one, &one), 0);
            if (tid != self)
                ::setpriority(PRIO_PROCESS, id_t(tid), 19);
        }
        m_load = std::thread([this] {
            while (!m_stop.load(std::memory_order_relaxed)) {
            }
        });
    }
    ~OneLoadedCore()
    {
        m_stop.store(true);
        m_load.join();
        std::error_code error;
        for (const auto& task : fs::directory_iterator("/proc/self/task", error))
            sched_setaffinity(pid_t(std::stol(task.path().filename().string())), sizeof m_before, &m_before);
    }

private:
    cpu_set_t m_before{};
    std::atomic<bool> m_stop{false};
    std::thread m_load;
};

// A reopened loop played faster than real time (freewheeling, as an
// offline export does) on one busy core, where the machine's worker falls
// behind: every block of it sounds, no hole.
TEST(LoopStationSession, AReopenedLoopPlaysWithoutHolesWhileFreewheelingOnOneLoadedCore)
{
    const fs::path folder = korvane_test::freshFolder("loop-freewheel");
    std::string text;
    {
        // Four seconds of sine from the press on, so the loop sounds
        // throughout.
        Session first;
        std::string error;
        const std::vector<float> take = sineTake(4 * 44032);
        ASSERT_TRUE(first.host.setControl("Loop Machine Rec/Play/Dub", 1.0f, error)) << error;
        render(first.host, std::vector<float>(take.begin(), take.begin() + kBlock));
        ASSERT_TRUE(first.host.setControl("Loop Machine Rec/Play/Dub", 0.0f, error)) << error;
        render(first.host, std::vector<float>(take.begin() + kBlock, take.end()));
        first.press("Loop Machine Rec/Play/Dub");
        text = first.save(folder / "state.ttl");
    }
    Session reopened(text);
    std::vector<float> played;
    {
        const OneLoadedCore core;
        reopened.press("Loop Machine Rec/Play/Dub");
        played = render(reopened.host, std::vector<float>(3 * 4 * 44032));
    }
    size_t holes = 0;
    for (size_t block = 0; block + kBlock <= played.size(); block += kBlock) {
        float peak = 0.0f;
        for (size_t i = block; i < block + kBlock; ++i)
            peak = std::max(peak, std::fabs(played[i]));
        holes += peak < 0.1f ? 1 : 0;
    }
    EXPECT_EQ(holes, 0u) << "silent blocks of " << played.size() / kBlock;
}

}  // namespace LoopStation_test
