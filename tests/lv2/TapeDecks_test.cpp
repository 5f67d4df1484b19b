// The tape decks seen from outside: their host controls in the bundle, and
// a take recorded and played back on the head deck through lilv, with no
// install folder and no temporary folder preference set.
#include "support/RealTimePace.h"
#include "support/TestSupport.h"
#include "BundleInfo.h"
#include "LV2TestKit.h"
#include "TapeTakeKit.h"
#include "ToolStateKit.h"
#include "FutexWaitCounter.h"
#include "korvane/HeapCallCounter.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/port-props/port-props.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <csignal>
#include <sched.h>
#include <sndfile.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace TapeDecks_test {

using korvane_render::RenderHost;
namespace fs = std::filesystem;

namespace {

constexpr double kRate = 48000.0;

std::vector<float> render(RenderHost& host, const std::vector<float>& signal)
{
    return lv2_test::renderBlocks(host, signal);
}

float peakOf(const std::vector<float>& v, size_t from, size_t to) { return lv2_test::peakBetween(v, from, to); }

fs::path recordingsFolder() { return lv2_test::lastingRecordingsFolder(); }

bool renderUntilSounding(RenderHost& host) { return lv2_test::renderUntilSounding(host); }

void setControl(RenderHost& host, const char* name, float value) { lv2_test::setDeckControl(host, name, value); }

void recordTakeOn(RenderHost& host, const std::vector<float>& take, const std::function<void()>& midway = {})
{
    lv2_test::recordTakeOn(host, take, recordingsFolder(), midway);
}

class TapeDecksLV2 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
        std::string error;
        ASSERT_TRUE(host.load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
        host.setFreeWheeling(true); // faster than real time: no overload guard
    }
    void set(const char* name, float value) { setControl(host, name, value); }
    void recordTake(const std::vector<float>& take) { ASSERT_NO_FATAL_FAILURE(recordTakeOn(host, take)); }

    RenderHost host;
};

std::vector<float> sineTake(size_t frames) { return lv2_test::sineOf(frames, kRate); }


} // namespace

TEST(TapeDecksLV2Bundle, TheDecksHostControlsAreListed)
{
    const std::string info = lv2_test::lv2infoOfTheBundle();
    ASSERT_FALSE(info.empty());
    for (const char* name : {"TapeDeck 1 Record", "TapeDeck 1 Play", "TapeDeck 1 Stop", "TapeDeck 1 Volume",
                             "TapeDeck 2 Record", "TapeDeck 2 Play", "TapeDeck 2 Record Volume"})
        EXPECT_NE(info.find(name), std::string::npos) << name;
    EXPECT_EQ(info.find("TapeDeck 1 Limiting"), std::string::npos); // a lamp, not automated
}

// What a host shows of the decks' buttons, read through lilv: the buttons
// that act once per press (Stop, the loop points at the play position) are
// triggers, which a host sets back after the block; Play and Record keep
// their state.
TEST(TapeDecksLV2Bundle, ButtonsThatActOncePerPressAreTriggers)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* uri = lilv_new_uri(world, RenderHost::kStereoURI);
    LilvNode* toggled = lilv_new_uri(world, LV2_CORE__toggled);
    LilvNode* trigger = lilv_new_uri(world, LV2_PORT_PROPS__trigger);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    ASSERT_NE(plugin, nullptr);
    std::map<std::string, const LilvPort*> ports;
    for (uint32_t p = 0; p < lilv_plugin_get_num_ports(plugin); ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        LilvNode* name = lilv_port_get_name(plugin, port);
        if (name != nullptr)
            ports.emplace(lilv_node_as_string(name), port);
        lilv_node_free(name);
    }
    for (const char* deck : {"TapeDeck 1 ", "TapeDeck 2 "}) {
        for (const auto& [button, once] : {std::pair{"Loop Starts Here", true}, std::pair{"Loop Ends Here", true},
                                           std::pair{"Stop", true}, std::pair{"Play", false},
                                           std::pair{"Record", false}}) {
            const std::string name = std::string(deck) + button;
            const auto found = ports.find(name);
            ASSERT_NE(found, ports.end()) << name;
            EXPECT_TRUE(lilv_port_has_property(plugin, found->second, toggled)) << name;
            EXPECT_EQ(lilv_port_has_property(plugin, found->second, trigger), once) << name;
        }
    }
    for (LilvNode* node : {uri, toggled, trigger})
        lilv_node_free(node);
    lilv_world_free(world);
}

