// The preset browser in a host under Xvfb: korvane-uihost plays a quiet
// two-tone signal through the plug-in while its script works the browser:
// factory presets selected by click, by typed numbers and by the host's
// program change (each loads its preset: the output changes; the tool bar's
// preset number and the selected cell follow), a preset renamed in place, a
// preset dragged onto another bank of the list, a search that leads back to
// its source bank, and a property edit undone. Screenshots are kept in
// <build>/screenshots/browser-in-host-*.png.
#include "editor/PngFile.h"
#include "support/TestSupport.h"
#include "uia/XvfbServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace BrowserInHost_test {

namespace fs = std::filesystem;
using editor_test::Png;

namespace {

fs::path browserBuildFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// The browser in the editor's window. Cell n of the bank view's first
// column is 15 pixels below cell n - 1, and so is place n of the bank list
// (or result n of the search); where the first ones lie depends on the
// window's height, so a probe finds them by their selection pictures. The
// menu, the pages' fields and the tool bar sit at fixed places.
constexpr int kCellX = 60;
constexpr int kRowStep = 15;
constexpr int kNumberLeft = 204, kNumberTop = 34, kNumberRight = 228, kNumberBottom = 50;
constexpr int kNameLeft = 232, kNameRight = 320;
const char* const kFindButton = "59,63";
const char* const kPropertiesButton = "137,63";
const char* const kSearchNameField = "120,127";
const char* const kSearchButton = "143,274";
const char* const kFavouriteSwitch = "143,147";
const char* const kUndoButton = "991,41";
constexpr int kPageLeft = 0, kPageTop = 95, kPageRight = 200, kPageBottom = 200;

struct Layout {
    int firstCellY = -1;  // the bank view's cell 0
    int firstPlaceY = -1; // the bank list's place 0
};
Layout s_layout;
int cellY(int cell) { return s_layout.firstCellY + kRowStep * cell; }
int placeY(int place) { return s_layout.firstPlaceY + kRowStep * place; }
std::string at(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// The middle rows of the runs of the selected cells' amber picture down the
// first column, top to bottom: the bank list's (or the search result's)
// selected place, then the bank view's selected cell (the bank tab's thin
// amber line is no cell).
std::vector<int> selectionMiddles(const Png& png)
{
    std::vector<int> middles;
    int runTop = -1;
    for (int y = 0; y < png.height; ++y) {
        const uint32_t p = png.at(120, y);
        const bool amber = (p >> 16 & 0xFF) > 0x80 && (p >> 8 & 0xFF) > 0x40 && (p >> 8 & 0xFF) < 0xA0 && (p & 0xFF) < 0x60;
        if (amber && runTop < 0)
            runTop = y;
        if (!amber && runTop >= 0) {
            if (y - runTop >= 4)
                middles.push_back((runTop + y - 1) / 2);
            runTop = -1;
        }
    }
    return middles;
}
int selectedCellMiddle(const Png& png)
{
    const std::vector<int> middles = selectionMiddles(png);
    return middles.empty() ? -1 : middles.back();
}

// A mono 16-bit WAV of two quiet tones (220 and 330 Hz, amplitude 0.03
// each): enough for an amplifier's drive to tell its presets apart.
fs::path twoTones()
{
    const fs::path path = fs::temp_directory_path() / "browser-in-host-tones.wav";
    const uint32_t frames = 48000;
    std::ofstream out(path, std::ios::binary);
    auto word = [&](uint32_t v, int bytes) { out.write(reinterpret_cast<const char*>(&v), bytes); };
    out.write("RIFF", 4);
    word(36 + frames * 2, 4);
    out.write("WAVEfmt ", 8);
    for (uint32_t v : {16u, 1u | (1u << 16), 48000u, 96000u, 2u | (16u << 16)})
        word(v, 4);
    out.write("data", 4);
    word(frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = 2.0 * M_PI * i / 48000.0;
        word(uint16_t(int16_t(std::lround(32767.0 * 0.03 * (std::sin(220.0 * t) + std::sin(330.0 * t))))), 2);
    }
    return path;
}

struct Levels {
    std::vector<std::pair<double, double>> values; // time, dBFS
    // The script's times at which the host saw the plug-in's own work begin
    // (its program-state extension's answer turned 1).
    std::vector<double> workBegins;
    int status = -1;
    bool workBeganWithin(double from, double to) const
    {
        return std::any_of(workBegins.begin(), workBegins.end(), [&](double t) { return t >= from && t < to; });
    }
    double mean(double from, double to) const
    {
        double sum = 0.0;
        int n = 0;
        for (const auto& [time, level] : values)
            if (time >= from && time < to) {
                sum += level;
                ++n;
            }
        return n > 0 ? sum / n : NAN;
    }
};

// Runs korvane-uihost on the two tones for the seconds given (the steps run
// on the script's clock, so a loaded machine never runs one late, and the
// plug-in's own work a step started, a program change's load or a search,
// holds the script until it is done); environment is put before it
// (another preference folder).
Levels runHost(const std::vector<std::string>& script, double seconds, const std::string& environment = "")
{
    Levels levels;
    uia_test::XvfbServer& server = uia_test::XvfbServer::shared();
    std::string command = environment + " DISPLAY=" + server.getDisplayName() + " ASAN_OPTIONS=detect_leaks=0 " +
                          korvane_test::shellWord(
                              (browserBuildFolder() / "tools" / "korvane-uihost" / "korvane-uihost").string()) +
                          " --input " + korvane_test::shellWord(twoTones().string()) + " --seconds " +
                          std::to_string(seconds);
    for (const std::string& step : script)
        command += " --at " + korvane_test::shellWord(step);
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return levels;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        double time = 0.0, level = 0.0;
        int working = 0;
        if (std::sscanf(buffer, "level %lf %lf", &time, &level) == 2)
            levels.values.emplace_back(time, level);
        else if (std::sscanf(buffer, "work %d %lf", &working, &time) == 2 && working == 1)
            levels.workBegins.push_back(time);
    }
    const int status = ::pclose(pipe);
    levels.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return levels;
}

fs::path shot(const std::string& name)
{
    fs::create_directories(browserBuildFolder() / "screenshots");
    const fs::path path = browserBuildFolder() / "screenshots" / ("browser-in-host-" + name + ".png");
    fs::remove(path);
    return path;
}

std::string at(double time, const std::string& action) { return std::to_string(time) + ":" + action; }
// The host's program change to the first preset: a known start, as a fresh
// instance has none loaded.
const char* const kLoadFirst = "midi:C0,00";
std::string clickCell(int cell) { return "click:" + at(kCellX, cellY(cell)); }

Png readShot(const fs::path& path)
{
    Png png;
    editor_test::readPng(path, png);
    return png;
}
// The text of a bank view cell or a bank list place, its picture included.
std::vector<uint32_t> cellRow(const Png& png, int y) { return png.area(20, y - 5, 170, y + 5); }
std::vector<uint32_t> toolBarNumber(const Png& png) { return png.area(kNumberLeft, kNumberTop, kNumberRight, kNumberBottom); }
std::vector<uint32_t> toolBarName(const Png& png) { return png.area(kNameLeft, kNumberTop, kNameRight, kNumberBottom); }

// A bank folder of copies of the factory bank ("Factory", "Mine" and, when
// more are asked for, "Copy 1" ...), named in a preference folder of its
// own: the environment for the host.
std::string bankFolder(int copies = 2)
{
    const fs::path root = fs::temp_directory_path() / "browser-in-host-folder";
    fs::remove_all(root);
    const fs::path banks = root / "banks";
    fs::create_directories(banks);
    const fs::path factory = browserBuildFolder() / "lv2" / "korvane.lv2" / "Presets" / "Factory.bnk";
    fs::copy_file(factory, banks / "Factory.bnk");
    fs::copy_file(factory, banks / "Mine.bnk");
    for (int i = 1; i <= copies - 2; ++i)
        fs::copy_file(factory, banks / ("Copy " + std::to_string(i) + ".bnk"));
    // The preference holds the folder as the system's file name: the volume
    // "Root", then the components, separated by colons.
    std::string folder = "Root";
    for (const fs::path& part : banks.relative_path())
        folder += ":" + part.string();
    const fs::path domain = root / "config" / "com.quazar.Korvane2";
    fs::create_directories(domain);
    std::ofstream(domain / "preferences.txt") << "s\tKorvane2PresetManagerDirectory\t" << folder << ":\n";
    return "XDG_CONFIG_HOME=" + (root / "config").string();
}

class BrowserInHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        uia_test::XvfbServer& server = uia_test::XvfbServer::shared();
        if (!server.isRunning())
            GTEST_SKIP() << server.getFailure();
        ASSERT_TRUE(fs::exists(browserBuildFolder() / "tools" / "korvane-uihost" / "korvane-uihost"));
        if (s_layout.firstCellY < 0) {
            // A fresh instance shows no preset selected; the program change
            // loads and selects the factory bank's first.
            const fs::path probe = fs::temp_directory_path() / "browser-in-host-probe.png";
            ASSERT_EQ(runHost({at(0.3, kLoadFirst), at(1.0, "shot:" + probe.string())}, 1.2).status, 0);
            const std::vector<int> middles = selectionMiddles(readShot(probe));
            ASSERT_EQ(middles.size(), 2u) << "the bank list's place and the bank view's cell";
            s_layout.firstPlaceY = middles.front();
            s_layout.firstCellY = middles.back();
        }
    }
};

} // namespace

