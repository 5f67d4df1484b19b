// korvane-render end to end: a WAV through a state file gives the samples
// the same render gives through lilv here; bad arguments give a clear
// message and no output file.
#include "support/TestSupport.h"
#include "LV2TestKit.h"
#include "ToolStateKit.h"
#include "tools/render/RenderHost.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace KorvaneRender_test {

using korvane_render::RenderHost;
using korvane_render::UridMap;
namespace fs = std::filesystem;

namespace {

// Each WAV the tests write has this rate, and the instances loaded here run at it, so the two
// sides can be compared sample by sample. The --rate 44100 case below relies on its being another
// number.
constexpr int kRate = 48000;
// Must equal the literal --block 256 in the first test: both renders then cut the take at the same
// frames.
constexpr uint32_t kBlock = 256;

// An ASSERT in a helper returns from the helper alone, so a test goes on after a failed write,
// already marked as failed.
void writeWav(const fs::path& path, const std::vector<float>& interleaved, int channels)
{
    ASSERT_TRUE(lv2_test::writeWav(path, interleaved, channels, kRate));
}

using lv2_test::readWav;

// status is the exit code, or -1 when the command did not exit normally. Since -1 also passes as
// "not 0", the tests of bad arguments check the message too.
struct Result {
    int status;
    std::string errors;
    std::string output;
};

// Reads the bytes unchanged, so the same function serves logs and the comparison of whole WAV
// files. A file that cannot be opened gives an empty string. On a FIFO it blocks until a writer
// opens the other end and returns when that end is closed.
std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// arguments goes into the shell's command line as it stands, so callers quote their paths
// themselves. The call returns when the render has ended. Both logs lie in folder, which must
// exist, and each further run in the same folder overwrites them.
Result runRender(const std::string& arguments, const fs::path& folder)
{
    const fs::path log = folder / "stderr.txt";
    const fs::path out = folder / "stdout.txt";
    const std::string command = "LV2_PATH=" + korvane_test::shellWord(KORVANE_LV2_PATH) + " " +
                                korvane_test::shellWord(KORVANE_RENDER) + " " + arguments +
                                " 2>" + korvane_test::shellWord(log.string()) + " >" +
                                korvane_test::shellWord(out.string());
    // LV2_PATH is set as a prefix of the command, so it holds for the render alone and leaves this
    // process's environment as it was.
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, fileText(log), fileText(out)};
}

// A path as a word of the render's arguments, with the space after it.
std::string quoted(const fs::path& path)
{
    // The space at the end lets calls be joined with + to a list of arguments.
    return korvane_test::shellWord(path.string()) + " ";
}

} // namespace

// One instance makes the state, and its text goes both to korvane-render and to a second instance
// here. The samples are compared for exact equality, which holds only if both sides get the same
// rate, block size, state and input.
TEST(KorvaneRender, AFileThroughAStateFileMatchesTheSameRenderThroughLilv)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    const fs::path folder = korvane_test::freshFolder("render");
    // 4000 frames are no multiple of the block: 15 blocks of 256 make 3840, and the last one has
    // 160. The short block at the end is thus compared as well.
    std::vector<float> take(2 * 4000);
    for (size_t i = 0; i < take.size() / 2; ++i) {
        // The two sides differ in pitch and level, so neither can stand in for the other
        // unnoticed.
        take[2 * i] = 0.3f * float(std::sin(0.031 * double(i)));
        take[2 * i + 1] = 0.2f * float(std::sin(0.017 * double(i)));
    }
    writeWav(folder / "in.wav", take, 2);

    std::string state, error;
    {
        // This instance ends with the scope. From here on the text in state is all that carries
        // the changed slot003.
        RenderHost source;
        ASSERT_TRUE(source.load(RenderHost::kStereoURI, kRate, kBlock, error)) << error;
        ASSERT_TRUE(source.setControl("slot003", 0.3f, error)) << error;
        ASSERT_TRUE(source.saveState(state, error)) << error;
    }
    // The unnamed stream is closed at the end of the statement, so the whole text is in the file
    // before the render reads it.
    std::ofstream(folder / "state.ttl") << state;

    const Result r = runRender("--state '" + (folder / "state.ttl").string() + "' --block 256 '" +
                                   (folder / "in.wav").string() + "' '" + (folder / "out.wav").string() + "'",
                               folder);
    ASSERT_EQ(r.status, 0) << r.errors;
    int channels = 0;
    const std::vector<float> rendered = readWav(folder / "out.wav", channels);
    ASSERT_EQ(channels, 2);
    // The loop below indexes rendered by the take's length, so the sizes must agree first.
    ASSERT_EQ(rendered.size(), take.size());

    RenderHost here;
    ASSERT_TRUE(here.load(RenderHost::kStereoURI, kRate, kBlock, error)) << error;
    ASSERT_TRUE(here.restoreState(state, error)) << error;
    // The third control is slot003. Were the state ignored on both sides, the samples would still
    // match, so this checks that the value arrived, and that it came through the text without
    // rounding.
    EXPECT_EQ(here.getControls()[2].value, 0.3f);
    std::vector<float> l(kBlock), r2(kBlock), ol(kBlock), orr(kBlock);
    for (size_t at = 0; at < take.size() / 2; at += kBlock) {
        // For at = 3840 this is min(256, 4000 - 3840) = 160; otherwise it is a full block. The
        // buffers keep older samples beyond n, but run is told n and the comparison stops there.
        const size_t n = std::min<size_t>(kBlock, take.size() / 2 - at);
        for (size_t i = 0; i < n; ++i) {
            l[i] = take[2 * (at + i)];
            r2[i] = take[2 * (at + i) + 1];
        }
        const float* in[2] = {l.data(), r2.data()};
        float* out[2] = {ol.data(), orr.data()};
        here.run(in, out, uint32_t(n));
        for (size_t i = 0; i < n; ++i) {
            ASSERT_EQ(rendered[2 * (at + i)], ol[i]) << "frame " << at + i;
            ASSERT_EQ(rendered[2 * (at + i) + 1], orr[i]) << "frame " << at + i;
        }
    }
}

