// One bundle, anywhere: a state names the metronome's clicks that the bundle
// ships relative to the bundle, so a state saved by a bundle in one folder
// plays the clicks of the bundle it is restored into, wherever that one is
// installed; a state saved with the full path of a bundle that has moved
// away since still finds its clicks in the bundle that restores it. The
// bundles are copies of the build's (hard links where the file system
// allows) in folders of their own, each run by korvane-render in a process of
// its own, which finds its bundle where its korvane.so lies.
#include "support/TestSupport.h"
#include "ToolStateKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace MovedBundle_test {

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 48000;
constexpr const char* kContent = "Metronome Content";

// A copy of the build's bundle at folder/korvane.lv2 (its LV2 path is
// folder), without its clicks when withClicks is false.
void copyBundle(const fs::path& folder, bool withClicks)
{
    const fs::path from = fs::path(KORVANE_LV2_PATH) / "korvane.lv2";
    const fs::path to = folder / "korvane.lv2";
    fs::create_directories(to);
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path relative = fs::relative(entry.path(), from);
        if (!withClicks && *relative.begin() == kContent)
            continue;
        if (entry.is_directory()) {
            fs::create_directories(to / relative);
            continue;
        }
        std::error_code error;
        fs::create_hard_link(entry.path(), to / relative, error);
        if (error)
            fs::copy_file(entry.path(), to / relative);
    }
}

// A click of its own pitch, so a render shows which file played: 40 ms of a
// decaying sine, mono at 44.1 kHz like the shipped ones.
void writeClick(const fs::path& file, double hz)
{
    std::vector<float> samples(1764);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(0.8 * std::exp(-double(i) / 300.0) * std::sin(2.0 * M_PI * hz * double(i) / 44100.0));
    ASSERT_TRUE(lv2_test::writeWav(file, samples, 1, 44100));
}

// korvane-render run on the bundle in lv2Path with a free-running
// metronome (the state, else the shipped default rack), its preferences
// those of config (none when empty); the output's left channel, or its state
// into saveState.
std::vector<float> render(const fs::path& folder, const fs::path& lv2Path, const fs::path& state,
                          const fs::path& config = {}, const fs::path& saveState = {})
{
    const fs::path in = folder / "silence.wav", out = folder / "out.wav";
    if (!fs::exists(in)) {
        EXPECT_TRUE(lv2_test::writeWav(in, std::vector<float>(size_t(2.2 * kRate), 0.0f), 1, kRate));
    }
    fs::remove(out);
    std::string command = config.empty() ? "" : "XDG_CONFIG_HOME='" + config.string() + "' ";
    command += "LV2_PATH='" + lv2Path.string() + "' '" + KORVANE_RENDER + "' --state '" + state.string() +
               "' --set 'Metronome Sync=0' ";
    if (!saveState.empty())
        command += "--save-state '" + saveState.string() + "' ";
    command += "'" + in.string() + "' '" + out.string() + "' 2>'" + (folder / "stderr.txt").string() + "'";
    EXPECT_EQ(lv2_test::exitStatusOf(command), 0) << lv2_test::textOf(folder / "stderr.txt");
    int channels = 0;
    const std::vector<float> frames = lv2_test::readWav(out, channels);
    std::vector<float> left;
    for (size_t i = 0; channels > 0 && i < frames.size(); i += size_t(channels))
        left.push_back(frames[i]);
    return left;
}

// The power of one frequency over 30 ms from a frame (Goertzel).
double powerAt(const std::vector<float>& s, size_t from, double hz)
{
    const double k = 2.0 * std::cos(2.0 * M_PI * hz / kRate);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < s.size() && i < from + size_t(0.03 * kRate); ++i) {
        const double s0 = s[i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

// Which of the two pitches each beat's click has ('a' the first, 'b' the
// second, '?' neither clearly), in the order they sound: at 120 beats per
// minute a beat every 24000 frames, found where the output rises after
// 10 ms of silence.
std::string beats(const std::vector<float>& s, double a, double b)
{
    std::string found;
    size_t quiet = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (std::fabs(s[i]) < 0.005f) {
            ++quiet;
            continue;
        }
        if (quiet >= size_t(kRate / 100)) {
            const double pa = powerAt(s, i, a), pb = powerAt(s, i, b);
            found += pa > 20.0 * pb ? 'a' : pb > 20.0 * pa ? 'b' : '?';
        }
        quiet = 0;
    }
    return found;
}

// A state with the metronome shown, as korvane-render --state reads it.
fs::path metronomeState(const fs::path& folder)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    const std::string text = lv2_test::toolStateText(folder, "metronome", kRate);
    EXPECT_FALSE(text.empty());
    std::ofstream(folder / "metronome.ttl") << text;
    return folder / "metronome.ttl";
}

} // namespace

