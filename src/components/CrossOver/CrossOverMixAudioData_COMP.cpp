/*
 * Carries the crossover frequency to A's filter, whichever arrives first, the value or the link to
 * A.
 */
#include "src/components/CrossOver/CrossOverMixAudioData_COMP.h"

namespace QZ::VANE::COMP {

void CrossOverMixAudioData::initData()
{
    m_aMixer.init(QZ::DSP::SplitMixer::kBandsScale);
    m_fFrequency = 0.5f;
    // Until A is linked, setFrequency only stores its value.
    m_pAData = nullptr;
}

void CrossOverMixAudioData::setFrequency(float v)
{
    m_fFrequency = v;
    if (m_pAData != nullptr)
        m_pAData->m_aFilter.setCoefficient(m_pAData->m_aFilter.coefficientFor(v));
}

void CrossOverMixAudioData::setAAudioData(CrossOverAAudioData* a)
{
    m_pAData = a;
    if (a != nullptr)
        setFrequency(m_fFrequency);
}

} // namespace QZ::VANE::COMP
