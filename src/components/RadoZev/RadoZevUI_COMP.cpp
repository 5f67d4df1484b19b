/*
 * Describes the amplifier's two panels as constant tables and reverses the drag of the mode
 * selector.
 */
#include "src/components/RadoZev/RadoZevUI_COMP.h"

#include "xgl/src/Controls/SelectorControl_XGL.h"

#include <iterator>

namespace QZ::VANE::COMP {

namespace {

// The names must match those RadoZevAU registers, such as "Ensemble Mode".
const tPanelBinding kRadoZevMidBindings[] = {
    {16, ePanelControl::eKnob, "Volume"},
    {7, ePanelControl::eKnob, "Bass"},
    {10, ePanelControl::eKnob, "Mid"},
    {11, ePanelControl::eKnob, "Treble"},
    {71, ePanelControl::eSwitch, "Bright"},
    {17, ePanelControl::eKnob, "Rate"},
    {13, ePanelControl::eKnob, "Depth"},
    {26, ePanelControl::eKnob, "Ensemble Mode"},
};

} // namespace

const tPanelTable RadoZevSmallUI::c_aTable = {337, {-1, -1, -1, 3, -1, 9, 47, -1}, nullptr, 0};
const tPanelTable RadoZevMidUI::c_aTable = {336, {23, 21, 1, -1, -1, 9, 70, -1}, kRadoZevMidBindings, std::size(kRadoZevMidBindings)};

bool RadoZevMidUI::init()
{
    const bool ok = TablePanelUI::init();
    // Done after the base init has run; a control that is absent or of another type fails the cast
    // and is left alone.
    if (auto* mode = dynamic_cast<QZ::XGL::SelectorControl*>(getControl(26)))
        mode->setDragScale(-1.0f);
    return ok;
}

} // namespace QZ::VANE::COMP
