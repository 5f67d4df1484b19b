/*
 * Holds the constant tables that the three panel classes pass to TablePanelUI. The binding strings
 * match the parameter names FuzzAceAU registers, so a rename has to be made in both places.
 */
#include "src/components/FuzzAce/FuzzAceUI_COMP.h"

#include <iterator>

namespace QZ::VANE::COMP {

namespace {

const tPanelBinding kFuzzAceMidBindings[] = {
    {8, ePanelControl::eKnob, "Volume"},
    {10, ePanelControl::eKnob, "Fuzz"},
    {42, ePanelControl::eKnob, "Lamp"},
};

const tPanelBinding kFuzzAceBigBindings[] = {
    {8, ePanelControl::eKnob, "Volume"},
    {10, ePanelControl::eKnob, "Fuzz"},
    {42, ePanelControl::eKnob, "Lamp"},
    {18, ePanelControl::eKnob, "Bass"},
    {19, ePanelControl::eKnob, "Treble"},
};

} // namespace

// 56, 187 and 188 recur in FuzzAce::c_aIdentity and must stay equal. With no binding list the
// count is 0.
const tPanelTable FuzzAceSmallUI::c_aTable = {56, {-1, -1, -1, 3, 3, 9, 37, -1}, nullptr, 0};
const tPanelTable FuzzAceMidUI::c_aTable = {187, {31, 5, 1, -1, 3, 9, 51, -1}, kFuzzAceMidBindings, std::size(kFuzzAceMidBindings)};
const tPanelTable FuzzAceBigUI::c_aTable = {188, {31, 5, -1, 1, -1, 9, 51, -1}, kFuzzAceBigBindings, std::size(kFuzzAceBigBindings)};

} // namespace QZ::VANE::COMP