TEST(KorvaneRender, BadArgumentsGiveAClearMessageAndNoOutputFile)
{
    const fs::path folder = korvane_test::freshFolder("render-bad");
    // A sound input file, so that a case which names it can fail through its other arguments
    // alone.
    writeWav(folder / "in.wav", std::vector<float>(2 * 256, 0.1f), 2);
    const std::string in = "'" + (folder / "in.wav").string() + "' ";
    const std::string out = "'" + (folder / "out.wav").string() + "'";
    const struct {
        std::string arguments;
        const char* message;
    } cases[] = {
        {"'" + (folder / "missing.wav").string() + "' " + out, "cannot read"},
        {"--set nosuch=0.5 " + in + out, "no control named nosuch"},
        {"--set slot001=1.5 " + in + out, "outside"},
        {"--set slot001=loud " + in + out, "takes a number"},
        {"--state '" + (folder / "none.ttl").string() + "' " + in + out, "cannot read the state file"},
        {"--plugin quad " + in + out, "mono or stereo"},
        {"--block 0 " + in + out, "--block"},
        {"--bank 128 " + in + out, "--bank is a whole number from 0 to 127"},
        // The factory bank alone is listed; banks and programs count from 0.
        {"--bank 1 " + in + out, "there is no bank 1; banks count from 0, as MIDI does"},
        {"--bank 1 --program 2 " + in + out, "there is no bank 1; banks count from 0, as MIDI does"},
        {"--program 4 " + in + out, "program 4 is empty; programs count from 0, as MIDI does"},
        {"--bank 0 --program 4 " + in + out, "program 4 is empty; programs count from 0, as MIDI does"},
        {"--rate 44100 " + in + out, "--rate must match"},
        {"--frobnicate " + in + out, "unknown option"},
        {in, "one input and one output"},
    };
    // The cases share one folder that starts without out.wav. A file left by one case would
    // therefore fail the checks of those after it too; the first failure reported is the one to
    // look at.
    for (const auto& c : cases) {
        const Result r = runRender(c.arguments, folder);
        EXPECT_NE(r.status, 0) << c.arguments;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.arguments << ": " << r.errors;
        EXPECT_FALSE(fs::exists(folder / "out.wav")) << c.arguments;
        // The render writes to this name while it works, so an early refusal must leave neither
        // the finished nor the unfinished file.
        EXPECT_FALSE(fs::exists(folder / "out.wav.part")) << c.arguments;
    }
}

TEST(KorvaneRender, TheDemoTakeRendersToAFile)
{
    const fs::path folder = korvane_test::freshFolder("render-demo");
    const Result r = runRender("--demo '" + (folder / "demo.wav").string() + "'", folder);
    ASSERT_EQ(r.status, 0) << r.errors;
    int channels = 0;
    const std::vector<float> demo = readWav(folder / "demo.wav", channels);
    EXPECT_EQ(channels, 2);
    // Two channels of five seconds at 48000 Hz, 480000 samples in all.
    EXPECT_EQ(demo.size(), size_t(2 * 5 * kRate));
}

