/*
 * Holds the constant tables that say which control number shows which parameter on the three
 * panels. The panel classes only pass their table to TablePanelUI, so changing a panel means
 * changing data here.
 */
#include "src/components/AC30/AC30UI_COMP.h"

#include <iterator>

namespace QZ::VANE::COMP {

namespace {

const tPanelBinding kAC30MidBindings[] = {
    {51, ePanelControl::eKnob, "Normal Volume"},
    {50, ePanelControl::eKnob, "Brilliant Volume"},
    {52, ePanelControl::eKnob, "Treble"},
    {53, ePanelControl::eKnob, "Bass"},
    {54, ePanelControl::eKnob, "Tone Cut"},
    {56, ePanelControl::eKnob, "Tremolo Speed"},
    {55, ePanelControl::eKnob, "Tremolo Depth"},
};

// "Power" appears twice, once as knob 87 and once as switch 57, so both controls belong to the
// same parameter.
const tPanelBinding kAC30BigBindings[] = {
    {51, ePanelControl::eKnob, "Normal Volume"},
    {50, ePanelControl::eKnob, "Brilliant Volume"},
    {52, ePanelControl::eKnob, "Treble"},
    {53, ePanelControl::eKnob, "Bass"},
    {54, ePanelControl::eKnob, "Tone Cut"},
    {56, ePanelControl::eKnob, "Tremolo Speed"},
    {55, ePanelControl::eKnob, "Tremolo Depth"},
    {87, ePanelControl::eKnob, "Power"},
    {57, ePanelControl::eSwitch, "Power"},
    {31, ePanelControl::eKnob, "Variac"},
    {43, ePanelControl::eKnob, "Sag"},
    {79, ePanelControl::eKnob, "Response"},
    {80, ePanelControl::eKnob, "Bias"},
};

} // namespace

const tPanelTable AC30SmallUI::c_aTable = {61, {-1, -1, -1, 3, -1, 9, 36, -1}, nullptr, 0};
// std::size keeps the count in step with the array when a binding is added.
const tPanelTable AC30MidUI::c_aTable = {94, {40, 39, 42, -1, 31, 32, 33, -1}, kAC30MidBindings, std::size(kAC30MidBindings)};
const tPanelTable AC30BigUI::c_aTable = {95, {40, 39, -1, 42, -1, 32, 33, -1}, kAC30BigBindings, std::size(kAC30BigBindings)};

} // namespace QZ::VANE::COMP