// Bundle A (the shipped clicks) saves the state; bundle B, elsewhere, ships
// clicks of other pitches and restores it while A is still there: B's
// clicks play, not A's.
TEST(MovedBundle, AStateSavedByOneBundlePlaysTheClicksOfTheBundleThatRestoresIt)
{
    const fs::path folder = korvane_test::freshFolder("moved-bundle-relative");
    const fs::path a = folder / "a", b = folder / "b";
    copyBundle(a, true);
    copyBundle(b, false);
    fs::create_directories(b / "korvane.lv2" / kContent);
    writeClick(b / "korvane.lv2" / kContent / "hiclave.wav", 1000.0);
    writeClick(b / "korvane.lv2" / kContent / "lowclave.wav", 3000.0);

    const fs::path saved = folder / "saved-by-a.ttl";
    const std::string shipped = beats(render(folder, a, metronomeState(folder), {}, saved), 2500.0, 1750.0);
    EXPECT_EQ(shipped.substr(0, 4).find('?'), std::string::npos) << shipped;
    ASSERT_GE(shipped.size(), 4u) << shipped;
    // The accent is the click ("hiclave"), the other beats the clack.
    const std::string played = beats(render(folder, b, saved), 1000.0, 3000.0);
    EXPECT_EQ(played, shipped) << "B played " << played << ", A " << shipped;
}

// A state saved with the clicks' full paths in a bundle that is gone (as
// every state saved before clicks were named relative to the bundle): the
// restoring bundle's own files of those names play, each in its place (here
// the clicks swapped: the accent on "lowclave").
TEST(MovedBundle, AStateNamingTheClicksOfAGoneBundleByFullPathPlaysThisBundlesFilesOfThoseNames)
{
    const fs::path folder = korvane_test::freshFolder("moved-bundle-full-path");
    // Bundle C ships no clicks; its preferences name the click and the clack
    // in the content folder of a bundle D by full path, swapped.
    const fs::path c = folder / "c", gone = folder / "d" / "korvane.lv2" / kContent;
    copyBundle(c, false);
    fs::create_directories(gone);
    const fs::path shipped = fs::path(KORVANE_LV2_PATH) / "korvane.lv2" / kContent;
    fs::copy_file(shipped / "hiclave.wav", gone / "hiclave.wav");
    fs::copy_file(shipped / "lowclave.wav", gone / "lowclave.wav");
    const fs::path config = folder / "config";
    fs::create_directories(config / "com.quazar.Korvane2");
    std::ofstream(config / "com.quazar.Korvane2" / "preferences.txt")
        << "s\tMetronomeDefaultClick\t" << (gone / "lowclave.wav").string() << "\n"
        << "s\tMetronomeDefaultClack\t" << (gone / "hiclave.wav").string() << "\n";
    const fs::path saved = folder / "saved-by-c.ttl";
    const std::string swapped = beats(render(folder, c, metronomeState(folder), config, saved), 2500.0, 1750.0);
    ASSERT_GE(swapped.size(), 4u) << swapped;
    const std::string state = lv2_test::textOf(saved);
    fs::remove_all(folder / "d");

    // The build's bundle, with its own preferences (none).
    const std::string played = beats(render(folder, KORVANE_LV2_PATH, saved), 2500.0, 1750.0);
    EXPECT_EQ(played, swapped);
    EXPECT_EQ(std::count(played.begin(), played.begin() + 4, 'b'), 1) << played; // the accent is low
}

} // namespace MovedBundle_test
