/*
 * Turns the kernel's gain reduction from decibels into the linear gain the meter uses.
 */
#include "src/components/TubeCompressor/TubeCompressorAudioData_COMP.h"

#include "dsp/src/ExpTable_DSP.h"

namespace QZ::VANE::COMP {

float TubeCompressorAudioData::getGainLevel() const
{
    return QZ::DSP::ExpTable::getGainFromDB(m_aKernel.getGainReduction());
}

} // namespace QZ::VANE::COMP