TEST_F(TapeDecksLV2, ATakeRecordedOnTheHeadDeckPlaysBackAtTheDecksVolume)
{
    const std::vector<float> take = sineTake(size_t(2 * kRate));
    // The fixed chain's own gains: the take straight through.
    render(host, std::vector<float>(size_t(kRate / 2)));
    const std::vector<float> through = render(host, take);
    ASSERT_NO_FATAL_FAILURE(recordTake(take));

    // Played from the moment it sounds (its read-ahead filled).
    set("TapeDeck 1 Play", 1.0f);
    ASSERT_TRUE(renderUntilSounding(host));
    const std::vector<float> played = render(host, std::vector<float>(take.size()));
    const size_t from = size_t(kRate / 2), to = size_t(3 * kRate / 2);
    const float expected = peakOf(through, from, to) * 0.5035f; // default "Volume" -6 dB
    EXPECT_NEAR(peakOf(played, 0, to), expected, expected * 0.02f);
}

TEST_F(TapeDecksLV2, ATakeRecordedFasterThanRealTimeKeepsEveryFrame)
{
    // Freewheeling, blocks of 4096 frames come back to back, faster than
    // the writer empties its pool: the audio thread waits for it instead of
    // dropping frames.
    const std::vector<float> take = sineTake(size_t(4 * kRate));
    ::testing::internal::CaptureStderr();
    recordTake(take);
    set("TapeDeck 1 Play", 1.0f);
    const std::vector<float> played = render(host, std::vector<float>(take.size()));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("Sorry, the recording is incomplete."), std::string::npos) << log;
    // No stretch of 512 samples inside the take is near silent.
    const size_t from = size_t(kRate / 4), to = size_t(15 * kRate / 4);
    const float loudest = peakOf(played, from, to);
    float quietest = loudest;
    for (size_t at = from; at + 512 < to; at += 512)
        quietest = std::min(quietest, peakOf(played, at, at + 512));
    EXPECT_GT(loudest, 0.01f);
    EXPECT_GT(quietest, 0.5f * loudest);
}

TEST_F(TapeDecksLV2, AStateNamingAMissingFileLoadsWithTheDeckEmpty)
{
    ASSERT_NO_FATAL_FAILURE(recordTake(sineTake(size_t(kRate / 2))));
    std::string state, error;
    ASSERT_TRUE(host.saveState(state, error)) << error;

    // Restored elsewhere, the state plays the take back once its read-ahead
    // filled; without the file the deck stays empty.
    auto restoreAndPlay = [&](bool fileThere, float& peak) {
        RenderHost fresh;
        std::string message;
        ASSERT_TRUE(fresh.load(RenderHost::kStereoURI, kRate, 4096, message)) << message;
        fresh.setFreeWheeling(true);
        ASSERT_TRUE(fresh.restoreState(state, message)) << message;
        render(fresh, std::vector<float>(512)); // the restored control values arrive
        ASSERT_TRUE(fresh.setControl("TapeDeck 1 Play", 1.0f, message)) << message;
        if (fileThere) {
            ASSERT_TRUE(renderUntilSounding(fresh));
        }
        const std::vector<float> played = render(fresh, std::vector<float>(size_t(kRate / 4)));
        peak = peakOf(played, 0, played.size());
    };
    float peak = 0.0f;
    restoreAndPlay(true, peak);
    EXPECT_GT(peak, 0.05f);

    // The state names the take in the lasting folder; remove every take.
    const std::set<fs::path> takes = lv2_test::headTakesIn(recordingsFolder());
    ASSERT_FALSE(takes.empty()) << recordingsFolder();
    for (const fs::path& file : takes)
        fs::remove(file);
    ::testing::internal::CaptureStderr();
    restoreAndPlay(false, peak);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_LT(peak, 1e-6f);
    const size_t first = log.find("Sorry, the tape deck's file couldn't be found");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("Sorry, the tape deck's file couldn't be found", first + 1), std::string::npos) << log;
}