// A relative bundle folder on LV2_PATH is found from the working folder (lilv
// given it as it stands crashed).
TEST(KorvaneRender, ARelativeLv2PathIsFoundFromTheWorkingFolder)
{
    const fs::path folder = korvane_test::freshFolder("render-relative");
    const fs::path bundles(KORVANE_LV2_PATH);
    // runRender sets the full path, so the command is built here. With bundles in /build/lv2 it
    // would change to /build and pass LV2_PATH=lv2:/nonexistent: one relative entry that counts
    // from there, and one that does not exist and must do no harm.
    const std::string command = "cd '" + bundles.parent_path().string() + "' && LV2_PATH='" +
                                bundles.filename().string() + ":/nonexistent' '" + KORVANE_RENDER + "' --demo '" +
                                (folder / "demo.wav").string() + "' 2>'" + (folder / "stderr.txt").string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "the render did not exit";
    EXPECT_EQ(WEXITSTATUS(status), 0) << fileText(folder / "stderr.txt");
    EXPECT_TRUE(fs::exists(folder / "demo.wav"));
}

namespace {

// A two-channel take of frames frames.
std::vector<float> stereoTake(size_t frames)
{
    // The samples depend on the frame number alone, so equal lengths give equal takes, and a
    // render can be repeated or compared across runs.
    std::vector<float> take(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        take[2 * i] = 0.3f * float(std::sin(0.031 * double(i)));
        take[2 * i + 1] = 0.2f * float(std::sin(0.017 * double(i)));
    }
    return take;
}

// Looks at folder itself and not below it, which suffices because the tests place their output
// directly in the folder they pass. The folder must exist, or the iterator throws.
bool noPartFiles(const fs::path& folder)
{
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".part")
            return false;
    return true;
}

} // namespace

TEST(KorvaneRender, LinksAreFollowedAndStreamsWrittenInPlace)
{
    const fs::path folder = korvane_test::freshFolder("render-targets");
    writeWav(folder / "in.wav", stereoTake(1000), 2);
    const std::string in = quoted(folder / "in.wav");
    // An ordinary file first: its bytes are the measure for the link and the FIFO below.
    ASSERT_EQ(runRender(in + quoted(folder / "plain.wav"), folder).status, 0);
    const std::string plain = fileText(folder / "plain.wav");

    // A link: its target gets the render, the link stays.
    fs::create_symlink("target.wav", folder / "link.wav");
    // The link still points to nothing here; target.wav comes into being through this render,
    // beside the link.
    Result r = runRender(in + quoted(folder / "link.wav"), folder);
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(fs::is_symlink(folder / "link.wav"));
    EXPECT_EQ(fileText(folder / "target.wav"), plain);

    // A FIFO: the whole file comes through it, and it stays a FIFO.
    const fs::path fifo = folder / "stream.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string streamed;
    // Opening a FIFO for writing waits for a reader, so the reader has to run in a thread of its
    // own before the render starts.
    std::thread reader([&] { streamed = fileText(fifo); });
    r = runRender(in + quoted(fifo), folder);
    // fileText returns once the render's end of the FIFO is closed. streamed belongs to the reader
    // until this join and may be read only after it.
    reader.join();
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
    EXPECT_EQ(streamed, plain);

    // A device.
    r = runRender(in + "/dev/null", folder);
    EXPECT_EQ(r.status, 0) << r.errors;
    // Had the render written a .part file and renamed it over its target, as suits a plain file, a
    // regular file would stand here now.
    EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
    EXPECT_TRUE(noPartFiles(folder));
}

