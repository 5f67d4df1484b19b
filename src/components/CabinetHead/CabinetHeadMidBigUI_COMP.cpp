/*
 * Binds the panel's knob and switch to the head's parameters by name and feeds the two meters from
 * the kernel. The meters have no parameter behind them, so they are absent from the binding table:
 * init sets their scale and each timer tick fetches fresh peaks through the small panel's
 * readPeaks.
 */
#include "src/components/CabinetHead/CabinetHeadMidBigUI_COMP.h"

#include "src/components/CabinetHead/CabinetHeadSmallUI_COMP.h"
#include "src/components/Panels/PanelControls_COMP.h"
#include "src/gui/Controls/LevelMeter_GUI.h"

#include <iterator>

namespace QZ::VANE::COMP {

namespace {

const tPanelBinding kHeadBindings[] = {
    {6, ePanelControl::eKnob, "Master Volume"},
    {CabinetHeadMidBigUI::eLearnVolume, ePanelControl::eSwitch, "Learn Volume"},
};

} // namespace

const tPanelTable CabinetHeadMidBigUI::c_aTable = {59, {26, 16, 1, -1, -1, 9, 37, -1}, kHeadBindings,
                                                   std::size(kHeadBindings)};

bool CabinetHeadMidBigUI::init()
{
    const bool ok = TablePanelUI::init();
    // The controls are looked up after the base init; an ID that is not a level meter is skipped
    // and does not change the result.
    for (unsigned id : {unsigned(eLeftMeter), unsigned(eRightMeter)}) {
        if (auto* meter = dynamic_cast<GUI::LevelMeter*>(getControl(id))) {
            meter->setPeakLevel(kMeterPeakLevel);
            meter->setHighLevel(kMeterHighLevel);
            meter->setFatPeakVisualisation(false);
        }
    }
    PANEL::setHint(*this, eLearnVolume, "Press and play as loud as you can to set Volume automatically");
    return ok;
}

bool CabinetHeadMidBigUI::onTimer(unsigned int)
{
    float left = 0.0f;
    float right = 0.0f;
    // Without audio data the meters are left as they are.
    if (CabinetHeadSmallUI::readPeaks(*this, left, right))
        PANEL::showPeaks(*this, left, right);
    return true;
}

} // namespace QZ::VANE::COMP