// With "Clean" loaded, clicking "Crunch" then "Clean" in the bank view:
// each click loads the preset (the output level moves each time), the tool
// bar's number follows the selection, and the selected cell changes in the
// browser.
TEST_F(BrowserInHost, ClickingFactoryPresetsLoadsThem)
{
    const fs::path first = shot("first");
    const fs::path lead = shot("crunch");
    const fs::path back = shot("back");
    const Levels levels = runHost({at(0.2, kLoadFirst), at(0.9, "shot:" + first.string()), at(1.0, clickCell(1)),
                                   at(2.2, "shot:" + lead.string()), at(2.4, clickCell(0)),
                                   at(3.6, "shot:" + back.string())},
                                  3.8);
    ASSERT_EQ(levels.status, 0);
    const double clean = levels.mean(0.6, 1.0);
    const double loaded = levels.mean(1.6, 2.4);
    EXPECT_GT(std::abs(loaded - clean), 2.0) << "Crunch sounds other than Clean";
    EXPECT_GT(std::abs(levels.mean(3.0, 3.8) - loaded), 2.0) << "Clean loaded again sounds other than Crunch";

    const Png a = readShot(first), b = readShot(lead), c = readShot(back);
    for (const Png* png : {&a, &b, &c})
        ASSERT_GT(png->width, kNumberRight);
    EXPECT_NE(toolBarNumber(a), toolBarNumber(b));
    EXPECT_EQ(toolBarNumber(a), toolBarNumber(c));
    const auto cells = [](const Png& png) { return png.area(4, cellY(0) - 6, 190, cellY(3) + 6); };
    EXPECT_NE(cells(a), cells(b)) << "the selected cell moved";
    EXPECT_EQ(cells(a), cells(c));
}

