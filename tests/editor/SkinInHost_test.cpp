// The editor's look in a host under Xvfb: korvane-uihost plays a quiet sine
// through the plug-in while its script clicks switches and inserts
// components from the component box. A switch shows whether it is on (the
// amplifier's ON, the tool bar's toggles: their pixels differ between the
// two states, the pointer moved away), and a cabinet head added on its own
// names its own preset, not an amplifier's. The screenshots stay in
// <build>/screenshots/skin-in-host-*.png.
#include "editor/PngFile.h"
#include "editor/SkinRect.h"
#include "editor/ToolStateTtl.h"
#include "editor/UiHostRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace SkinInHost_test {

namespace fs = std::filesystem;
using editor_test::at;
using editor_test::buildFolder;
using editor_test::Png;

namespace {

// The window's places (1200 x 640 on the test server): the left frame's
// "Parts" button, the component box's first two icons of the amplifiers'
// tab (the cabinet head, then the Videdavu), where the Videdavu's panel
// lands (its form 398) and the tool bar's undo button, which fixes every
// tool bar button's place on form 241.
constexpr const char* kParts = "79,37";
constexpr const char* kHeadIcon = "32,128";
constexpr const char* kFirstAmp = "32,182";
constexpr int kPanelLeft = 222, kPanelTop = 226;
constexpr unsigned kAmpMidForm = 398, kAmpOnSwitch = 33;
constexpr unsigned kToolBarForm = 241, kUndoButton = 15;
constexpr int kUndoX = 992, kUndoY = 42;
constexpr const char* kRest = "move:900,420";

fs::path shot(const std::string& name) { return editor_test::freshScreenshot("skin-in-host-" + name); }

struct Area {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string centre() const { return std::to_string((x1 + x2) / 2) + "," + std::to_string((y1 + y2) / 2); }
};

Area onWindow(const editor_test::SkinRect& r, int left, int top) { return {left + r.x1, top + r.y1, left + r.x2, top + r.y2}; }

Area toolBarButton(unsigned id)
{
    const editor_test::SkinRect undo = editor_test::skinRect(kToolBarForm, kUndoButton);
    const editor_test::SkinRect button = editor_test::skinRect(kToolBarForm, id);
    return onWindow(button, kUndoX - undo.centreX(), kUndoY - undo.centreY());
}

std::vector<uint32_t> pixelsOf(const fs::path& path, const Area& a)
{
    Png png;
    if (!editor_test::readPng(path, png) || png.width < a.x2 || png.height < a.y2)
        return {};
    return png.area(a.x1, a.y1, a.x2, a.y2);
}

std::string unbase64(const std::string& text)
{
    std::string out;
    uint32_t word = 0;
    int bits = 0;
    for (char c : text) {
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* at = c != '\0' ? std::strchr(digits, c) : nullptr;
        if (at == nullptr)
            continue;
        word = (word << 6) | uint32_t(at - digits);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((word >> bits) & 0xFFu);
        }
    }
    return out;
}

// The settings chunk of a state the host saved, decoded.
std::string savedChunk(const fs::path& state)
{
    const std::string text = editor_test::fileText(state);
    const size_t begin = text.find("settings-chunk> \"\"\"");
    if (begin == std::string::npos)
        return {};
    const size_t from = begin + std::string("settings-chunk> \"\"\"").size();
    return unbase64(text.substr(from, text.find("\"\"\"", from) - from));
}

class SkinInHost : public editor_test::UiHostTest {};

} // namespace

// The amplifier's ON switch clicked off, and the tool bar's Tape 1, Tuner,
// Metro and x2 clicked: with the pointer away again, each shows another
// picture than before (a lit lamp or a lit face when on).
TEST_F(SkinInHost, SwitchesAndToolBarTogglesLookDifferentOnAndOff)
{
    const editor_test::SkinRect onRect = editor_test::skinRect(kAmpMidForm, kAmpOnSwitch);
    ASSERT_TRUE(onRect.valid());
    const Area on = onWindow(onRect, kPanelLeft, kPanelTop);
    const std::vector<unsigned> toggles = {4, 5, 37, 61}; // Tape 1, Tuner, Metro, x2
    for (unsigned id : toggles)
        ASSERT_TRUE(editor_test::skinRect(kToolBarForm, id).valid()) << id;
    const fs::path ampOn = shot("amp-on"), ampOff = shot("amp-off"), barBefore = shot("bar-before"),
                   barAfter = shot("bar-after");
    std::vector<std::string> script = {at(0.2, std::string("click:") + kParts),
                                       at(0.6, std::string("dclick:") + kFirstAmp),
                                       at(1.3, kRest),
                                       at(1.5, "shot:" + ampOn.string()),
                                       at(1.6, "click:" + on.centre()),
                                       at(2.0, kRest),
                                       at(2.3, "shot:" + ampOff.string()),
                                       at(2.4, "shot:" + barBefore.string())};
    double t = 2.5;
    for (unsigned id : toggles) {
        script.push_back(at(t, "click:" + toolBarButton(id).centre()));
        t += 0.4;
    }
    script.push_back(at(t, kRest));
    script.push_back(at(t + 0.4, "shot:" + barAfter.string()));
    // x2 stays on as the user's preference: the run keeps its preferences
    // to itself, so later hosts of this test process start at the normal
    // rate.
    const fs::path config = fs::temp_directory_path() / ("skin-in-host-toggles-" + std::to_string(::getpid()));
    fs::remove_all(config);
    fs::create_directories(config);
    const korvane_test::ScopedEnv preferences{"XDG_CONFIG_HOME", config.string()};
    const editor_test::HostLog log = editor_test::runUiHost(script, t + 0.8);
    ASSERT_EQ(log.status, 0);

    const std::vector<uint32_t> before = pixelsOf(ampOn, on);
    ASSERT_FALSE(before.empty());
    EXPECT_NE(pixelsOf(ampOff, on), before) << "the amplifier's ON looks the same off";
    for (unsigned id : toggles) {
        const std::vector<uint32_t> was = pixelsOf(barBefore, toolBarButton(id));
        ASSERT_FALSE(was.empty()) << id;
        EXPECT_NE(pixelsOf(barAfter, toolBarButton(id)), was) << "tool bar toggle " << id << " looks the same";
    }
}