TEST(KorvaneRender, NothingIsWrittenOverTheInputOrTheOutput)
{
    const fs::path folder = korvane_test::freshFolder("render-same");
    writeWav(folder / "in.wav", stereoTake(500), 2);
    const std::string original = fileText(folder / "in.wav");
    // A second name for the same file. Comparing paths, even resolved ones, cannot tell that the
    // two are one; the file's identity has to be compared.
    fs::create_hard_link(folder / "in.wav", folder / "alias.wav");
    const std::string in = quoted(folder / "in.wav");
    // In the --save-state cases the first path is where the state goes, then come input and
    // output, hence "in + in" for a state aimed at the input. /dev/full can be opened but fails
    // every write for lack of space, so that case fails while writing the state and must still
    // leave no output.
    const struct {
        std::string arguments;
        const char* message;
    } cases[] = {
        {in + in, "is the input"},
        {in + quoted(folder / "alias.wav"), "is the input"},
        {in + quoted(folder / "sub" / ".." / "in.wav"), "is the input"},
        {"--save-state " + quoted(folder / "out.wav") + in + quoted(folder / "out.wav"), "names the output"},
        {"--save-state " + in + in + quoted(folder / "out.wav"), "names the input"},
        {"--save-state " + quoted(folder / "missing" / "s.ttl") + in + quoted(folder / "out.wav"),
         "no folder"},
        {"--save-state /dev/full " + in + quoted(folder / "out.wav"), "No space left on device"},
    };
    // The case with sub/../in.wav needs this folder: the system resolves ".." by going through
    // sub, and without it the path would lead nowhere.
    fs::create_directories(folder / "sub");
    for (const auto& c : cases) {
        const Result r = runRender(c.arguments, folder);
        EXPECT_NE(r.status, 0) << c.arguments;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.arguments << ": " << r.errors;
        // A message alone is not enough: the input's bytes must be the same after each refusal,
        // through whichever name it was reached.
        EXPECT_EQ(fileText(folder / "in.wav"), original) << c.arguments;
        EXPECT_FALSE(fs::exists(folder / "out.wav")) << c.arguments;
        EXPECT_TRUE(noPartFiles(folder)) << c.arguments;
    }
}

