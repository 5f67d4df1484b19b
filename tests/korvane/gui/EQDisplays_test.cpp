// The equalisers' displays on the built skin: each equaliser's mid and big
// panel, bound in a rack at its defaults and drawn offscreen as the rack
// draws it. The curve's filled area below its line lets the display's grid
// and scale show through: every pixel of the grid's lines and labels below
// the curve (the "-10" of a +-20 dB scale among them) stays apart from the
// display's background there.
#include "SkinPanelRig.h"

#include "src/gui/EQ/EQCurveControl_COMP.h"
#include "src/gui/EQ/RegisterEQControls_GUI.h"
#include "tools/common/PanelPicture.h"
#include "xgl/src/Controls/BackgroundPanelControl_XGL.h"
#include "xgl/src/Resources/PictureManager_XGL.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>
#include <ostream>
#include <string>

namespace EQDisplays_test {

using namespace skin_panel_test;
using QZ::VANE::COMP::EQCurveControl;

namespace {

struct Display {
    const char* name;
    int tableID;
    Component::eViewMode view;
    bool fixedScale; // a +-20 dB display labels its gain lines +10 and -10
};
const Display kDisplays[] = {
    {"ShelfMid", 25000, Component::eMid, true},   {"ShelfBig", 25000, Component::eBig, true},
    {"ParamMid", 26000, Component::eMid, true},   {"ParamBig", 26000, Component::eBig, true},
    {"GraphicMid", 32000, Component::eMid, false}, {"GraphicBig", 32000, Component::eBig, false},
};

void PrintTo(const Display& display, std::ostream* out) { *out << display.name; }

constexpr unsigned kCurveControl = 41;
// Pixels next to the curve's line and the display's edges that its
// smoothing and the handles may touch.
constexpr int kLineMargin = 3, kEdge = 6;

// The most frequent value of the map's counts.
uint32_t mostFrequent(const std::map<uint32_t, long>& counts)
{
    uint32_t best = 0;
    long most = -1;
    for (const auto& [colour, n] : counts)
        if (n > most) {
            best = colour;
            most = n;
        }
    return best;
}

// The panels with the product's curve controls, as the editor makes them.
struct EQDisplays : SkinPanelTest, testing::WithParamInterface<Display> {
    EQDisplays() { QZ::VANE::GUI::registerEQControls(); }
};

} // namespace

TEST_P(EQDisplays, TheGridAndItsScaleShowUnderTheCurve)
{
    const Display& d = GetParam();
    Component* eq = db->getComponentsDatabase()->createComponent(d.tableID);
    ASSERT_NE(eq, nullptr);
    rack().appendComponent(eq, true, true);
    ComponentUI* ui = open(eq, d.view);
    ASSERT_NE(ui, nullptr);
    auto* curve = dynamic_cast<QZ::XGL::BackgroundPanelControl*>(ui->getControl(kCurveControl));
    ASSERT_NE(curve, nullptr);
    const QZ::GP::Rect r = curve->getPosition();
    QZ::XGL::PictureManager* pictures = ui->getPictureManager();
    ASSERT_NE(pictures, nullptr);
    const uint32_t gridID = curve->getBackgroundPictureID();
    const QZ::UIA::Picture* grid = pictures->allocResource(gridID, true);
    ASSERT_NE(grid, nullptr);
    QZ::UIA::Picture shown;
    ASSERT_TRUE(korvane_tools::drawPanel(*ui, shown));

    // The display's background: the grid picture's most frequent colour.
    std::map<uint32_t, long> gridColours;
    for (int32_t y = 0; y < grid->getHeight(); ++y)
        for (int32_t x = 0; x < grid->getWidth(); ++x)
            ++gridColours[grid->getPixel(x, y)];
    const uint32_t back = mostFrequent(gridColours);

    // Below the curve's line in every column: the grid's ink and its
    // background as the panel shows them there.
    struct Below {
        int x, y;
        bool ink;
    };
    std::vector<Below> below;
    std::map<uint32_t, long> backShown;
    for (int32_t x = r.x1 + kEdge; x < r.x2 - kEdge && x - r.x1 < grid->getWidth(); ++x) {
        int32_t line = r.y1;
        while (line < r.y2 && shown.getPixel(x, line) != EQCurveControl::kLineColor)
            ++line;
        for (int32_t y = line + kLineMargin; y < r.y2 - 1 && y - r.y1 < grid->getHeight(); ++y) {
            const uint32_t colour = shown.getPixel(x, y);
            if (colour == EQCurveControl::kLineColor || colour == EQCurveControl::kFillColor)
                continue; // the line where it falls steeply, a handle
            const bool ink = grid->getPixel(x - r.x1, y - r.y1) != back;
            below.push_back({x, y, ink});
            if (!ink)
                ++backShown[colour];
        }
    }
    ASSERT_FALSE(backShown.empty()) << "the curve fills part of the display";
    const uint32_t backThere = mostFrequent(backShown);
    long ink = 0, hidden = 0, scaleInk = 0, scaleHidden = 0;
    // The "-10" stands at the left end of the gain line three quarters down.
    const int32_t minusTen = r.y1 + (r.y2 - r.y1) * 3 / 4;
    for (const Below& b : below) {
        if (!b.ink)
            continue;
        const bool lost = shown.getPixel(b.x, b.y) == backThere;
        ++ink;
        hidden += lost ? 1 : 0;
        if (b.x < r.x1 + 40 && b.y > minusTen - 10 && b.y < minusTen + 10) {
            ++scaleInk;
            scaleHidden += lost ? 1 : 0;
        }
    }
    pictures->releaseResource(gridID);
    EXPECT_GT(ink, 200) << "grid lines lie below the curve";
    EXPECT_EQ(hidden, 0) << "grid pixels the curve's area hides";
    if (d.fixedScale) {
        EXPECT_GT(scaleInk, 20) << "the -10 lies below the curve";
        EXPECT_EQ(scaleHidden, 0) << "pixels of the -10 the curve's area hides";
    }
}

INSTANTIATE_TEST_SUITE_P(Equalisers, EQDisplays, testing::ValuesIn(kDisplays),
                         [](const testing::TestParamInfo<Display>& info) { return std::string(info.param.name); });

} // namespace EQDisplays_test