// Typing a preset's number into the bank view selects and loads it: 3 gives
// "Lead"; 2, typed more than a second later, "Crunch" (not 32).
TEST_F(BrowserInHost, TypedNumbersSelectAndLoadPresets)
{
    const fs::path lead = shot("typed-3");
    const fs::path crunch = shot("typed-2");
    const Levels levels = runHost({at(0.8, clickCell(0)), at(1.0, "key:3"), at(2.4, "shot:" + lead.string()),
                                   at(2.6, "key:2"), at(3.9, "shot:" + crunch.string())},
                                  4.1);
    ASSERT_EQ(levels.status, 0);
    EXPECT_GT(std::abs(levels.mean(1.6, 2.5) - levels.mean(0.3, 0.9)), 2.0) << "Lead sounds other than Clean";
    EXPECT_GT(std::abs(levels.mean(3.2, 4.0) - levels.mean(1.6, 2.5)), 2.0) << "Crunch sounds other than Lead";
    EXPECT_NEAR(selectedCellMiddle(readShot(lead)), cellY(2), 3);
    EXPECT_NEAR(selectedCellMiddle(readShot(crunch)), cellY(1), 3);
}

// A MIDI program change from the host loads "Ambient"; the browser's
// selection and the tool bar's number follow it.
TEST_F(BrowserInHost, TheHostsProgramChangeMovesTheSelection)
{
    const fs::path before = shot("program-before");
    const fs::path after = shot("program-after");
    const Levels levels = runHost({at(0.8, "shot:" + before.string()), at(1.0, "midi:C0,03"),
                                   at(2.2, "shot:" + after.string())},
                                  2.4);
    ASSERT_EQ(levels.status, 0);
    EXPECT_TRUE(levels.workBeganWithin(1.0, 1.1)) << "the host saw the program change in progress";
    EXPECT_GT(std::abs(levels.mean(1.6, 2.4) - levels.mean(0.3, 0.9)), 2.0) << "Ambient sounds other than Clean";
    const Png a = readShot(before), b = readShot(after);
    EXPECT_NEAR(selectedCellMiddle(b), cellY(3), 3);
    EXPECT_NE(toolBarNumber(a), toolBarNumber(b));
}

