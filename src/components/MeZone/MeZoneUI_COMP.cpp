/*
 * Holds the constant tables from which the three panels are built. A panel class passes its table
 * to TablePanelUI, and the table names the form and the controls bound to parameters.
 */
#include "src/components/MeZone/MeZoneUI_COMP.h"

#include <iterator>

namespace QZ::VANE::COMP {

namespace {

// The names must match those MeZoneAU registers. Control numbers do not follow the row order:
// Treble is 54, between Volume and Bass.
const tPanelBinding kMeZoneMidBindings[] = {
    {53, ePanelControl::eKnob, "Volume"},
    {55, ePanelControl::eKnob, "Bass"},
    {56, ePanelControl::eKnob, "Mid"},
    {57, ePanelControl::eKnob, "Mid Freq"},
    {54, ePanelControl::eKnob, "Treble"},
    {58, ePanelControl::eKnob, "Distortion"},
};

const tPanelBinding kMeZoneBigBindings[] = {
    {53, ePanelControl::eKnob, "Volume"},
    {55, ePanelControl::eKnob, "Bass"},
    {56, ePanelControl::eKnob, "Mid"},
    {57, ePanelControl::eKnob, "Mid Freq"},
    {54, ePanelControl::eKnob, "Treble"},
    {58, ePanelControl::eKnob, "Distortion"},
    {44, ePanelControl::eKnob, "Pre Bass"},
    {48, ePanelControl::eKnob, "Pre Mid-Q"},
    {50, ePanelControl::eKnob, "Pre Mid Freq"},
    {47, ePanelControl::eKnob, "Pre Treble"},
};

} // namespace

// No bindings here, hence the null list with count 0; the other two take their count from the
// array.
const tPanelTable MeZoneSmallUI::c_aTable = {317, {-1, -1, -1, 3, 3, 9, 37, -1}, nullptr, 0};
const tPanelTable MeZoneMidUI::c_aTable = {316, {31, 16, 1, -1, 3, 9, 49, -1}, kMeZoneMidBindings, std::size(kMeZoneMidBindings)};
const tPanelTable MeZoneBigUI::c_aTable = {311, {23, 24, -1, 1, -1, 9, 49, -1}, kMeZoneBigBindings, std::size(kMeZoneBigBindings)};

} // namespace QZ::VANE::COMP
