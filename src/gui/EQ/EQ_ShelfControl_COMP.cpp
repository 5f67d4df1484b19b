/*
 * Supplies the handle-curve base with its four parameter names and, through m_pUnit, with the
 * unit's dirty flag and curve. setComponent stores the pointer before attach, so hasAudioUnit
 * already answers for the new unit there.
 */
#include "src/gui/EQ/EQ_ShelfControl_COMP.h"

#include "src/components/EQ_Shelf/EQ_ShelfAU_COMP.h"

namespace QZ::VANE::COMP {

EQ_ShelfControl::EQ_ShelfControl()
    : EQHandleControl({"Lo Gain", "Hi Gain", "Lo Freq", "Hi Freq"}, false)
{
}

void EQ_ShelfControl::doRegister() { addControlClass(&getClassID, &createControl); }

void EQ_ShelfControl::setComponent(EQ_ShelfAU* unit, QZ::RTAS::Synth* host)
{
    m_pUnit = unit;
    attach(unit, host);
}

bool EQ_ShelfControl::isCurveDirty() { return m_pUnit->getFilterCurveDirty(); }

void EQ_ShelfControl::readCurve(unsigned* values, unsigned width, unsigned height)
{
    m_pUnit->getFilterCurve(values, width, height);
}

} // namespace QZ::VANE::COMP
