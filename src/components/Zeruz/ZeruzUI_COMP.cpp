/*
 * Holds the constant tables that the three panel classes hand to their shared base. A binding row
 * pairs a number with a control kind and a name, and a panel table ends with a pointer to its rows
 * and their count.
 */
#include "src/components/Zeruz/ZeruzUI_COMP.h"

#include <iterator>

namespace QZ::VANE::COMP {

namespace {

const tPanelBinding kZeruzMidBindings[] = {
    {79, ePanelControl::eKnob, "Bright Volume"},
    {80, ePanelControl::eKnob, "Warm Volume"},
    {81, ePanelControl::eKnob, "Bass"},
    {83, ePanelControl::eKnob, "Mid"},
    {82, ePanelControl::eKnob, "Treble"},
    {84, ePanelControl::eKnob, "Presence"},
};

// Two rows are named "Power", a knob and a switch, so a name alone does not identify a row.
const tPanelBinding kZeruzBigBindings[] = {
    {89, ePanelControl::eKnob, "Bright Volume"},
    {90, ePanelControl::eKnob, "Warm Volume"},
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

// Without rows the pointer is null and the count has to stay 0.
const tPanelTable ZeruzSmallUI::c_aTable = {289, {-1, -1, -1, 3, 3, 9, 36, -1}, nullptr, 0};
const tPanelTable ZeruzMidUI::c_aTable = {298, {40, 39, 42, -1, 31, 32, 33, -1}, kZeruzMidBindings, std::size(kZeruzMidBindings)};
const tPanelTable ZeruzBigUI::c_aTable = {290, {40, 39, -1, 42, -1, 32, 33, -1}, kZeruzBigBindings, std::size(kZeruzBigBindings)};

} // namespace QZ::VANE::COMP
