/*
 * Holds the Cat's panels as data: each table names a form and the bindings that tie a control
 * number to a parameter name, spelled as CatAU registers it.
 */
#include "src/components/Cat/CatUI_COMP.h"

#include <iterator>

namespace QZ::VANE::COMP {

namespace {

const tPanelBinding kCatMidBindings[] = {
    {8, ePanelControl::eKnob, "Volume"},
    {12, ePanelControl::eKnob, "Distortion"},
    {45, ePanelControl::eKnob, "Lamp"},
    {10, ePanelControl::eKnob, "Filter"},
};

// The four controls shared with the mid panel keep their numbers here.
const tPanelBinding kCatBigBindings[] = {
    {8, ePanelControl::eKnob, "Volume"},
    {12, ePanelControl::eKnob, "Distortion"},
    {45, ePanelControl::eKnob, "Lamp"},
    {14, ePanelControl::eKnob, "Bass"},
    {17, ePanelControl::eKnob, "Balls"},
    {19, ePanelControl::eKnob, "Treble"},
    {10, ePanelControl::eKnob, "Filter"},
    {18, ePanelControl::eKnob, "Tone"},
};

} // namespace

// Without bindings the pointer is null and the count 0. The form numbers 77, 130 and 104 also
// stand in Cat::c_aIdentity, so change both together.
const tPanelTable CatSmallUI::c_aTable = {77, {-1, -1, -1, 3, 3, 9, 36, -1}, nullptr, 0};
const tPanelTable CatMidUI::c_aTable = {130, {39, 20, 1, -1, 3, 9, 78, -1}, kCatMidBindings, std::size(kCatMidBindings)};
const tPanelTable CatBigUI::c_aTable = {104, {40, 20, -1, 1, -1, 9, 47, -1}, kCatBigBindings, std::size(kCatBigBindings)};

} // namespace QZ::VANE::COMP
