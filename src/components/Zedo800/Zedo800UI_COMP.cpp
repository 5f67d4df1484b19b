/*
 * Lays out the amplifier's three panels as constant tables, each tying control numbers on one form
 * to parameter names registered by Zedo800AU.
 */
#include "src/components/Zedo800/Zedo800UI_COMP.h"

#include <iterator>

namespace QZ::VANE::COMP {

namespace {

// Seven of the twelve parameters appear here; Power, Variac, Sag, Response and Bias are left to
// the big panel.
const tPanelBinding kZedo800MidBindings[] = {
    {46, ePanelControl::eKnob, "Pre Amp Volume"},
    {47, ePanelControl::eKnob, "Master Volume"},
    {48, ePanelControl::eKnob, "Bass"},
    {49, ePanelControl::eKnob, "Mid"},
    {50, ePanelControl::eKnob, "Treble"},
    {51, ePanelControl::eKnob, "Presence"},
    {104, ePanelControl::eSwitch, "Boost"},
};

// Thirteen bindings serve twelve parameters, because "Power" is bound to both knob 87 and switch
// 53. Pre Amp Volume is control 44 here and 46 on the mid form.
const tPanelBinding kZedo800BigBindings[] = {
    {44, ePanelControl::eKnob, "Pre Amp Volume"},
    {47, ePanelControl::eKnob, "Master Volume"},
    {48, ePanelControl::eKnob, "Bass"},
    {49, ePanelControl::eKnob, "Mid"},
    {50, ePanelControl::eKnob, "Treble"},
    {51, ePanelControl::eKnob, "Presence"},
    {87, ePanelControl::eKnob, "Power"},
    {53, ePanelControl::eSwitch, "Power"},
    {31, ePanelControl::eKnob, "Variac"},
    {43, ePanelControl::eKnob, "Sag"},
    {79, ePanelControl::eKnob, "Response"},
    {80, ePanelControl::eKnob, "Bias"},
    {104, ePanelControl::eSwitch, "Boost"},
};

} // namespace

// Forms 359, 358 and 353 must agree with Zedo800::c_aIdentity. std::size keeps the counts right
// when a binding is added.
const tPanelTable Zedo800SmallUI::c_aTable = {359, {-1, -1, -1, 3, 3, 9, 36, -1}, nullptr, 0};
const tPanelTable Zedo800MidUI::c_aTable = {358, {40, 39, 42, -1, 31, 32, 33, -1}, kZedo800MidBindings, std::size(kZedo800MidBindings)};
const tPanelTable Zedo800BigUI::c_aTable = {353, {40, 39, -1, 42, -1, 32, 33, -1}, kZedo800BigBindings, std::size(kZedo800BigBindings)};

} // namespace QZ::VANE::COMP
