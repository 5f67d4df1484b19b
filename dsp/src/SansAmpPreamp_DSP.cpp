/*
 * Resets the preamp: initLimits() leaves stage B's limits at 0 for the owner to set, while clear()
 * empties only signal state.
 */
#include "dsp/src/SansAmpPreamp_DSP.h"

namespace QZ::DSP {

void SansAmpPreamp::initLimits()
{
    m_aUpper.fill(0.0f);
    m_aLower.fill(0.0f);
    m_aUpper[0] = c_fUpperA;
    m_aLower[0] = c_fLowerA;
}

void SansAmpPreamp::clear()
{
    m_aDrive.clear();
    m_aDecimator.clear();
    m_vInput = Vec4::zero();
    m_vE = Vec4::zero();
    m_vF = Vec4::zero();
    m_fInterStage = 0.0f;
}

} // namespace QZ::DSP
