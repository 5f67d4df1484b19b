// Every switch on every panel shows its state: each view of every
// component type of the product is opened on the built skin in a rack,
// bound and drawn offscreen as the rack draws it, and every switch that
// holds a state (a parameter's switch, a toggle, a lamp) is drawn off and
// on: its pixels differ between the two, in the normal look and in the
// look under the pointer that a click leaves it in.
#include "SkinPanelRig.h"

#include "src/components/Framework/ComponentDescriptor_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Rack_DB.h"
#include "tools/common/PanelPicture.h"
#include "xgl/src/Controls/ButtonMenuControl_XGL.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace SwitchLooks_test {

using namespace skin_panel_test;
using QZ::XGL::SwitchControl;

namespace {

// A switch the user reads a state from: one that toggles (most bound to a
// parameter), or a lamp that only shows a value. Menu buttons, the plain
// action buttons (view, delete, arrows) and momentary ones (a tap) hold none.
bool holdsAState(QZ::XGL::Control& control)
{
    auto* button = dynamic_cast<SwitchControl*>(&control);
    if (button == nullptr || dynamic_cast<QZ::XGL::ButtonMenuControl*>(&control) != nullptr || !control.isVisible())
        return false;
    return button->getAutoOnOff() || button->getBehaviour() == SwitchControl::eReportOnly;
}

// The switch's pixels on the panel drawn with the switch at value.
std::vector<uint32_t> drawn(ComponentUI& ui, SwitchControl& button, uint32_t value)
{
    button.setValue(value);
    QZ::UIA::Picture picture;
    if (!korvane_tools::drawPanel(ui, picture))
        return {};
    const QZ::GP::Rect r = button.getPosition();
    std::vector<uint32_t> pixels;
    for (int32_t y = std::max(0, r.y1); y < std::min(picture.getHeight(), r.y2); ++y)
        for (int32_t x = std::max(0, r.x1); x < std::min(picture.getWidth(), r.x2); ++x)
            pixels.push_back(picture.getPixel(x, y));
    return pixels;
}

} // namespace

// One view of every second component type (the even or the odd places of
// the component list) at a time.
struct EverySwitchShowsItsState : SkinPanelTest,
                                  testing::WithParamInterface<std::tuple<Component::eViewMode, size_t>> {};

TEST_P(EverySwitchShowsItsState, OnAndOffDifferOnEveryPanel)
{
    const auto [view, half] = GetParam();
    const auto& types = db->getComponentsDatabase()->getOrderedComponentList();
    for (size_t i = half; i < types.size(); i += 2)
        if (Component* component = db->getComponentsDatabase()->createComponent(int(types[i]->getTableID())))
            rack().appendComponent(component, true, true);
    Component* first = rack().getAudioIn();
    while (Component* before = rack().getPrevComponent(first, false))
        first = before;
    int checked = 0;
    for (Component* c = first; c != nullptr; c = rack().getNextComponent(c, false)) {
        ComponentUI* ui = open(c, view);
        if (ui == nullptr)
            continue;
        std::vector<SwitchControl*> switches;
        for (QZ::XGL::Control* control : ui->getControls())
            if (control != nullptr && holdsAState(*control))
                switches.push_back(static_cast<SwitchControl*>(control));
        for (SwitchControl* button : switches) {
            SCOPED_TRACE(testing::Message() << c->getComponentName() << " view " << int(view) << " switch "
                                            << button->getID());
            const uint32_t was = button->getValue();
            EXPECT_NE(drawn(*ui, *button, 0), drawn(*ui, *button, 1)) << "off and on look the same";
            // A click leaves the pointer over the switch.
            if (button->getHasHotspotState()) {
                button->setHotspot(true);
                EXPECT_NE(drawn(*ui, *button, 0), drawn(*ui, *button, 1)) << "off and on look the same under the pointer";
                button->setHotspot(false);
            }
            button->setValue(was);
            ++checked;
        }
    }
    EXPECT_GT(checked, view == Component::eSmall ? 10 : 40);
}

INSTANTIATE_TEST_SUITE_P(ViewsAndHalves, EverySwitchShowsItsState,
                         testing::Combine(testing::Values(Component::eSmall, Component::eMid, Component::eBig),
                                          testing::Values(size_t(0), size_t(1))));

} // namespace SwitchLooks_test