TEST(KorvaneRender, ASignalLeavesNoPartFileBehind)
{
    const fs::path folder = korvane_test::freshFolder("render-signal");
    // 30 seconds at --block 1 are 1440000 blocks, which keeps the render busy long enough for the
    // signal to meet it at work.
    writeWav(folder / "in.wav", stereoTake(size_t(kRate) * 30), 2);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child is a copy of the test process. If execl returns, it has failed, and _exit ends
        // the copy without running the test's exit handlers or flushing its buffers a second time.
        if (child == 0) {
            ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
            std::freopen("/dev/null", "w", stderr);
            ::execl(KORVANE_RENDER, KORVANE_RENDER, "--block", "1", (folder / "in.wav").c_str(),
                    (folder / "out.wav").c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Wait until the render writes, then interrupt it.
        test_support::waitUntil(std::chrono::seconds(6), [&] { return fs::exists(folder / "out.wav.part"); },
                                test_support::pauseBetweenPolls(std::chrono::milliseconds(2)));
        // waitUntil's result is not used; this check reports a wait that ran out. The signal is
        // sent and the child collected in that case too, so the next round starts without a
        // leftover process.
        EXPECT_TRUE(fs::exists(folder / "out.wav.part")) << signal;
        ::kill(child, signal);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The process must die of the signal itself. One that caught SIGINT, cleaned up and left
        // with an exit code such as 130 would not pass, as its parent could not see the
        // interruption.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
        EXPECT_FALSE(fs::exists(folder / "out.wav")) << signal;
        EXPECT_TRUE(noPartFiles(folder)) << signal;
    }
}

namespace {

// Whether a regular file lies anywhere below folder.
bool holdsAFile(const fs::path& folder)
{
    // With an error code a missing folder gives false instead of an exception. The callers need
    // that: they ask before the recording has made its folder, and after the render, when there
    // may be none.
    std::error_code error;
    for (fs::recursive_directory_iterator i(folder, error), end; !error && i != end; i.increment(error))
        if (i->is_regular_file())
            return true;
    return false;
}

// Starts korvane-render with arguments in a process of its own, its
// preferences, data and temporary files in folders below root.
pid_t startRender(const fs::path& root, const std::vector<std::string>& arguments)
{
    std::vector<std::string> settings = {
        "LV2_PATH=" + std::string(KORVANE_LV2_PATH), "XDG_CONFIG_HOME=" + (root / "config").string(),
        "XDG_DATA_HOME=" + (root / "data").string(), "TMPDIR=" + (root / "tmp").string()};
    // The number of our own settings, taken before inherited ones are appended. It is kept as a
    // distance because push_back may move the vector and would invalidate an iterator.
    const auto ours = settings.end() - settings.begin();
    // The rest of the environment as it is.
    for (char** e = ::environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // The key includes the "=", so LV2_PATH= does not match a longer name such as
        // LV2_PATH_EXTRA=. For an entry without "=", npos + 1 wraps to 0 and the key is empty;
        // that matches every setting, and the entry is dropped.
        const std::string key = entry.substr(0, entry.find('=') + 1);
        // An inherited TMPDIR=/tmp gives the key TMPDIR=, which one of our settings starts with,
        // so it is left out. Otherwise the child would hold the name twice and might read the
        // wrong one.
        if (std::none_of(settings.begin(), settings.begin() + ours,
                         [&](const std::string& s) { return s.rfind(key, 0) == 0; }))
            settings.push_back(entry);
    }
    // Both arrays hold pointers into settings and arguments, so neither may change from here to
    // execve. Each ends with a null pointer, by which execve finds its end.
    std::vector<char*> env, argv = {const_cast<char*>(KORVANE_RENDER)};
    for (std::string& s : settings)
        env.push_back(s.data());
    env.push_back(nullptr);
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string log = (root / "stderr.txt").string();
    // All strings and arrays are complete before the fork, so the child has nothing left to build
    // and just redirects stderr and starts the render.
    const pid_t child = ::fork();
    if (child == 0) {
        std::freopen(log.c_str(), "w", stderr);
        ::execve(KORVANE_RENDER, argv.data(), env.data());
        ::_exit(127);
    }
    // -1 if the fork failed, which the caller checks. Otherwise the caller has to collect the
    // child with waitpid.
    return child;
}

} // namespace

// A render whose rack records (the Loop Machine into its temporary files, a
// tape deck into a take no state names) and that a signal interrupts lets
// the plug-in go before it ends with the signal: nothing stays in the
// temporary folder, no take in the recordings and no .part beside the
// output. A second signal ends it at once.
TEST(KorvaneRender, AnInterruptedRecordingRenderLeavesNoTemporaryFilesOrTakes)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    const fs::path folder = korvane_test::freshFolder("render-signal-recording");
    // 60 seconds in blocks of 64 are 45000 blocks, time enough for the recording's files to appear
    // before the input runs out.
    writeWav(folder / "in.wav", stereoTake(size_t(kRate) * 60), 2);
    std::ofstream(folder / "loops.ttl") << lv2_test::toolStateText(folder, "loop-machine", kRate);
    // The render treats an empty state file as an error, so it is caught here and not as a child
    // that ended by itself.
    ASSERT_FALSE(lv2_test::textOf(folder / "loops.ttl").empty());
    const struct {
        std::vector<std::string> options;
        const char* records; // the folder below root where the recording's files appear
        std::vector<int> signals;
    } cases[] = {
        {{"--state", (folder / "loops.ttl").string(), "--set", "Loop Machine Rec/Play/Dub=1"}, "tmp", {SIGINT}},
        {{"--set", "TapeDeck 1 Record=1"}, "data/Quazar/Korvane/Recordings", {SIGTERM}},
        {{"--set", "TapeDeck 1 Record=1"}, "data/Quazar/Korvane/Recordings", {SIGINT, SIGTERM}},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case has its own root, so files left by one run cannot be taken for those of the
        // next.
        const fs::path root = folder / ("run" + std::to_string(++n));
        for (const char* f : {"config", "data", "tmp"})
            fs::create_directories(root / f);
        // These reach the render through execve and no shell, so control names with spaces stand
        // without quotes.
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"--block", "64", (folder / "in.wav").string(), (root / "out.wav").string()});
        const pid_t child = startRender(root, arguments);
        ASSERT_GE(child, 0);
        // Wait until the render writes its output and the recording its files.
        int status = 0;
        bool running = true;
        // Up to 30000 rounds with a pause of 2 ms, a minute or a little more. Both files are
        // awaited: the signal has to come while the output is being written and the recording has
        // something to clean up.
        for (int i = 0; i < 30000 && running && !(fs::exists(root / "out.wav.part") && holdsAFile(root / c.records));
             ++i) {
            // With WNOHANG, waitpid gives 0 while the child runs. Any other result means it has
            // ended and is already collected, so the loop stops and the assertion below leaves the
            // test before a second waitpid.
            running = ::waitpid(child, &status, WNOHANG) == 0;
            ::usleep(2000);
        }
        ASSERT_TRUE(running) << n << " ended by itself: " << fileText(root / "stderr.txt");
        ASSERT_TRUE(fs::exists(root / "out.wav.part") && holdsAFile(root / c.records)) << n;
        // Two signals follow each other without a pause, so the second can arrive while the render
        // is still cleaning up after the first.
        for (int signal : c.signals)
            ::kill(child, signal);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status)) << n;
        // After SIGINT and SIGTERM together either may be the one that ends the process, so the
        // exact signal is checked for single ones.
        if (WIFSIGNALED(status) && c.signals.size() == 1) {
            EXPECT_EQ(WTERMSIG(status), c.signals[0]) << n;
        }
        EXPECT_FALSE(fs::exists(root / "out.wav")) << n;
        EXPECT_TRUE(noPartFiles(root)) << n;
        if (c.signals.size() > 1)
            continue; // a second signal may come before the plug-in went
        // The private folder itself stays, empty.
        const fs::path own = root / "tmp" / ("korvane-" + std::to_string(::getuid()));
        // Folders count as leftovers here too, unlike in holdsAFile: any entry other than the
        // private folder fails.
        for (const auto& entry : fs::recursive_directory_iterator(root / "tmp"))
            EXPECT_EQ(entry.path(), own) << "outlived the render " << n;
        EXPECT_FALSE(holdsAFile(root / "data/Quazar/Korvane/Recordings")) << "a take outlived the render " << n;
    }
}

