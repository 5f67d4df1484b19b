/*
 * Describes the amplifier's panels as constant data. A binding pairs a control number with a kind
 * of control and a parameter name, and a panel table joins a form ID, eight slot numbers and the
 * bindings with their count. The constructors in the header hand these tables to TablePanelUI.
 */
#include "src/components/Fender/FenderUI_COMP.h"

#include <iterator>

namespace QZ::VANE::COMP {

namespace {

// The names must match those given in FenderAU::registerParameters. Controls found on both panels
// have the same numbers in both tables.
const tPanelBinding kFenderMidBindings[] = {
    {10, ePanelControl::eKnob, "Volume"},
    {14, ePanelControl::eKnob, "Bass"},
    {11, ePanelControl::eKnob, "Mid"},
    {13, ePanelControl::eKnob, "Treble"},
    {17, ePanelControl::eKnob, "Reverb Volume"},
    {15, ePanelControl::eKnob, "Vibrato Intensity"},
    {25, ePanelControl::eKnob, "Vibrato Speed"},
    {85, ePanelControl::eSwitch, "Vibrato"},
    {83, ePanelControl::eSwitch, "Bright"},
    {84, ePanelControl::eSwitch, "Reverb On"},
};

// "Power" is bound twice, to knob 87 and switch 93, so two controls drive one parameter.
const tPanelBinding kFenderBigBindings[] = {
    {10, ePanelControl::eKnob, "Volume"},
    {14, ePanelControl::eKnob, "Bass"},
    {11, ePanelControl::eKnob, "Mid"},
    {13, ePanelControl::eKnob, "Treble"},
    {31, ePanelControl::eKnob, "Variac"},
    {43, ePanelControl::eKnob, "Sag"},
    {79, ePanelControl::eKnob, "Response"},
    {80, ePanelControl::eKnob, "Bias"},
    {17, ePanelControl::eKnob, "Reverb Volume"},
    {81, ePanelControl::eKnob, "Reverb Time"},
    {82, ePanelControl::eKnob, "Reverb Size"},
    {15, ePanelControl::eKnob, "Vibrato Intensity"},
    {25, ePanelControl::eKnob, "Vibrato Speed"},
    {85, ePanelControl::eSwitch, "Vibrato"},
    {83, ePanelControl::eSwitch, "Bright"},
    {87, ePanelControl::eKnob, "Power"},
    {93, ePanelControl::eSwitch, "Power"},
    {84, ePanelControl::eSwitch, "Reverb On"},
};

} // namespace

// The form IDs 183, 181 and 182 appear again in Fender::c_aIdentity and must agree with it.
const tPanelTable FenderSmallUI::c_aTable = {183, {-1, -1, -1, 3, -1, 9, 36, -1}, nullptr, 0};
const tPanelTable FenderMidUI::c_aTable = {181, {40, 39, 42, -1, 31, 32, 33, -1}, kFenderMidBindings, std::size(kFenderMidBindings)};
const tPanelTable FenderBigUI::c_aTable = {182, {40, 39, -1, 42, -1, 32, 33, -1}, kFenderBigBindings, std::size(kFenderBigBindings)};

} // namespace QZ::VANE::COMP
