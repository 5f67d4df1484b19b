/*
 * Holds the constant tables that the three panel classes pass to TablePanelUI. The binding names
 * repeat those registered by DistortionAU, so a renamed parameter must be changed here too.
 */
#include "src/components/Distortion/DistortionUI_COMP.h"

#include <iterator>

namespace QZ::VANE::COMP {

namespace {

const tPanelBinding kDistortionMidBindings[] = {
    {7, ePanelControl::eKnob, "Volume"},
    {4, ePanelControl::eKnob, "Tone"},
    {10, ePanelControl::eKnob, "Distortion"},
};

// The first three rows repeat the mid panel's; the tone controls appear only here.
const tPanelBinding kDistortionBigBindings[] = {
    {7, ePanelControl::eKnob, "Volume"},
    {4, ePanelControl::eKnob, "Tone"},
    {10, ePanelControl::eKnob, "Distortion"},
    {16, ePanelControl::eKnob, "Bass"},
    {14, ePanelControl::eKnob, "Mid"},
    {18, ePanelControl::eKnob, "Treble"},
};

} // namespace

const tPanelTable DistortionSmallUI::c_aTable = {85, {-1, -1, -1, 3, -1, 9, 37, -1}, nullptr, 0};
// std::size keeps the row count in step with the binding array.
const tPanelTable DistortionMidUI::c_aTable = {84, {31, 5, 1, -1, 3, 9, 51, -1}, kDistortionMidBindings, std::size(kDistortionMidBindings)};
const tPanelTable DistortionBigUI::c_aTable = {81, {26, 5, -1, 1, -1, 9, 55, -1}, kDistortionBigBindings, std::size(kDistortionBigBindings)};

} // namespace QZ::VANE::COMP