TEST(KorvaneRender, SavedStatesAreTurtleThatLilvLoadsAndRendersAreRepeatable)
{
    const fs::path folder = korvane_test::freshFolder("render-state");
    writeWav(folder / "in.wav", stereoTake(2000), 2);
    const std::string in = quoted(folder / "in.wav");
    Result r = runRender("--save-state " + quoted(folder / "s.ttl") + in + quoted(folder / "a.wav"), folder);
    ASSERT_EQ(r.status, 0) << r.errors;
    UridMap urids;
    LilvWorld* world = lilv_world_new();
    // The world has loaded no bundles, so the file must be readable by itself. The state is freed
    // before the world it was read with.
    LilvState* state = lilv_state_new_from_file(world, urids.mapFeature(), nullptr, (folder / "s.ttl").c_str());
    EXPECT_NE(state, nullptr);
    if (state != nullptr)
        lilv_state_free(state);
    lilv_world_free(world);
    // The same renders again: the same bytes.
    r = runRender(in + quoted(folder / "b.wav"), folder);
    ASSERT_EQ(r.status, 0) << r.errors;
    // a.wav came from the run that also saved a state and b.wav from one that did not, so saving
    // must not change the sound either.
    EXPECT_EQ(fileText(folder / "a.wav"), fileText(folder / "b.wav"));
    // These two are compared with each other and not with a.wav: the test asks that a restored
    // state renders the same each time.
    for (const char* name : {"c.wav", "d.wav"}) {
        r = runRender("--state " + quoted(folder / "s.ttl") + in + quoted(folder / name), folder);
        ASSERT_EQ(r.status, 0) << r.errors;
    }
    EXPECT_EQ(fileText(folder / "c.wav"), fileText(folder / "d.wav"));
}

TEST(KorvaneRender, UnusableStateFilesAreErrorsNamingTheFile)
{
    const fs::path folder = korvane_test::freshFolder("render-bad-state");
    writeWav(folder / "in.wav", stereoTake(500), 2);
    // A state the plug-in really saved is the raw material for the broken and the refused file, so
    // each differs from a good one just by its damage.
    std::string saved, error;
    {
        ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
        RenderHost source;
        ASSERT_TRUE(source.load(RenderHost::kStereoURI, kRate, kBlock, error)) << error;
        ASSERT_TRUE(source.saveState(saved, error)) << error;
    }
    // A chunk whose header is intact and whose data is not: the plug-in
    // refuses it.
    std::string refused = saved;
    // Finds the first triple quote after the name. If the name is missing, the inner find gives
    // npos, the outer search from there gives npos as well, and the assertion catches both.
    const size_t chunk = refused.find("\"\"\"", refused.find("settings-chunk"));
    ASSERT_NE(chunk, std::string::npos);
    // Skips the three quotes and the first 80 characters, then changes letters and digits among
    // the next 320. Quotes, punctuation and line breaks stay, so the file still parses as Turtle
    // and the refusal comes from the plug-in, not from the parser.
    for (size_t at = chunk + 3 + 80; at < chunk + 3 + 400; ++at)
        if (std::isalnum(static_cast<unsigned char>(refused[at])))
            refused[at] = 'Q';
    std::ofstream(folder / "empty.ttl") << "";
    // The stray brackets make sure that the half does not happen to read as a shorter but valid
    // document.
    std::ofstream(folder / "broken.ttl") << saved.substr(0, saved.size() / 2) << " ] ] . <<<";
    std::ofstream(folder / "refused.ttl") << refused;
    fs::create_directories(folder / "folder.ttl");
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"empty.ttl", "is empty"},
        {"folder.ttl", "is a folder"},
        {"broken.ttl", "not a plug-in state in Turtle: line"},
        {"refused.ttl", "refused"},
    };
    for (const auto& c : cases) {
        const Result r = runRender("--state " + quoted(folder / c.file) + quoted(folder / "in.wav") +
                                       quoted(folder / "out.wav"),
                                   folder);
        EXPECT_NE(r.status, 0) << c.file;
        EXPECT_NE(r.errors.find(c.file), std::string::npos) << c.file << ": " << r.errors;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.file << ": " << r.errors;
        EXPECT_FALSE(fs::exists(folder / "out.wav")) << c.file;
    }
}

