/*
 * Describes the three panels as constant tables that pair control numbers on a form with parameter
 * names. Each name must match one registered by ZedavedoAU.
 */
#include "src/components/Zedavedo/ZedavedoUI_COMP.h"

#include <iterator>

namespace QZ::VANE::COMP {

namespace {

const tPanelBinding kZedavedoMidBindings[] = {
    {4, ePanelControl::eKnob, "Volume"},
    {7, ePanelControl::eKnob, "Tone"},
    {52, ePanelControl::eKnob, "Drive"},
    {63, ePanelControl::eKnob, "Lamp"},
};

// Control numbers belong to their form: Drive is 52 on the mid form but 11 here.
const tPanelBinding kZedavedoBigBindings[] = {
    {4, ePanelControl::eKnob, "Volume"},
    {7, ePanelControl::eKnob, "Tone"},
    {11, ePanelControl::eKnob, "Drive"},
    {8, ePanelControl::eKnob, "Bass"},
    {17, ePanelControl::eKnob, "Clean"},
    {14, ePanelControl::eKnob, "Bright"},
    {63, ePanelControl::eKnob, "Lamp"},
};

} // namespace

// The leading number is the form, and 75, 74 and 71 must match Zedavedo::c_aIdentity. The small
// panel has no bindings, hence the null pointer with count 0.
const tPanelTable ZedavedoSmallUI::c_aTable = {75, {-1, -1, -1, 3, -1, 9, 37, -1}, nullptr, 0};
const tPanelTable ZedavedoMidUI::c_aTable = {74, {31, 16, 1, -1, 3, 9, 49, -1}, kZedavedoMidBindings, std::size(kZedavedoMidBindings)};
const tPanelTable ZedavedoBigUI::c_aTable = {71, {23, 24, -1, 1, -1, 9, 49, -1}, kZedavedoBigBindings, std::size(kZedavedoBigBindings)};

} // namespace QZ::VANE::COMP
