/*
 * Lists which control on each panel form works which parameter. The names must match those
 * registered in BigFuzzPsiAU::registerParameters.
 */
#include "src/components/BigFuzzPsi/BigFuzzPsiUI_COMP.h"

#include <iterator>

namespace QZ::VANE::COMP {

namespace {

const tPanelBinding kBigFuzzPsiMidBindings[] = {
    {8, ePanelControl::eKnob, "Volume"},
    {7, ePanelControl::eKnob, "Sustain"},
    {10, ePanelControl::eKnob, "Tone"},
    {11, ePanelControl::eKnob, "Lamp"},
};

// Repeats the four mid bindings with the same control numbers and adds "Bass" and "Treble".
const tPanelBinding kBigFuzzPsiBigBindings[] = {
    {8, ePanelControl::eKnob, "Volume"},
    {7, ePanelControl::eKnob, "Sustain"},
    {10, ePanelControl::eKnob, "Tone"},
    {11, ePanelControl::eKnob, "Lamp"},
    {17, ePanelControl::eKnob, "Bass"},
    {14, ePanelControl::eKnob, "Treble"},
};

} // namespace

const tPanelTable BigFuzzPsiSmallUI::c_aTable = {190, {-1, -1, -1, 3, 3, 9, 37, -1}, nullptr, 0};
// std::size takes the length from the array, so an added binding is counted without a change here.
const tPanelTable BigFuzzPsiMidUI::c_aTable = {189, {45, 9, 1, -1, 3, 53, 49, -1}, kBigFuzzPsiMidBindings, std::size(kBigFuzzPsiMidBindings)};
const tPanelTable BigFuzzPsiBigUI::c_aTable = {138, {45, 9, -1, 1, -1, 53, 49, -1}, kBigFuzzPsiBigBindings, std::size(kBigFuzzPsiBigBindings)};

} // namespace QZ::VANE::COMP