TEST(KorvaneRender, MessagesSayWhatIsWrong)
{
    const fs::path folder = korvane_test::freshFolder("render-messages");
    writeWav(folder / "in.wav", stereoTake(256), 2);
    fs::create_directories(folder / "takes");
    const std::string in = quoted(folder / "in.wav");
    const std::string out = quoted(folder / "out.wav");
    // A value is read as a float: next to 1 the step is about 0.00000012, so 1.0000001 becomes
    // 1.00000012, and the message shows the number actually compared. It is outside by a single
    // step, which rules out a tolerance at the upper bound.
    const struct {
        std::string arguments;
        const char* message;
    } cases[] = {
        {quoted(folder / "takes") + out, "is a folder"},
        {"--set '<reserved> <reserved>=0.5' " + in + out, "ambiguous"},
        {"--set slot001=1.0000001 " + in + out, "1.00000012 of slot001 is outside 0 .. 1"},
        {"--set 'Delay Feedback=0.5' " + in + out, "has no parameter in the rack"},
        {"--rate 48000.5 " + in + out, "whole number"},
        {"--rate 4000 " + in + out, "8000 to 768000"},
    };
    for (const auto& c : cases) {
        const Result r = runRender(c.arguments, folder);
        EXPECT_NE(r.status, 0) << c.arguments;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.arguments << ": " << r.errors;
        EXPECT_FALSE(fs::exists(folder / "out.wav")) << c.arguments;
    }
    const Result help = runRender("--help", folder);
    EXPECT_EQ(help.status, 0);
    // rfind from position 0 equals 0 only if the text starts with the words. The help is expected
    // on standard output, not among the errors.
    EXPECT_EQ(help.output.rfind("usage: korvane-render", 0), 0u) << help.output;
    // What a first render needs to know beyond the usage, read as running
    // text.
    std::string text;
    // Each run of white space becomes one space, and white space at the start is dropped. "plays
    // the", a line break, an indent and "default rack" thus read "plays the default rack", and the
    // phrases below are found wherever the help breaks its lines.
    for (char ch : help.output)
        if (!std::isspace(static_cast<unsigned char>(ch)) || (!text.empty() && text.back() != ' '))
            text += std::isspace(static_cast<unsigned char>(ch)) ? ' ' : ch;
    for (const char* told : {"the host's 0..1", "0.5 is -16.7 dB", "count from 0, as MIDI does",
                             "plays the default rack", "~/.config/com.quazar.Korvane2", "The README lists them all"})
        EXPECT_NE(text.find(told), std::string::npos) << told << " is not in\n" << help.output;
    // After "--" a name that looks like an option is a file.
    writeWav(folder / "-in.wav", stereoTake(256), 2);
    const Result dashed = runRender("--block 64 -- '" + (folder / "-in.wav").string() + "' " + out, folder);
    EXPECT_EQ(dashed.status, 0) << dashed.errors;
    EXPECT_TRUE(fs::exists(folder / "out.wav"));
}