// Both decks' takes gone: each restore reports each once, though the
// plug-in reads the state twice (a trial, then the real load). The session
// reopened a moment later (another instance) is told again. (A name told
// within the last minute was not told again: a reopened session said
// nothing, nor did a take that had the name of one told before.)
TEST_F(TapeDecksLV2, EachMissingTakeOfAStateIsReportedOnce)
{
    ASSERT_NO_FATAL_FAILURE(recordTake(sineTake(size_t(kRate / 4))));
    ASSERT_NO_FATAL_FAILURE(lv2_test::recordTakeOn(host, sineTake(size_t(kRate / 4)), recordingsFolder(), {},
                                                   "TapeDeck 2"));
    std::string state, error;
    ASSERT_TRUE(host.saveState(state, error)) << error;
    const std::set<fs::path> takes = lv2_test::headTakesIn(recordingsFolder());
    ASSERT_GE(takes.size(), 2u);
    for (const fs::path& file : takes)
        fs::remove(file);
    for (const char* session : {"opened", "reopened"}) {
        ::testing::internal::CaptureStderr();
        {
            RenderHost fresh;
            ASSERT_TRUE(fresh.load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
            ASSERT_TRUE(fresh.restoreState(state, error)) << error;
        }
        const std::string log = ::testing::internal::GetCapturedStderr();
        const std::string message = "Sorry, the tape deck's file couldn't be found";
        std::vector<std::string> named;
        for (size_t at = log.find(message); at != std::string::npos; at = log.find(message, at + 1))
            named.push_back(log.substr(at, log.find('\n', at) - at));
        ASSERT_EQ(named.size(), 2u) << session << ":\n" << log;
        EXPECT_NE(named[0], named[1]) << session << ":\n" << log;
    }
}

// korvane-render run as a process of its own: it loads and frees the
// plug-in. Its standard error.
std::string renderElsewhere(const fs::path& folder, const std::string& options)
{
    EXPECT_TRUE(lv2_test::writeWav(folder / "in.wav", std::vector<float>(2 * 4800, 0.0f), 2, int(kRate)));
    const fs::path log = folder / "render.log";
    const std::string command = std::string("LV2_PATH='") + KORVANE_LV2_PATH + "' '" + KORVANE_RENDER + "' " +
                                options + " '" + (folder / "in.wav").string() + "' '" +
                                (folder / "out.wav").string() + "' 2>'" + log.string() + "' >/dev/null";
    EXPECT_EQ(lv2_test::exitStatusOf(command), 0) << lv2_test::textOf(log);
    return lv2_test::textOf(log);
}

// The host closes the session (every instance freed, the library shut
// down) and reopens it: the take the saved state names plays from the first
// block after PLAY; while it recorded, another process loaded and freed the
// plug-in.
TEST(TapeDecksLV2Session, ATakeSavedWithTheStateOutlivesTheSessionAndAnotherProcess)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    const fs::path folder = korvane_test::freshFolder("tapedeck-session");
    std::string state, error;
    {
        RenderHost host;
        ASSERT_TRUE(host.load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
        host.setFreeWheeling(true);
        recordTakeOn(host, sineTake(size_t(kRate)), [&] { renderElsewhere(folder, ""); });
        ASSERT_TRUE(host.saveState(state, error)) << error;
    } // the session closes: the library shuts down

    RenderHost reopened;
    ASSERT_TRUE(reopened.load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
    reopened.setFreeWheeling(true);
    ASSERT_TRUE(reopened.restoreState(state, error)) << error;
    render(reopened, std::vector<float>(512));
    ASSERT_TRUE(reopened.setControl("TapeDeck 1 Play", 1.0f, error)) << error;
    const std::vector<float> played = render(reopened, std::vector<float>(size_t(kRate)));
    EXPECT_GT(peakOf(played, 0, 512), 0.05f) << "the first block after PLAY sounds";
    EXPECT_GT(peakOf(played, 0, size_t(kRate / 4)), 0.05f) << "the take plays";
    EXPECT_GT(peakOf(played, size_t(kRate * 0.6), size_t(kRate * 0.9)), 0.05f) << "recorded past the other process";
}

// A session saved while the head deck played reopens playing: the host's
// Play port, which the state restores with it, acts at the first block
// after the restore. korvane-render's --set of it over a state saved with
// the deck stopped plays too.
TEST(TapeDecksLV2Session, PlayActsAtTheFirstBlockAfterARestore)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    const fs::path folder = korvane_test::freshFolder("tapedeck-first-block");
    std::string playing, stopped, error;
    {
        RenderHost host;
        ASSERT_TRUE(host.load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
        host.setFreeWheeling(true);
        ASSERT_NO_FATAL_FAILURE(recordTakeOn(host, sineTake(size_t(kRate))));
        ASSERT_TRUE(host.saveState(stopped, error)) << error;
        setControl(host, "TapeDeck 1 Play", 1.0f);
        ASSERT_TRUE(renderUntilSounding(host));
        ASSERT_TRUE(host.saveState(playing, error)) << error;
    }
    RenderHost reopened;
    ASSERT_TRUE(reopened.load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
    reopened.setFreeWheeling(true);
    ASSERT_TRUE(reopened.restoreState(playing, error)) << error;
    // The take (0.4 at the deck's -6 dB) comes in under the restored rack's
    // switch-on fade.
    const std::vector<float> first = render(reopened, std::vector<float>(512));
    EXPECT_GT(peakOf(first, 0, first.size()), 0.01f) << "the first block after the restore plays the take";

    std::ofstream(folder / "stopped.ttl") << stopped;
    renderElsewhere(folder, "--state '" + (folder / "stopped.ttl").string() + "' --set 'TapeDeck 1 Play=1'");
    int channels = 0;
    const std::vector<float> out = lv2_test::readWav(folder / "out.wav", channels);
    ASSERT_EQ(channels, 2);
    float peak = 0.0f;
    for (size_t i = 0; i < out.size(); i += 2)
        peak = std::max(peak, std::fabs(out[i]));
    EXPECT_GT(peak, 0.05f) << "korvane-render's --set 'TapeDeck 1 Play=1' plays the take";
}

// A state whose take is gone: korvane-render says so.
TEST_F(TapeDecksLV2, KorvaneRenderReportsAStatesMissingTake)
{
    const fs::path folder = korvane_test::freshFolder("tapedeck-missing");
    recordTake(sineTake(size_t(kRate / 4)));
    std::string state, error;
    ASSERT_TRUE(host.saveState(state, error)) << error;
    for (const auto& entry : fs::directory_iterator(recordingsFolder()))
        fs::remove(entry.path());
    std::ofstream(folder / "state.ttl") << state;
    const std::string log = renderElsewhere(folder, "--state '" + (folder / "state.ttl").string() + "'");
    const std::string message = "Sorry, the tape deck's file couldn't be found";
    const size_t first = log.find(message);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(message, first + 1), std::string::npos) << "told once\n" << log;
}

// ---- full disks and crashes

namespace {

// A small disk under folder: a tmpfs of that size where this process may
// mount one, else a limit on the size of any file this process writes (with
// SIGXFSZ ignored, so a write past it fails as on a full disk).
class SmallDisk {
public:
    SmallDisk(const fs::path& folder, size_t bytes) : m_folder(folder)
    {
        fs::create_directories(folder);
        const std::string size = "size=" + std::to_string(bytes);
        m_bMounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) == 0;
        if (m_bMounted)
            return;
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~SmallDisk()
    {
        if (m_bMounted) {
            std::error_code ignored;
            fs::remove_all(m_folder, ignored);
            ::umount2(m_folder.c_str(), MNT_DETACH);
            return;
        }
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const char* kind() const { return m_bMounted ? "a full tmpfs" : "the file size limit"; }

private:
    fs::path m_folder;
    bool m_bMounted = false;
    rlimit m_saved{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

// The frames of a WAV file as libsndfile reads it; -1 when it cannot.
long long framesOfWav(const fs::path& file)
{
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (sound == nullptr)
        return -1;
    sf_close(sound);
    return info.frames;
}

} // namespace

// A take that fills the disk keeps every whole frame that reached it, with
// its header finished; the user is told the disk is full, the deck plays
// the take, and the state saved after it names the take and plays it back.
TEST(TapeDecksLV2FullDisk, ATakeThatFillsTheDiskKeepsWhatReachedItAndTheStateNamesIt)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    const fs::path data = korvane_test::freshFolder("tapedeck-full-disk");
    korvane_test::ScopedEnv xdg("XDG_DATA_HOME", data.string());
    const fs::path takes = data / "Quazar/Korvane/Recordings";
    constexpr size_t kDiskBytes = 1 << 20; // about 3.6 s of a take
    SmallDisk disk(takes, kDiskBytes);
    SCOPED_TRACE(disk.kind());
    std::string state, error;
    ::testing::internal::CaptureStderr();
    {
        RenderHost host;
        ASSERT_TRUE(host.load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
        host.setFreeWheeling(true);
        lv2_test::recordTakeOn(host, sineTake(size_t(5 * kRate)), takes);
        ASSERT_TRUE(host.saveState(state, error)) << error;
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("The disk is full"), std::string::npos) << log;
    EXPECT_EQ(log.find("could not keep up"), std::string::npos) << log;
    const std::set<fs::path> files = lv2_test::headTakesIn(takes);
    ASSERT_EQ(files.size(), 1u);
    const long long frames = framesOfWav(*files.begin());
    EXPECT_GT(frames, (long long)(0.9 * kDiskBytes / 6)) << "the frames that reached the disk";
    EXPECT_LE(frames, (long long)(kDiskBytes / 6));

    RenderHost reopened;
    ASSERT_TRUE(reopened.load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
    reopened.setFreeWheeling(true);
    ASSERT_TRUE(reopened.restoreState(state, error)) << error;
    render(reopened, std::vector<float>(512));
    setControl(reopened, "TapeDeck 1 Play", 1.0f);
    const std::vector<float> played = render(reopened, std::vector<float>(size_t(3 * kRate)));
    EXPECT_GT(peakOf(played, 0, 512), 0.05f) << "the state names the take";
    EXPECT_GT(peakOf(played, size_t(2.5 * kRate), size_t(3 * kRate)), 0.05f) << "it plays on";
}

// The host process is killed (SIGKILL) ten seconds into a take that its
// saved session names: the session reopens and plays all but at most the
// take's last two seconds. The host is this test program run again as a
// process of its own (the disabled test below), told where to work.
constexpr const char* kCrashFolderVariable = "KORVANE_TAKE_CRASH_FOLDER";

TEST(TapeDecksLV2Crash, ATakeKilledTenSecondsInPlaysAllButItsLastTwoSecondsWhenTheSessionReopens)
{
    const fs::path folder = korvane_test::freshFolder("tapedeck-crash");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv(kCrashFolderVariable, folder.c_str(), 1);
        // The one test runs whatever shard this one runs in.
        ::unsetenv("GTEST_TOTAL_SHARDS");
        ::unsetenv("GTEST_SHARD_INDEX");
        ::unsetenv("GTEST_OUTPUT");
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        ::execl(self.c_str(), self.c_str(), "--gtest_also_run_disabled_tests",
                "--gtest_filter=TapeDecksLV2Crash.DISABLED_RecordsUntilKilled", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    bool ended = false;
    test_support::waitUntil(
        std::chrono::minutes(2),
        [&] { return fs::exists(folder / "ten seconds in") || (ended = ::waitpid(child, &status, WNOHANG) == child); },
        test_support::pauseBetweenPolls(std::chrono::milliseconds(1)));
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_TRUE(fs::exists(folder / "ten seconds in")) << "the host never got ten seconds into the take";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    RenderHost reopened;
    std::string error;
    ASSERT_TRUE(reopened.load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
    reopened.setFreeWheeling(true);
    ASSERT_TRUE(reopened.restoreState(lv2_test::textOf(folder / "state.ttl"), error)) << error;
    render(reopened, std::vector<float>(512));
    setControl(reopened, "TapeDeck 1 Play", 1.0f);
    const std::vector<float> played = render(reopened, std::vector<float>(size_t(10 * kRate)));
    // The take plays from its start without a gap up to where it ends.
    size_t sounding = 0;
    for (size_t at = 0; at + 512 <= played.size(); at += 512)
        if (peakOf(played, at, at + 512) > 0.05f)
            sounding = at + 512;
    EXPECT_GE(double(sounding) / kRate, 8.0) << "seconds of the take that play";
    float quietest = 1.0f;
    for (size_t at = size_t(kRate / 10); at + 512 <= sounding; at += 512)
        quietest = std::min(quietest, peakOf(played, at, at + 512));
    EXPECT_GT(quietest, 0.05f) << "no hole in what plays";
}

TEST(TapeDecksLV2Crash, DISABLED_RecordsUntilKilled)
{
    const char* folderText = std::getenv(kCrashFolderVariable);
    if (folderText == nullptr)
        GTEST_SKIP() << "run by ATakeKilledTenSecondsIn...";
    const fs::path folder(folderText);
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    RenderHost host;
    std::string error;
    ASSERT_TRUE(host.load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
    host.setFreeWheeling(true);
    const std::vector<float> take = sineTake(size_t(10 * kRate));
    ASSERT_FALSE(lv2_test::startRecordingOn(host, take, recordingsFolder()).empty());
    // The session is saved while the take records, as a host's save is.
    std::string state;
    ASSERT_TRUE(host.saveState(state, error)) << error;
    std::ofstream(folder / "state.part") << state;
    fs::rename(folder / "state.part", folder / "state.ttl");
    render(host, take);
    std::ofstream(folder / "ten seconds in") << "";
    for (;;) // until killed
        render(host, std::vector<float>(512));
}

// Freewheeling on one core that another thread keeps busy, through the
// time stretch: the deck's reads wait for their worker (the audio thread
// yields to it), the stretch starts whole, and the take plays back without
// a hole, as it was recorded without one.
TEST(TapeDecksLV2OneCore, AFreewheelingTakeOnOneLoadedCorePlaysWithoutAHole)
{
    cpu_set_t all, one;
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    CPU_ZERO(&one);
    CPU_SET(::sched_getcpu(), &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0); // threads made from here on share it
    std::atomic<bool> busy{true};
    std::thread load([&busy] {
        while (busy.load(std::memory_order_relaxed)) {
        }
    });
    float loudest = 0.0f, quietest = 0.0f;
    {
        ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
        RenderHost host;
        std::string error;
        ASSERT_TRUE(host.load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
        host.setFreeWheeling(true);
        const std::vector<float> take = sineTake(size_t(2 * kRate));
        recordTakeOn(host, take);
        // Played slower through the time stretch, whose work on the reader's
        // thread is far more than a file read.
        setControl(host, "TapeDeck 1 Tempo", 0.8f);
        setControl(host, "TapeDeck 1 Play", 1.0f);
        const std::vector<float> played = render(host, std::vector<float>(take.size()));
        const size_t from = size_t(kRate / 4), to = size_t(7 * kRate / 4);
        loudest = quietest = peakOf(played, from, to);
        for (size_t at = from; at + 512 < to; at += 512)
            quietest = std::min(quietest, peakOf(played, at, at + 512));
    }
    busy.store(false);
    load.join();
    ::sched_setaffinity(0, sizeof all, &all);
    EXPECT_GT(loudest, 0.01f);
    EXPECT_GT(quietest, 0.5f * loudest);
}

// ---- the audio thread

namespace {

// What the plug-in's run() did on the calling thread.
struct RunCosts {
    long heapCalls = 0;
    long futexWaits = 0;
    size_t blocks = 0;
};

// Runs the signal through the host in blocks of 512 and counts, inside
// run() only, the heap calls (the test program's operators count the
// plug-in's) and the futex waits (its syscall() counts the plug-in's lock
// and semaphore waits). At real-time pace each block waits out its own
// time outside run(); otherwise the blocks come back to back. The left
// output.
std::vector<float> renderCounting(RenderHost& host, const std::vector<float>& signal, bool realTimePace, RunCosts& costs)
{
    const auto frames = uint32_t(signal.size());
    std::vector<std::vector<float>> out(host.getNumOutputs(), std::vector<float>(frames, 0.0f));
    std::vector<const float*> inputs(host.getNumInputs());
    std::vector<float*> outputs(out.size());
    test_support::RealTimePace pace(512, kRate);
    for (uint32_t done = 0; done < frames; done += 512) {
        const uint32_t n = std::min<uint32_t>(512, frames - done);
        std::fill(inputs.begin(), inputs.end(), signal.data() + done);
        for (size_t c = 0; c < out.size(); ++c)
            outputs[c] = out[c].data() + done;
        if (realTimePace)
            pace.next();
        {
            korvane_test::HeapCallCounter heap;
            lv2_test::FutexWaitCounter futexWaits;
            host.run(inputs.data(), outputs.data(), n);
            costs.heapCalls += heap.calls();
            costs.futexWaits += futexWaits.waits();
        }
        ++costs.blocks;
    }
    return out[0];
}

} // namespace

// Recording a take on the head deck, playing it back, stopping (a seek),
// changing its tempo and playing again, with the deck's workers reading and
// writing beside the audio thread: run() never touches the heap and never
// waits for a lock, at real-time pace and with the blocks back to back
// (freewheeling, where the deck's documented waits only yield).
TEST(TapeDecksLV2RealTime, TheDecksNeverAllocateOrWaitInRun)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    for (const bool realTimePace : {true, false}) {
        SCOPED_TRACE(realTimePace ? "real-time pace" : "back to back");
        RenderHost host;
        std::string error;
        ASSERT_TRUE(host.load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
        host.setFreeWheeling(!realTimePace);
        RunCosts costs;
        const std::vector<float> silence(size_t(kRate / 4));
        const std::vector<float> take = sineTake(size_t(kRate / 2));
        render(host, silence); // first calls of every component
        const std::vector<std::pair<const char*, float>> steps = {
            {"TapeDeck 1 Record", 1.0f}, {"TapeDeck 1 Play", 1.0f}, {"TapeDeck 1 Stop", 1.0f},
            {"TapeDeck 1 Stop", 0.0f},   {"TapeDeck 1 Play", 0.0f}, {"TapeDeck 1 Record", 0.0f},
            {"TapeDeck 1 Play", 1.0f},   {"TapeDeck 1 Tempo", 0.8f}, {"TapeDeck 1 Stop", 1.0f},
            {"TapeDeck 1 Stop", 0.0f},   {"TapeDeck 1 Play", 1.0f}};
        for (const auto& [control, value] : steps) {
            setControl(host, control, value);
            renderCounting(host, take, realTimePace, costs);
            renderCounting(host, silence, realTimePace, costs);
        }
        EXPECT_GT(costs.blocks, 100u);
        EXPECT_EQ(costs.heapCalls, 0);
        EXPECT_EQ(costs.futexWaits, 0);
    }
}

}  // namespace TapeDecks_test
