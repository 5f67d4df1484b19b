/*
 * Holds the constant tables the two panel classes pass to their shared base; small form 50 has no
 * bindings, mid form 49 binds two knobs by name.
 */
#include "src/components/TrebleBooster/TrebleBoosterUI_COMP.h"

#include <iterator>

namespace QZ::VANE::COMP {

namespace {

const tPanelBinding kTrebleBoosterMidBindings[] = {
    {31, ePanelControl::eKnob, "Boost"},
    {26, ePanelControl::eKnob, "Bright"},
};

} // namespace

const tPanelTable TrebleBoosterSmallUI::c_aTable = {50, {-1, -1, -1, 3, -1, 9, 37, -1}, nullptr, 0};
const tPanelTable TrebleBoosterMidUI::c_aTable = {49, {23, 21, 1, -1, -1, 9, 47, -1}, kTrebleBoosterMidBindings, std::size(kTrebleBoosterMidBindings)};

} // namespace QZ::VANE::COMP
