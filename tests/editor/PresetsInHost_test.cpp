// The user's presets in a host under Xvfb, with no bank folder chosen (a
// new user): korvane-uihost plays the quiet sine while its script loads the
// factory's first preset, renames it in the tool bar, saves, clears the
// rack and saves again. The user's bank folder keeps the edit for the next
// instance, and the bundle's files stay byte for byte as they were.
#include "editor/PngFile.h"
#include "editor/UiHostRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace PresetsInHost_test {

namespace fs = std::filesystem;
using editor_test::at;
using editor_test::buildFolder;
using editor_test::Png;

namespace {

// Places in the editor's window: the tool bar's preset number, its name
// field, its Save and Clear switches.
constexpr int kNumberLeft = 204, kNumberTop = 34, kNumberRight = 228, kNumberBottom = 50;
constexpr int kNameLeft = 234, kNameTop = 36, kNameRight = 318, kNameBottom = 50;
const std::string kNameField = "280,43";
const std::string kSave = "508,42";
const std::string kClear = "948,42";
// The quiet sine's level, as the empty rack passes it.
constexpr double kInputLevel = -33.5;

fs::path bundle() { return buildFolder() / "lv2" / "korvane.lv2"; }

// What a write into a file shows: its size, its time of last change and,
// below 64 MB, a 64-bit FNV-1a checksum of its bytes (the programs are
// hundreds of megabytes in a sanitizer build; a write changes their time).
struct Print {
    uintmax_t size = 0;
    fs::file_time_type time;
    uint64_t sum = 0;
    bool operator==(const Print&) const = default;
};

// The prints of every file below folder, by path.
std::map<std::string, Print> prints(const fs::path& folder)
{
    std::map<std::string, Print> out;
    std::vector<char> buffer(1 << 16);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        Print print{entry.file_size(), entry.last_write_time(), 14695981039346656037ull};
        std::ifstream in(entry.path(), std::ios::binary);
        while (print.size < (64u << 20) && (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0))
            for (std::streamsize i = 0; i < in.gcount(); ++i)
                print.sum = (print.sum ^ uint8_t(buffer[size_t(i)])) * 1099511628211ull;
        out[fs::relative(entry.path(), folder).string()] = print;
    }
    return out;
}

std::string bytesOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The environment of a new user for the test's life: own home, data and
// preference folders (no bank folder chosen), the build's bundle.
struct NewUser {
    explicit NewUser(const fs::path& root) : root(korvane_test::freshFolder(root.string())) {}
    fs::path banks() const { return root / "data" / "Quazar" / "Korvane2 Preset Banks"; }

    static std::string made(const fs::path& folder)
    {
        fs::create_directories(folder);
        return folder.string();
    }

    const fs::path root;
    const korvane_test::ScopedEnv home{"HOME", made(root / "home")};
    const korvane_test::ScopedEnv data{"XDG_DATA_HOME", made(root / "data")};
    const korvane_test::ScopedEnv config{"XDG_CONFIG_HOME", made(root / "config")};
    const korvane_test::ScopedEnv plugins{"LV2_PATH", (buildFolder() / "lv2").string()};
};

fs::path shot(const std::string& name) { return editor_test::freshScreenshot("presets-in-host-" + name); }

Png readShot(const fs::path& path)
{
    Png png;
    editor_test::readPng(path, png);
    return png;
}

std::vector<uint32_t> number(const Png& png) { return png.area(kNumberLeft, kNumberTop, kNumberRight, kNumberBottom); }
std::vector<uint32_t> name(const Png& png) { return png.area(kNameLeft, kNameTop, kNameRight, kNameBottom); }

using PresetsInHost = editor_test::UiHostTest;

} // namespace

// A fresh instance plays what it shows: no preset in the tool bar and the
// input passed as it came (the empty rack); the program change then loads
// the factory's first preset, which the bar names and the output changes
// to.
TEST_F(PresetsInHost, AFreshInstanceShowsNoPresetAndPlaysTheEmptyRack)
{
    const NewUser user("presets-in-host-fresh");
    const fs::path fresh = shot("fresh");
    const fs::path loaded = shot("first-loaded");
    const editor_test::HostLog log = editor_test::runUiHost(
        {at(0.9, "shot:" + fresh.string()), at(1.0, "midi:C0,00"), at(2.0, "shot:" + loaded.string())}, 2.3);
    ASSERT_EQ(log.status, 0);
    EXPECT_NEAR(log.level(0.3, 1.0), kInputLevel, 0.5) << "the empty rack passes the input";
    EXPECT_GT(std::abs(log.level(1.5, 2.3) - kInputLevel), 3.0) << "the first preset plays";
    const Png a = readShot(fresh), b = readShot(loaded);
    ASSERT_GT(a.width, kNameRight);
    ASSERT_GT(b.width, kNameRight);
    EXPECT_NE(number(a), number(b));
    EXPECT_NE(name(a), name(b));
}

// With no bank folder chosen, a preset renamed in the tool bar and saved,
// then edited (the rack cleared) and saved again, goes to the user's own
// bank folder: the next instance loads it by the same program change with
// the new name and the edited sound. No file of the bundle changes.
TEST_F(PresetsInHost, TheUsersEditsAreKeptForTheNextInstanceAndTheBundleStaysAsShipped)
{
    const NewUser user("presets-in-host-user");
    const std::map<std::string, Print> shipped = prints(bundle());
    ASSERT_TRUE(shipped.count("Presets/Factory.bnk"));

    const fs::path clean = shot("clean");
    const fs::path renamed = shot("renamed");
    const fs::path saved = shot("saved");
    const editor_test::HostLog first = editor_test::runUiHost(
        {at(0.3, "midi:C0,00"), at(0.9, "shot:" + clean.string()), at(1.0, "dclick:" + kNameField),
         at(1.4, "key:q"), at(1.6, "key:Return"), at(1.9, "shot:" + renamed.string()), at(2.0, "click:" + kSave),
         at(2.4, "click:" + kClear), at(3.0, "click:" + kSave), at(3.5, "shot:" + saved.string())},
        3.8);
    ASSERT_EQ(first.status, 0);
    const double cleanLevel = first.level(0.7, 2.3);
    const double edited = first.level(2.9, 3.8);
    EXPECT_GT(std::abs(cleanLevel - edited), 3.0) << "clearing the rack changed the sound";
    const Png a = readShot(clean), b = readShot(renamed), c = readShot(saved);
    for (const Png* png : {&a, &b, &c})
        ASSERT_GT(png->width, kNameRight);
    EXPECT_NE(name(a), name(b)) << "the preset was renamed";
    EXPECT_EQ(name(b), name(c));

    EXPECT_TRUE(prints(bundle()) == shipped) << "nothing writes into the bundle";
    const std::string userBank = bytesOf(user.banks() / "Factory.bnk");
    EXPECT_NE(userBank, bytesOf(bundle() / "Presets" / "Factory.bnk")) << "the saves went to the user's copy";

    const fs::path again = shot("again");
    const editor_test::HostLog second =
        editor_test::runUiHost({at(0.3, "midi:C0,00"), at(0.9, "shot:" + again.string())}, 1.3);
    ASSERT_EQ(second.status, 0);
    EXPECT_NEAR(second.level(0.7, 1.3), edited, 1.0) << "the next instance loads the edited sound";
    const Png d = readShot(again);
    ASSERT_GT(d.width, kNameRight);
    EXPECT_EQ(name(d), name(c)) << "under its new name";
    EXPECT_TRUE(prints(bundle()) == shipped);
}

} // namespace PresetsInHost_test
