/*
 * Holds the constant tables behind the two panels; only the mid one binds a knob, to "Boost".
 */
#include "src/components/GainBooster/GainBoosterUI_COMP.h"

#include <iterator>

namespace QZ::VANE::COMP {

namespace {

const tPanelBinding kGainBoosterMidBindings[] = {
    {53, ePanelControl::eKnob, "Boost"},
};

} // namespace

// 406 and 405 recur in GainBooster::c_aIdentity.
const tPanelTable GainBoosterSmallUI::c_aTable = {406, {-1, -1, -1, 3, -1, 9, 37, -1}, nullptr, 0};
const tPanelTable GainBoosterMidUI::c_aTable = {405, {31, 16, 1, -1, -1, 9, 49, -1}, kGainBoosterMidBindings, std::size(kGainBoosterMidBindings)};

} // namespace QZ::VANE::COMP
