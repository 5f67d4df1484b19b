// The finish of the editor's panels beside the reference panel: in
// korvane-uihost the script puts the tape decks and the tuner away, inserts
// a Zedo 800 (with its cabinet head) and a Tremolo from the component box
// and opens the about box; side-by-side sets the cabinet head, the Tremolo's
// panel and the about box beside ../shared/ref/peer-amp-panel.png on one
// sheet, <build>/screenshots/panel-sheet-in-host.png, for a person to
// compare.
#include "editor/PngFile.h"
#include "editor/UiHostRun.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace PanelSheetInHost_test {

namespace fs = std::filesystem;
using namespace editor_test;

namespace {

const fs::path kPeerPanel = "/work/shared/ref/peer-amp-panel.png";

// In the 1200 x 640 editor: the tool bar's Tape 1, Tape 2 and Tuner
// toggles, the left frame's "Parts", the box's "Amps" and "Mod" tabs and
// their Zedo 800 and Tremolo icons, the title bar's "About".
const char* const kTape1 = "click:683,41";
const char* const kTape2 = "click:723,41";
const char* const kTuner = "click:771,41";
const char* const kParts = "click:79,37";
const char* const kZedo800 = "dclick:146,130";
const char* const kModTab = "click:122,65";
const char* const kTremolo = "dclick:32,130";
const char* const kAbout = "click:969,11";

// Where the panels stand once both are in (the box scrolls the rack to the
// last one inserted), and the about box centred over the editor, as
// side-by-side's crops (X,Y,W,H).
const char* const kCabinetHead = "222,228,481,270";
const char* const kTremoloPanel = "222,500,481,117";
const char* const kAboutBox = "440,230,320,180";

fs::path shot(const std::string& name) { return editor_test::freshScreenshot("panel-sheet-in-host-" + name); }

// The number of colours in a rectangle of the picture.
size_t coloursIn(const Png& png, int x, int y, int width, int height)
{
    const std::vector<uint32_t> pixels = png.area(x, y, x + width, y + height);
    return std::set<uint32_t>(pixels.begin(), pixels.end()).size();
}

} // namespace

using PanelSheetInHost = UiHostTest;

TEST_F(PanelSheetInHost, TheCabinetHeadAnEffectPanelAndTheAboutBoxBesideThePeerPanel)
{
    if (!fs::exists(kPeerPanel))
        GTEST_SKIP() << "no reference panel " << kPeerPanel;
    const fs::path sideBySide = buildFolder() / "tools" / "picture-sheet" / "side-by-side";
    ASSERT_TRUE(fs::exists(sideBySide));
    const fs::path panels = shot("panels"), about = shot("about");
    const HostLog log = runUiHost({at(0.3, kTape1), at(0.6, kTape2), at(0.9, kTuner), at(1.2, kParts),
                                   at(1.6, kZedo800), at(2.4, kModTab), at(2.8, kTremolo), at(3.8, "move:1000,560"),
                                   at(4.2, "screen:" + panels.string()), at(4.4, kAbout),
                                   at(5.2, "screen:" + about.string())},
                                  5.5);
    ASSERT_EQ(log.status, 0);

    Png panelShot, aboutShot;
    ASSERT_TRUE(readPng(panels, panelShot));
    ASSERT_TRUE(readPng(about, aboutShot));
    // Each crop shows a drawn panel, not the rack's empty well.
    EXPECT_GT(coloursIn(panelShot, 222, 228, 481, 270), 200u) << "the cabinet head";
    EXPECT_GT(coloursIn(panelShot, 222, 500, 481, 117), 200u) << "the Tremolo";
    EXPECT_GT(coloursIn(aboutShot, 440, 230, 320, 180), 20u) << "the about box";

    const fs::path sheet = buildFolder() / "screenshots" / "panel-sheet-in-host.png";
    fs::remove(sheet);
    const std::string command = "'" + sideBySide.string() + "' '" + sheet.string() + "' --columns 2 '" +
                                kPeerPanel.string() + "' --crop " + kCabinetHead + " '" + panels.string() +
                                "' --crop " + kTremoloPanel + " '" + panels.string() + "' --crop " + kAboutBox + " '" +
                                about.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    Png sheetShot;
    ASSERT_TRUE(readPng(sheet, sheetShot));
    EXPECT_EQ(sheetShot.width, 8 + 870 + 8 + 481 + 8);
    EXPECT_EQ(sheetShot.height, 8 + 270 + 8 + 180 + 8);
}

} // namespace PanelSheetInHost_test
