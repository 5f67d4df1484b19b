/*
 * Ties the handle-curve base to one unit, passing on the unit's dirty flag and curve values. Both
 * reads go through m_pUnit, so setComponent must have stored a non-null unit before the first one.
 */
#include "src/gui/EQ/EQ_ParamControl_COMP.h"

#include "src/components/EQ_Param/EQ_ParamAU_COMP.h"

namespace QZ::VANE::COMP {

EQ_ParamControl::EQ_ParamControl()
    : EQHandleControl({"Gain 1", "Gain 2", "Freq 1", "Freq 2"}, true)
{
}

void EQ_ParamControl::doRegister() { addControlClass(&getClassID, &createControl); }

void EQ_ParamControl::setComponent(EQ_ParamAU* unit, QZ::RTAS::Synth* host)
{
    m_pUnit = unit;
    attach(unit, host);
}

bool EQ_ParamControl::isCurveDirty() { return m_pUnit->getFilterCurveDirty(); }

void EQ_ParamControl::readCurve(unsigned* values, unsigned width, unsigned height)
{
    m_pUnit->getFilterCurve(values, width, height);
}

} // namespace QZ::VANE::COMP
