// The mid panels of the pedal effects (the three wahs, the volume and the
// pitch pedal) on the built skin, bound in a rack and drawn offscreen as
// the rack draws them: their controls spread over the plate (no plate
// stands mostly bare beside the treadle), and the sweep gauge beside the
// treadle follows the pedal (or the talk wah's mouth) with its value as
// text.
#include "SkinPanelRig.h"

#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Panels/PedalSweepPanel_COMP.h"
#include "tools/common/PanelPicture.h"
#include "xgl/src/Controls/LabelControl_XGL.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace PedalPanels_test {

using namespace skin_panel_test;
using QZ::VANE::COMP::PedalSweepPanel;

namespace {

struct PedalType {
    const char* name;
    int tableID;
    const char* parameter; // what the treadle and the gauge show
};
const PedalType kPedals[] = {{"Volume Pedal", 14000, "Pedal"},
                             {"Wahwah Pedal", 21000, "Pedal"},
                             {"Cry Wah", 71000, "Pedal"},
                             {"Talk Wah", 22000, "Mouth"},
                             {"Pitch Pedal", 37000, "Pedal"}};

void PrintTo(const PedalType& type, std::ostream* out) { *out << type.name; }

// The plate's body: below the header row, inside the plate's borders.
constexpr int kBodyTop = 26, kBorder = 14;
// The lit segments of the gauge (picture 906).
constexpr uint32_t kLit = 0xFFF0C060u;

std::vector<uint32_t> pixelsOf(ComponentUI& ui)
{
    QZ::UIA::Picture picture;
    std::vector<uint32_t> pixels;
    if (!korvane_tools::drawPanel(ui, picture))
        return pixels;
    for (int32_t y = 0; y < picture.getHeight(); ++y)
        for (int32_t x = 0; x < picture.getWidth(); ++x)
            pixels.push_back(picture.getPixel(x, y));
    return pixels;
}

struct PedalPanels : SkinPanelTest, testing::WithParamInterface<PedalType> {
    ComponentUI* openMid()
    {
        Component* component = db->getComponentsDatabase()->createComponent(GetParam().tableID);
        if (component == nullptr)
            return nullptr;
        rack().appendComponent(component, true, true);
        return open(component, Component::eMid);
    }
    void setPedal(ComponentUI& ui, float value)
    {
        ui.getComponent()->getAudio()->findParameterByName(GetParam().parameter)->setNormedValue(value);
        ui.onTimer(0);
    }
    // How many of the gauge's pixels are lit.
    static long litOf(ComponentUI& ui)
    {
        const QZ::XGL::Control* gauge = ui.getControl(PedalSweepPanel::kGaugeID);
        const std::vector<uint32_t> pixels = pixelsOf(ui);
        if (gauge == nullptr || pixels.empty())
            return -1;
        const QZ::GP::Rect r = gauge->getPosition();
        const int width = ui.getVisibleSize().x;
        long lit = 0;
        for (int32_t y = r.y1; y < r.y2; ++y)
            for (int32_t x = r.x1; x < r.x2; ++x)
                lit += pixels[size_t(y) * size_t(width) + size_t(x)] == kLit ? 1 : 0;
        return lit;
    }
};

} // namespace

// The plate's body is used across its width: in at least 85 % of its
// columns the panel shows something other than the bare plate (drawn with
// every control hidden).
TEST_P(PedalPanels, TheMidPanelsControlsSpreadOverThePlate)
{
    ComponentUI* ui = openMid();
    ASSERT_NE(ui, nullptr);
    const std::vector<uint32_t> shown = pixelsOf(*ui);
    for (QZ::XGL::Control* control : ui->getControls())
        if (control != nullptr)
            control->setVisible(false);
    const std::vector<uint32_t> plate = pixelsOf(*ui);
    ASSERT_EQ(shown.size(), plate.size());
    const QZ::GP::Point size = ui->getVisibleSize();
    int used = 0;
    for (int x = kBorder; x < size.x - kBorder; ++x) {
        bool differs = false;
        for (int y = kBodyTop; y < size.y - kBorder / 2 && !differs; ++y)
            differs = shown[size_t(y) * size_t(size.x) + size_t(x)] != plate[size_t(y) * size_t(size.x) + size_t(x)];
        used += differs ? 1 : 0;
    }
    EXPECT_GE(used, (size.x - 2 * kBorder) * 85 / 100) << "columns of the plate used";
}

// Moving the pedal lights more or less of the gauge and writes the value
// beside it in the parameter's own text.
TEST_P(PedalPanels, TheGaugeFollowsThePedal)
{
    ComponentUI* ui = openMid();
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(ui->getControl(PedalSweepPanel::kGaugeID), nullptr);
    auto* value = dynamic_cast<QZ::XGL::LabelControl*>(ui->getControl(PedalSweepPanel::kValueID));
    ASSERT_NE(value, nullptr);
    setPedal(*ui, 0.0f);
    EXPECT_EQ(litOf(*ui), 0) << "the heel lights nothing";
    setPedal(*ui, 0.25f);
    const long quarter = litOf(*ui);
    const std::string quarterText = value->getText();
    setPedal(*ui, 1.0f);
    const long full = litOf(*ui);
    EXPECT_GT(quarter, 0);
    EXPECT_NEAR(double(full) / double(quarter), 4.0, 0.2) << "the lit length follows the pedal";
    EXPECT_EQ(quarterText, "25.0 %");
    EXPECT_EQ(value->getText(), "100.0 %");
}

INSTANTIATE_TEST_SUITE_P(Pedals, PedalPanels, testing::ValuesIn(kPedals),
                         [](const testing::TestParamInfo<PedalType>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c)
                                 if (*c != ' ')
                                     name += *c;
                             return name;
                         });

} // namespace PedalPanels_test
