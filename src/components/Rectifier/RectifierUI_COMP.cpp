/*
 * Static tables describe the three panels, and the constructors in the header hand them to
 * TablePanelUI. A binding row joins a control number and kind to a parameter name.
 */
#include "src/components/Rectifier/RectifierUI_COMP.h"

#include <iterator>

namespace QZ::VANE::COMP {

namespace {

// The names are matched as text, so a renamed parameter needs its rows changed here too.
const tPanelBinding kRectifierMidBindings[] = {
    {4, ePanelControl::eKnob, "Master"},
    {7, ePanelControl::eKnob, "Gain"},
    {10, ePanelControl::eKnob, "Bass"},
    {14, ePanelControl::eKnob, "Mid"},
    {15, ePanelControl::eKnob, "Treble"},
    {17, ePanelControl::eKnob, "Presence"},
    {35, ePanelControl::eSwitch, "Clean"},
    {36, ePanelControl::eSwitch, "Raw"},
    {37, ePanelControl::eSwitch, "Vintage"},
    {38, ePanelControl::eSwitch, "Modern"},
};

// Repeats the ten mid rows under the same numbers and adds six. "Power" stands twice, as knob 87
// and as switch 53.
const tPanelBinding kRectifierBigBindings[] = {
    {4, ePanelControl::eKnob, "Master"},
    {7, ePanelControl::eKnob, "Gain"},
    {10, ePanelControl::eKnob, "Bass"},
    {14, ePanelControl::eKnob, "Mid"},
    {15, ePanelControl::eKnob, "Treble"},
    {17, ePanelControl::eKnob, "Presence"},
    {87, ePanelControl::eKnob, "Power"},
    {53, ePanelControl::eSwitch, "Power"},
    {35, ePanelControl::eSwitch, "Clean"},
    {36, ePanelControl::eSwitch, "Raw"},
    {37, ePanelControl::eSwitch, "Vintage"},
    {38, ePanelControl::eSwitch, "Modern"},
    {31, ePanelControl::eKnob, "Variac"},
    {29, ePanelControl::eKnob, "Sag"},
    {34, ePanelControl::eKnob, "Response"},
    {39, ePanelControl::eKnob, "Bias"},
};

} // namespace

// The leading 80, 79 and 76 also stand in Rectifier::c_aIdentity and must agree with it. No rows
// means a null pointer with count 0.
const tPanelTable RectifierSmallUI::c_aTable = {80, {-1, -1, -1, 3, -1, 9, 36, -1}, nullptr, 0};
const tPanelTable RectifierMidUI::c_aTable = {79, {23, 24, 1, -1, 3, 9, 33, -1}, kRectifierMidBindings, std::size(kRectifierMidBindings)};
const tPanelTable RectifierBigUI::c_aTable = {76, {23, 24, -1, 1, -1, 9, 42, -1}, kRectifierBigBindings, std::size(kRectifierBigBindings)};

} // namespace QZ::VANE::COMP