namespace {

// The settings chunk of the state a host saved after a cabinet head was
// double-clicked in the component box on its own; the screenshot keeps
// the head's panel.
std::string chunkOfAHeadAddedAlone(const std::string& name)
{
    const fs::path state = fs::temp_directory_path() / ("skin-in-host-" + name + "-" + std::to_string(::getpid()) + ".ttl");
    fs::remove(state);
    const fs::path added = shot(name);
    const editor_test::HostLog log =
        editor_test::runUiHost({at(0.2, std::string("click:") + kParts), at(0.6, std::string("dclick:") + kHeadIcon),
                                at(1.3, kRest), at(1.5, "shot:" + added.string())},
                               2.0, "--save-state " + state.string());
    EXPECT_EQ(log.status, 0);
    return savedChunk(state);
}

// The bytes of every file below the folder, by their path.
std::map<fs::path, std::string> filesBelow(const fs::path& folder)
{
    std::map<fs::path, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder)] = editor_test::fileText(entry.path());
    return files;
}

} // namespace

// A cabinet head added from the box on its own carries the head's own
// preset "INIT" (the first of its presets), which names no amplifier.
TEST_F(SkinInHost, AHeadAddedAloneNamesItsOwnPreset)
{
    const std::string chunk = chunkOfAHeadAddedAlone("head-alone");
    ASSERT_FALSE(chunk.empty());
    EXPECT_EQ(chunk.find("DA Rir INIT"), std::string::npos) << "the head names an amplifier";
    EXPECT_NE(chunk.find(std::string("\x04\x00\x00\x00INIT", 8)), std::string::npos) << "the head names no preset";
}

// A user whose component presets folder was made before the head had a
// preset of its own holds only the amplifiers' head presets there (and may
// hold presets of his own); a head added alone still names its own state,
// and nothing in the folder is written, overwritten or removed.
TEST_F(SkinInHost, AHeadAddedAloneNamesItsOwnPresetAlsoForAnEarlierUsersFolder)
{
    const fs::path root = fs::temp_directory_path() / ("skin-in-host-earlier-user-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path heads = root / "presets" / "Cabinet Head";
    fs::create_directories(heads);
    const fs::path shipped = buildFolder() / "lv2" / "korvane.lv2" / "Templates" / "Cabinet Head";
    for (const fs::directory_entry& entry : fs::directory_iterator(shipped))
        if (entry.path().filename() != "INIT.lpd")
            fs::copy_file(entry.path(), heads / entry.path().filename());
    ASSERT_GE(filesBelow(heads).size(), 8u);
    const std::map<fs::path, std::string> before = filesBelow(root / "presets");
    // The preference holds the folder as the system's file name: the volume
    // "Root", then the components, separated by colons.
    std::string folder = "Root";
    for (const fs::path& part : (root / "presets").relative_path())
        folder += ":" + part.string();
    const fs::path domain = root / "config" / "com.quazar.Korvane2";
    fs::create_directories(domain);
    std::ofstream(domain / "preferences.txt") << "s\tComponentsPresetDatabase\t" << folder << ":\n";
    const korvane_test::ScopedEnv config{"XDG_CONFIG_HOME", (root / "config").string()};

    const std::string chunk = chunkOfAHeadAddedAlone("head-alone-earlier-folder");
    ASSERT_FALSE(chunk.empty());
    EXPECT_EQ(chunk.find("DA Rir INIT"), std::string::npos) << "the head names an amplifier";
    EXPECT_NE(chunk.find(std::string("\x04\x00\x00\x00INIT", 8)), std::string::npos) << "the head names no preset";
    EXPECT_EQ(filesBelow(root / "presets"), before) << "the user's folder is left as it was";
}

} // namespace SkinInHost_test
