/*
 * Describes the three panels as constant tables that tie control IDs on a form to parameters by
 * name. The names must equal those registered in SansAmpAU, spelling and spaces included.
 */
#include "src/components/SansAmp/SansAmpUI_COMP.h"

#include <iterator>

namespace QZ::VANE::COMP {

namespace {

const tPanelBinding kSansAmpMidBindings[] = {
    {53, ePanelControl::eKnob, "Volume"},
    {54, ePanelControl::eKnob, "Treble"},
    {55, ePanelControl::eKnob, "Bass"},
    {56, ePanelControl::eKnob, "Drive"},
    {42, ePanelControl::eKnob, "Lamp"},
    {57, ePanelControl::eKnob, "Amp"},
};

// Repeats the six rows of the mid panel and adds four, so a change to a shared control belongs in
// both tables.
const tPanelBinding kSansAmpBigBindings[] = {
    {53, ePanelControl::eKnob, "Volume"},
    {54, ePanelControl::eKnob, "Treble"},
    {55, ePanelControl::eKnob, "Bass"},
    {56, ePanelControl::eKnob, "Drive"},
    {42, ePanelControl::eKnob, "Lamp"},
    {57, ePanelControl::eKnob, "Amp"},
    {88, ePanelControl::eSwitch, "Clean"},
    {89, ePanelControl::eSwitch, "Cab&Mic"},
    {44, ePanelControl::eKnob, "Mic Position"},
    {47, ePanelControl::eKnob, "Hot"},
};

} // namespace

const tPanelTable SansAmpSmallUI::c_aTable = {297, {-1, -1, -1, 3, 3, 9, 37, -1}, nullptr, 0};
// std::size takes the row count from the array, so added rows are counted without further edits.
const tPanelTable SansAmpMidUI::c_aTable = {239, {31, 16, 1, -1, 3, 9, 49, -1}, kSansAmpMidBindings, std::size(kSansAmpMidBindings)};
const tPanelTable SansAmpBigUI::c_aTable = {69, {23, 24, -1, 1, -1, 9, 49, -1}, kSansAmpBigBindings, std::size(kSansAmpBigBindings)};

} // namespace QZ::VANE::COMP