// A double click renames a preset in place: the typed name replaces
// "Crunch" in its cell and in the tool bar on Return; Escape leaves "Lead"
// as it was.
TEST_F(BrowserInHost, RenamingAPresetInPlace)
{
    const fs::path crunch = shot("crunch-selected");
    const fs::path editing = shot("renaming");
    const fs::path renamed = shot("renamed");
    const fs::path lead = shot("lead-selected");
    const fs::path escaped = shot("rename-escaped");
    const Levels levels = runHost(
        {at(0.8, clickCell(1)), at(1.3, "shot:" + crunch.string()), at(1.5, "d" + clickCell(1)),
         at(2.0, "shot:" + editing.string()), at(2.1, "key:q"), at(2.3, "key:Return"), at(2.8, "shot:" + renamed.string()),
         at(3.0, clickCell(2)), at(3.5, "shot:" + lead.string()), at(3.7, "d" + clickCell(2)), at(4.1, "key:z"),
         at(4.3, "key:Escape"), at(4.8, "shot:" + escaped.string())},
        5.0);
    ASSERT_EQ(levels.status, 0);
    const Png a = readShot(crunch), b = readShot(editing), c = readShot(renamed), d = readShot(lead), e = readShot(escaped);
    EXPECT_NE(cellRow(b, cellY(1)), cellRow(a, cellY(1))) << "the name editor covers the cell";
    EXPECT_NE(cellRow(c, cellY(1)), cellRow(a, cellY(1))) << "the new name";
    EXPECT_NE(toolBarName(c), toolBarName(a));
    EXPECT_EQ(cellRow(e, cellY(2)), cellRow(d, cellY(2))) << "Escape changed nothing";
    EXPECT_EQ(toolBarName(e), toolBarName(d));
}

// "Clean" dragged from the bank view onto "Mine" in the bank list: it
// leaves "Factory" and is appended to "Mine" (behind its four presets).
TEST_F(BrowserInHost, DraggingAPresetOntoAnotherBankMovesIt)
{
    const std::string folder = bankFolder();
    const fs::path factory = shot("factory");
    const fs::path dragged = shot("dragged-away");
    const fs::path mine = shot("dragged-into-mine");
    const Levels levels = runHost(
        {at(0.9, "shot:" + factory.string()),
         at(1.0, "drag:" + at(kCellX, cellY(0)) + ",0," + std::to_string(placeY(1) - cellY(0))),
         at(2.0, "shot:" + dragged.string()), at(2.2, "click:" + at(kCellX, placeY(1))), at(2.9, "shot:" + mine.string())},
        3.1, folder);
    ASSERT_EQ(levels.status, 0);
    const Png a = readShot(factory), b = readShot(dragged), c = readShot(mine);
    EXPECT_NE(cellRow(b, cellY(0)), cellRow(a, cellY(0))) << "Clean left Factory";
    EXPECT_EQ(cellRow(b, cellY(1)), cellRow(a, cellY(1)));
    EXPECT_NE(cellRow(c, cellY(4)), cellRow(a, cellY(4))) << "Mine's fifth place holds Clean";
    EXPECT_EQ(cellRow(c, cellY(5)), cellRow(a, cellY(5)));
}

