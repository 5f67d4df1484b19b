/*
 * Describes the three panels as data: a table opens with its form number and ends with a list of
 * bindings and its length. A binding joins a control number on that form to a parameter name
 * registered in BassmanAU.
 */
#include "src/components/Bassman/BassmanUI_COMP.h"

#include <iterator>

namespace QZ::VANE::COMP {

namespace {

const tPanelBinding kBassmanMidBindings[] = {
    {79, ePanelControl::eKnob, "Volume Bright"},
    {80, ePanelControl::eKnob, "Volume Normal"},
    {81, ePanelControl::eKnob, "Bass"},
    {83, ePanelControl::eKnob, "Mid"},
    {82, ePanelControl::eKnob, "Treble"},
    {84, ePanelControl::eKnob, "Presence"},
};

// Control numbers belong to one form: 83 is "Mid" on the mid panel but "Bass" here. "Power" is
// listed twice, so knob 87 and switch 53 work the same parameter.
const tPanelBinding kBassmanBigBindings[] = {
    {89, ePanelControl::eKnob, "Volume Bright"},
    {90, ePanelControl::eKnob, "Volume Normal"},
    {83, ePanelControl::eKnob, "Bass"},
    {84, ePanelControl::eKnob, "Mid"},
    {88, ePanelControl::eKnob, "Treble"},
    {85, ePanelControl::eKnob, "Presence"},
    {87, ePanelControl::eKnob, "Power"},
    {53, ePanelControl::eSwitch, "Power"},
    {31, ePanelControl::eKnob, "Variac"},
    {43, ePanelControl::eKnob, "Sag"},
    {79, ePanelControl::eKnob, "Response"},
    {80, ePanelControl::eKnob, "Bias"},
};

} // namespace

// No list of its own, hence the null pointer with length 0.
const tPanelTable BassmanSmallUI::c_aTable = {399, {-1, -1, -1, 3, 3, 9, 36, -1}, nullptr, 0};
const tPanelTable BassmanMidUI::c_aTable = {398, {40, 39, 42, -1, 31, 32, 33, -1}, kBassmanMidBindings, std::size(kBassmanMidBindings)};
const tPanelTable BassmanBigUI::c_aTable = {393, {40, 39, -1, 42, -1, 32, 33, -1}, kBassmanBigBindings, std::size(kBassmanBigBindings)};

} // namespace QZ::VANE::COMP