TEST(KorvaneRender, ATruncatedInputRendersWhatIsThereWithAWarning)
{
    const fs::path folder = korvane_test::freshFolder("render-truncated");
    writeWav(folder / "in.wav", stereoTake(1000), 2);
    // 300 frames of 8 bytes go; the header still promises 1000.
    fs::resize_file(folder / "in.wav", fs::file_size(folder / "in.wav") - 300 * 8);
    const Result r = runRender(quoted(folder / "in.wav") + quoted(folder / "out.wav"), folder);
    int channels = 0;
    const std::vector<float> out = readWav(folder / "out.wav", channels);
    // Read before the status is checked, since the output's length decides whether the test
    // applies: 2000 samples mean that the library filled up the missing frames, and the render
    // could not notice a loss.
    if (out.size() == 2 * 1000) {
        GTEST_SKIP() << "this libsndfile reports the promised length and pads";
    }
    EXPECT_EQ(r.status, 0) << r.errors;
    // 1000 - 300 = 700 frames of two channels, 1400 samples: what is there is kept, with nothing
    // added.
    EXPECT_EQ(out.size(), 2u * 700u);
    EXPECT_NE(r.errors.find("warning"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("300"), std::string::npos) << r.errors;
}

// Waits for the host automation's slots to be connected when the
// instance starts (its fixed components are compiled before the slots
// exist today).
TEST(KorvaneRender, AFreshInstanceFollowsItsHostControlsFromTheFirstBlock)
{
    const fs::path folder = korvane_test::freshFolder("render-fresh");
    writeWav(folder / "in.wav", stereoTake(size_t(kRate) / 2), 2);
    const Result r = runRender("--set 'Audio Out Master Volume=0' " + quoted(folder / "in.wav") +
                                   quoted(folder / "out.wav"),
                               folder);
    ASSERT_EQ(r.status, 0) << r.errors;
    int channels = 0;
    const std::vector<float> out = readWav(folder / "out.wav", channels);
    // Half a second is 24000 frames, and with two channels that makes 48000 samples, the same
    // number as kRate.
    ASSERT_EQ(out.size(), size_t(kRate));
    float loudest = 0.0f;
    // Starts at sample 12000, which is frame 6000 or 125 ms, so a short fade down to silence at
    // the start is allowed.
    for (size_t i = size_t(kRate) / 4; i < out.size(); ++i)
        loudest = std::max(loudest, std::fabs(out[i]));
    // About -80 dB of full scale, while the input peaks at 0.3.
    EXPECT_LT(loudest, 1e-4f);
}

namespace {

// The output's level over its second half against the input's, in dB.
double gainOverTheSecondHalf(const std::vector<float>& in, const std::vector<float>& out)
{
    // Sums the power of both channels, leaving out the first half so that the start does not
    // count. Both vectors must have the same size and the input must not be silent. An amplitude
    // factor of 0.146 gives a power ratio of about 0.0214, that is -16.7 dB; a silent output gives
    // minus infinity, which fails the comparison.
    double inPower = 0.0, outPower = 0.0;
    for (size_t i = in.size() / 2; i < in.size(); ++i) {
        inPower += double(in[i]) * in[i];
        outPower += double(out[i]) * out[i];
    }
    return 10.0 * std::log10(outPower / inPower);
}

} // namespace

// The figures --help gives for control values hold: Master Volume's
// default is unity, 0.5 is -16.7 dB, through the default rack.
TEST(KorvaneRender, TheMasterVolumeFiguresOfTheHelpHold)
{
    const fs::path folder = korvane_test::freshFolder("render-master");
    const std::vector<float> take = stereoTake(size_t(kRate) / 4);
    writeWav(folder / "in.wav", take, 2);
    const struct {
        const char* value;
        double db;
    } cases[] = {{"0.865", 0.0}, {"0.5", -16.7}};
    for (const auto& c : cases) {
        const Result r = runRender(std::string("--set 'Audio Out Master Volume=") + c.value + "' " +
                                       quoted(folder / "in.wav") + quoted(folder / "out.wav"),
                                   folder);
        ASSERT_EQ(r.status, 0) << r.errors;
        int channels = 0;
        const std::vector<float> out = readWav(folder / "out.wav", channels);
        // gainOverTheSecondHalf indexes out by the take's size, so a shorter output has to stop
        // the test here.
        ASSERT_EQ(out.size(), take.size());
        // The help gives one decimal, and 0.05 dB is just its rounding: -16.7 stands for -16.75 to
        // -16.65.
        EXPECT_NEAR(gainOverTheSecondHalf(take, out), c.db, 0.05) << c.value;
    }
}

// --set acts on the rack the program loaded: Crunch plays through the
// Vezavadez Amp, which the default rack does not hold.
TEST(KorvaneRender, SetControlsActOnTheLoadedProgramsOwnComponents)
{
    const fs::path folder = korvane_test::freshFolder("render-program-set");
    writeWav(folder / "in.wav", stereoTake(size_t(kRate) / 4), 2);
    // The run without --set shows that the program sounds with this input, so the silence of the
    // second run can be put down to the control. set brings its own space at the end, or is empty.
    const struct {
        const char* set;
        bool sounds;
    } cases[] = {{"", true}, {"--set 'Vezavadez Amp Master=0' ", false}};
    for (const auto& c : cases) {
        const Result r = runRender(std::string("--program 1 ") + c.set + quoted(folder / "in.wav") +
                                       quoted(folder / "out.wav"),
                                   folder);
        ASSERT_EQ(r.status, 0) << c.set << r.errors;
        int channels = 0;
        const std::vector<float> out = readWav(folder / "out.wav", channels);
        float loudest = 0.0f;
        // The whole output counts here, from the first sample on: the control must have taken
        // effect on the program's rack before the first block is rendered.
        for (float v : out)
            loudest = std::max(loudest, std::fabs(v));
        if (c.sounds)
            EXPECT_GT(loudest, 0.05f) << c.set;
        else
            EXPECT_LT(loudest, 1e-4f) << c.set;
    }
}

}  // namespace KorvaneRender_test
