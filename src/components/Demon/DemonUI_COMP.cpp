/*
 * Describes the pedal's three panels as data: each table names a form, its header controls and a
 * list that binds control IDs to parameter names. The names must match those registered in
 * DemonAU.
 */
#include "src/components/Demon/DemonUI_COMP.h"

#include <iterator>

namespace QZ::VANE::COMP {

namespace {

const tPanelBinding kDemonMidBindings[] = {
    {71, ePanelControl::eKnob, "Volume"},
    {72, ePanelControl::eKnob, "Gain"},
    {73, ePanelControl::eKnob, "Bass"},
    {74, ePanelControl::eKnob, "Mid"},
    {75, ePanelControl::eKnob, "Treble"},
    {39, ePanelControl::eSwitch, "Scoop"},
    {42, ePanelControl::eKnob, "Lamp"},
};

// IDs count per form: Scoop is control 43 here but 39 on the mid form.
const tPanelBinding kDemonBigBindings[] = {
    {71, ePanelControl::eKnob, "Volume"},
    {72, ePanelControl::eKnob, "Gain"},
    {73, ePanelControl::eKnob, "Bass"},
    {74, ePanelControl::eKnob, "Mid"},
    {75, ePanelControl::eKnob, "Treble"},
    {43, ePanelControl::eSwitch, "Scoop"},
    {42, ePanelControl::eKnob, "Lamp"},
    {44, ePanelControl::eKnob, "Bottom Freq"},
    {47, ePanelControl::eKnob, "Boost Freq"},
    {48, ePanelControl::eKnob, "Bass Freq"},
    {50, ePanelControl::eKnob, "Mid Freq"},
    {51, ePanelControl::eKnob, "Treble Freq"},
    {52, ePanelControl::eKnob, "Bright Freq"},
};

} // namespace

const tPanelTable DemonSmallUI::c_aTable = {146, {-1, -1, -1, 3, 3, 9, 37, -1}, nullptr, 0};
// Reading the header slots in order: preset name 31, preset menu 16, to small 1, to big 3, delete
// 9, on/off 49. The -1 for "to mid" fits a panel that is already mid.
const tPanelTable DemonMidUI::c_aTable = {113, {31, 16, 1, -1, 3, 9, 49, -1}, kDemonMidBindings, std::size(kDemonMidBindings)};
const tPanelTable DemonBigUI::c_aTable = {139, {23, 24, -1, 1, -1, 9, 49, -1}, kDemonBigBindings, std::size(kDemonBigBindings)};

} // namespace QZ::VANE::COMP
