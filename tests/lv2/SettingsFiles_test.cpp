// The plug-in writes only its own files, seen through the bundle: instances
// made through lilv whose preferences name files of the test's own (damaged
// and mutated controller schemes, a WAV, links, a folder, nothing) start,
// save and restore their state and end, and no file of the test's folder
// changes, nor is one made beside them. A damaged entry of the bank order
// file is named in the message that skips it.
#include "LV2TestKit.h"
#include "ProgramHostKit.h"
#include "support/SettingsFilesOfEachTest.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace SettingsFiles_test {

namespace fs = std::filesystem;
using namespace program_host;

namespace {

void put32(std::string& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out += char(v >> shift & 0xFF);
}

// A chunk block at the end of out: the header (magic, format 2, item
// version 1, item count, end position), then body.
void block(std::string& out, uint32_t items, const std::string& body)
{
    const uint32_t end = uint32_t(out.size() + 20 + body.size());
    for (uint32_t word : {0xCB566362u, 2u, 1u, items, end})
        put32(out, word);
    out += body;
}

// A controller scheme as the plug-in writes it (version 4): one pedal
// driven by MIDI controller 7, the four fixed selectors, no numbers.
std::string scheme()
{
    std::string out;
    put32(out, 4);
    const auto list = [&](const std::vector<std::pair<uint32_t, uint32_t>>& pairs) {
        std::string body;
        put32(body, uint32_t(pairs.size()));
        for (const auto& [key, value] : pairs) {
            put32(body, key);
            put32(body, value);
        }
        block(out, 1, body);
    };
    list({{0x00000117u, 0x00070201u}});
    block(out, 0, "");
    list({{0x00000317u, 0xFFFFFFFFu}, {0x00000417u, 0xFFFFFFFFu}});
    list({{0x00000617u, 0xFFFFFFFFu}, {0x00000717u, 0xFFFFFFFFu}});
    list({});
    list({});
    return out;
}

const std::string kWav = std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\1\0\2\0\x80\xBB\0\0", 28);

std::string bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Everything below folder: path, kind, size, modification time, bytes.
std::vector<std::string> listing(const fs::path& folder)
{
    std::vector<std::string> entries;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        struct stat st;
        ::lstat(e.path().c_str(), &st);
        std::string entry = e.path().string() + " " + std::to_string(st.st_mode) + " " + std::to_string(st.st_size) +
                            " " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
        if (S_ISREG(st.st_mode))
            entry += " " + bytesOf(e.path());
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// One instance's life through the host: made with these preference lines,
// a few blocks, its state saved and restored, more blocks, and its end.
void liveOnce(const fs::path& config, const std::string& preferences)
{
    fs::create_directories(config / "com.quazar.Korvane2");
    std::ofstream(config / "com.quazar.Korvane2" / "preferences.txt") << preferences;
    const korvane_test::ScopedEnv home("XDG_CONFIG_HOME", config.string());
    std::unique_ptr<RenderHost> host = started();
    ASSERT_TRUE(host);
    runSilence(*host, 2);
    std::string text, error;
    ASSERT_TRUE(host->saveState(text, error)) << error;
    ASSERT_TRUE(host->restoreState(text, error)) << error;
    runSilence(*host, 2);
}

} // namespace

// The preferences "AbstractEventMap", "FixComponents" and the bank folder
// name files of the test's folder, mutated schemes among them; the
// instances neither write nor make anything there.
TEST(SettingsFiles, NoFileAPreferenceNamesIsWrittenUnlessThePlugInWroteIt)
{
    const fs::path root = korvane_test::freshFolder("settings-files-fuzz");
    const fs::path mine = root / "mine";
    fs::create_directories(mine);
    const std::string good = scheme();
    write(mine / "take.wav", kWav);
    write(mine / "target.shm", good);

    // The schemes the preference names, one per life: a whole one of another
    // version, cut and flipped ones, and things that are no scheme (an
    // empty file and a missing one are among the product tests' cases).
    std::vector<std::function<void(const fs::path&)>> makers = {
        [&](const fs::path& p) { write(p, std::string(good).replace(0, 1, "\5")); },
        [&](const fs::path& p) { write(p, kWav); },
        [&](const fs::path& p) { fs::create_symlink(mine / "take.wav", p); },
        [&](const fs::path& p) { fs::create_symlink(mine / "target.shm", p); },
        [&](const fs::path& p) { ::mkfifo(p.c_str(), 0600); },
    };
    // One cut and one flipped bit at places of a fixed seed's choosing.
    std::mt19937 random(20250601u);
    const size_t cut = std::uniform_int_distribution<size_t>(4, good.size() - 1)(random);
    makers.push_back([&good, cut](const fs::path& p) { write(p, good.substr(0, cut)); });
    const size_t at = std::uniform_int_distribution<size_t>(0, good.size() - 1)(random);
    const char flip = char(1 << std::uniform_int_distribution<int>(0, 7)(random));
    makers.push_back([&good, at, flip](const fs::path& p) {
        std::string mutated = good;
        mutated[at] = char(mutated[at] ^ flip);
        write(p, mutated);
    });
    for (size_t i = 0; i < makers.size(); ++i) {
        SCOPED_TRACE("scheme " + std::to_string(i));
        const fs::path scheme = mine / ("scheme-" + std::to_string(i) + ".shm");
        makers[i](scheme);
        const std::string preferences = "s\tAbstractEventMap\t" + folderPreference(mine).append(scheme.filename().string()) +
                                        "\ns\tFixComponents\t" + folderPreference(mine) + "take.wav\n" +
                                        "s\tKorvane2PresetManagerDirectory\t" + folderPreference(mine) + "take.wav:\n";
        const std::vector<std::string> before = listing(mine);
        liveOnce(root / "config", preferences);
        EXPECT_EQ(listing(mine), before) << "nothing written or made among the test's files";
        fs::remove_all(scheme);
    }
}

// Entries of the order file that name no file are named by their place and
// text; the banks behind keep their numbers.
TEST(SettingsFiles, ADamagedOrderFileEntryIsNamed)
{
    const fs::path folder = korvane_test::freshFolder("settings-order-file");
    const fs::path banks = folder / "banks";
    fs::create_directories(banks);
    fs::copy_file(fs::path(KORVANE_LV2_PATH) / "korvane.lv2" / "Presets" / "Factory.bnk", banks / "A.bnk");
    std::string order;
    put32(order, 3);
    for (const std::string& entry : {std::string("\x01\x02::\xFF", 5), std::string("<empty>"),
                                     folderPreference(banks) + "A.bnk"}) {
        put32(order, uint32_t(entry.size()));
        order += entry;
    }
    write(banks / "BankSelectOrder.pm", order);
    const fs::path config = folder / "config";
    fs::create_directories(config / "com.quazar.Korvane2");
    std::ofstream(config / "com.quazar.Korvane2" / "preferences.txt")
        << "s\tKorvane2PresetManagerDirectory\t" << folderPreference(banks) << "\n";
    std::vector<float> take(2 * 4800, 0.1f);
    ASSERT_TRUE(lv2_test::writeWav(folder / "in.wav", take, 2, int(kRate)));
    const auto result = render("--bank 2 --program 0 '" + (folder / "in.wav").string() + "' '" +
                                   (folder / "out.wav").string() + "'",
                               folder, config);
    EXPECT_EQ(result.first, 0) << result.second << "A keeps bank number 2";
    EXPECT_NE(result.second.find("entry 1 of the bank order file"), std::string::npos) << result.second;
    EXPECT_NE(result.second.find("(\"\\x01\\x02::\\xff\")"), std::string::npos) << result.second;
    EXPECT_EQ(result.second.find("the bank file \"\""), std::string::npos) << result.second;
}

} // namespace SettingsFiles_test
