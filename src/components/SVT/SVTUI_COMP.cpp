/*
 * Static tables describe the amplifier's three panels, and each panel class passes its own to
 * TablePanelUI. Rows refer to parameters by the names SVTAU registers.
 */
#include "src/components/SVT/SVTUI_COMP.h"

#include <iterator>

namespace QZ::VANE::COMP {

namespace {

// Leaves out the graphic bands and "EQ Volume", though the "Graphic EQ" switch is here.
const tPanelBinding kSVTMidBindings[] = {
    {32, ePanelControl::eKnob, "Volume"},
    {40, ePanelControl::eKnob, "Gain"},
    {41, ePanelControl::eKnob, "Drive"},
    {44, ePanelControl::eKnob, "Bass"},
    {45, ePanelControl::eKnob, "Mid"},
    {46, ePanelControl::eKnob, "Mid Frequency"},
    {48, ePanelControl::eKnob, "Treble"},
    {114, ePanelControl::eSwitch, "Ultra Lo"},
    {112, ePanelControl::eSwitch, "Ultra Hi"},
    {115, ePanelControl::eSwitch, "Bright"},
    {113, ePanelControl::eSwitch, "Graphic EQ"},
};

// Control numbers belong to one form and cannot be copied across: 44 is "Bass" on the mid panel
// but "Drive" here. The 21 rows cover every parameter SVTAU adds itself.
const tPanelBinding kSVTBigBindings[] = {
    {33, ePanelControl::eKnob, "Volume"},
    {42, ePanelControl::eKnob, "Gain"},
    {44, ePanelControl::eKnob, "Drive"},
    {45, ePanelControl::eKnob, "Bass"},
    {46, ePanelControl::eKnob, "Mid"},
    {48, ePanelControl::eKnob, "Mid Frequency"},
    {49, ePanelControl::eKnob, "Treble"},
    {117, ePanelControl::eSwitch, "Ultra Lo"},
    {120, ePanelControl::eSwitch, "Ultra Hi"},
    {118, ePanelControl::eSwitch, "Bright"},
    {119, ePanelControl::eSwitch, "Graphic EQ"},
    {34, ePanelControl::eKnob, "40 Hz"},
    {35, ePanelControl::eKnob, "90 Hz"},
    {36, ePanelControl::eKnob, "180 Hz"},
    {37, ePanelControl::eKnob, "300 Hz"},
    {61, ePanelControl::eKnob, "500 Hz"},
    {62, ePanelControl::eKnob, "1 kHz"},
    {63, ePanelControl::eKnob, "2 kHz"},
    {64, ePanelControl::eKnob, "4 kHz"},
    {65, ePanelControl::eKnob, "10 kHz"},
    {66, ePanelControl::eKnob, "EQ Volume"},
};

} // namespace

// The small panel has no rows, hence null and 0. The other two take their count from std::size, so
// it follows when rows are added.
const tPanelTable SVTSmallUI::c_aTable = {352, {-1, -1, -1, 3, -1, 9, 36, -1}, nullptr, 0};
const tPanelTable SVTMidUI::c_aTable = {351, {23, 21, 1, -1, 3, 9, 47, -1}, kSVTMidBindings, std::size(kSVTMidBindings)};
const tPanelTable SVTBigUI::c_aTable = {346, {23, 21, -1, 1, -1, 9, 47, -1}, kSVTBigBindings, std::size(kSVTBigBindings)};

} // namespace QZ::VANE::COMP