// A search for "lead" shows "Lead (Factory)"; its "load source bank"
// selects Lead in the bank view without loading it.
TEST_F(BrowserInHost, ASearchLeadsBackToItsSourceBank)
{
    const fs::path found = shot("search-result");
    const fs::path source = shot("source-bank");
    const std::string result = at(kCellX, placeY(0));
    const Levels levels = runHost(
        {at(0.8, std::string("click:") + kFindButton), at(1.2, std::string("click:") + kSearchNameField),
         at(1.5, "key:l"), at(1.6, "key:e"), at(1.7, "key:a"), at(1.8, "key:d"),
         at(2.0, std::string("click:") + kSearchButton), at(2.6, "shot:" + found.string()), at(2.8, "rclick:" + result),
         at(3.3, "click:" + at(kCellX + 40, placeY(0) + 10)), at(3.9, "shot:" + source.string())},
        4.2);
    ASSERT_EQ(levels.status, 0);
    const std::vector<int> results = selectionMiddles(readShot(found));
    ASSERT_FALSE(results.empty());
    EXPECT_NEAR(results.front(), placeY(0), 3) << "one result, selected";
    EXPECT_NEAR(selectedCellMiddle(readShot(source)), cellY(2), 3) << "Lead selected in its bank";
    EXPECT_NEAR(levels.mean(3.5, 4.2), levels.mean(0.3, 0.8), 1.0) << "and not loaded";
}

// The plug-in answers a host that a search the editor started is in
// progress (its program-state extension), so that a test host holds its
// script until the result is in. A search over the two banks of the other
// tests may end within the idle call that started it, before the host asks;
// over 300 (1200 presets, 300 found and copied) it lasts beyond it.
TEST_F(BrowserInHost, TheHostSeesASearchInProgress)
{
    const Levels levels = runHost({at(0.8, std::string("click:") + kFindButton),
                                   at(1.2, std::string("click:") + kSearchNameField), at(1.5, "key:l"),
                                   at(1.6, "key:e"), at(1.7, "key:a"), at(1.8, "key:d"),
                                   at(2.0, std::string("click:") + kSearchButton)},
                                  2.6, bankFolder(300));
    ASSERT_EQ(levels.status, 0);
    EXPECT_TRUE(levels.workBeganWithin(2.0, 2.6));
}

// The favourite switch of the property page (of "Clean", loaded first) is
// one undo step: the tool bar's Undo brings the page back as it was.
TEST_F(BrowserInHost, APropertyEditIsUndone)
{
    const fs::path page = shot("properties");
    const fs::path edited = shot("properties-edited");
    const fs::path undone = shot("properties-undone");
    const Levels levels = runHost(
        {at(0.3, kLoadFirst), at(0.8, std::string("click:") + kPropertiesButton), at(1.3, "shot:" + page.string()),
         at(1.5, std::string("click:") + kFavouriteSwitch), at(2.1, "shot:" + edited.string()),
         at(2.3, std::string("click:") + kUndoButton), at(3.0, "shot:" + undone.string())},
        3.2);
    ASSERT_EQ(levels.status, 0);
    const auto area = [](const Png& png) { return png.area(kPageLeft, kPageTop, kPageRight, kPageBottom); };
    const Png a = readShot(page), b = readShot(edited), c = readShot(undone);
    for (const Png* png : {&a, &b, &c}) {
        ASSERT_GT(png->width, kPageRight);
        ASSERT_GT(png->height, kPageBottom);
    }
    EXPECT_NE(area(b), area(a)) << "the favourite switch is on, the change time now";
    EXPECT_EQ(area(c), area(a)) << "undone";
}

}  // namespace BrowserInHost_test
