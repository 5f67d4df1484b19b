// Hints of the controls that show a parameter, under Xvfb: korvane-uihost
// rests the pointer on two switches and on a lamp (a disabled switch that
// only shows its state) of the opening rack, and the
// screenshots (kept as <build>/screenshots/hints-in-host-*.png) show the
// hint below the pointer after the tooltip delay.
#include "editor/PngFile.h"
#include "editor/UiHostRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace HintsInHost_test {

namespace fs = std::filesystem;
using editor_test::at;
using editor_test::buildFolder;
using editor_test::Png;

namespace {

// The empty well right of the rack's panels, where no hint shows.
const std::string kWell = "1000,300";

fs::path shot(const std::string& name) { return editor_test::freshScreenshot("hints-in-host-" + name); }

size_t differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i] ? 1 : 0;
    return n;
}

class HintsInHost : public editor_test::UiHostTest {};

} // namespace

// Each rests the pointer for 1.6 s (the delay is about a second): the hint's
// first line (left edge at the pointer, 20 pixels below it) covers what was
// there before.
TEST_F(HintsInHost, SwitchesAndLampsTellTheirParameter)
{
    const struct {
        const char* name;
        int x, y;
    } controls[] = {
        {"gate-switch", 452, 133},  // Audio In's "Gate"
        {"gate-lamp", 487, 133},    // the lamp beside it
        {"tuner-strobe", 747, 425}, // the tuner's "STROBE"
    };
    std::vector<std::string> script;
    std::vector<fs::path> before, after;
    double t = 1.0;
    for (const auto& c : controls) {
        const std::string place = std::to_string(c.x) + "," + std::to_string(c.y);
        before.push_back(shot(std::string(c.name) + "-before"));
        after.push_back(shot(c.name));
        script.push_back(at(t, "move:" + kWell));
        script.push_back(at(t + 0.3, "shot:" + before.back().string()));
        script.push_back(at(t + 0.4, "move:" + place));
        script.push_back(at(t + 2.0, "shot:" + after.back().string()));
        t += 2.3;
    }
    const editor_test::HostLog log = editor_test::runUiHost(script, t);
    ASSERT_EQ(log.status, 0);
    for (size_t i = 0; i < std::size(controls); ++i) {
        SCOPED_TRACE(controls[i].name);
        Png a, b;
        ASSERT_TRUE(editor_test::readPng(before[i], a));
        ASSERT_TRUE(editor_test::readPng(after[i], b));
        const int x = controls[i].x, y = controls[i].y;
        EXPECT_GT(differing(a.area(x + 2, y + 22, x + 60, y + 34), b.area(x + 2, y + 22, x + 60, y + 34)), 100u)
            << "no hint below the pointer";
    }
}

} // namespace HintsInHost_test
