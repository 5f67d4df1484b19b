#include "src/components/AmpAnalyser/AmpAnalyserAudioData_COMP.h"

#include "src/components/Framework/Modulator_COMP.h"

#include <vector>

namespace QZ::VANE::COMP {

void AmpAnalyserAudioData::setSampleRate(float sampleRate, int controlPeriod)
{
    setKernelSampleRate(sampleRate, controlPeriod);
    m_aKernel.setParamAttack(0.3f);    // opens over 1.585 ms
    m_aKernel.setParamHold(0.0f);      // closes 0.1 s after the level fell
    m_aKernel.setParamRelease(0.5f);   // 10 per second
    m_aKernel.setParamThreshold(0.5f); // 0.001 on left^2 + right^2 (-30 dB on one channel)
}

void AmpAnalyserAudioData::process(int frames)
{
    if (frames <= 0)
        return;
    // The detector's gated signal is not used: the input passes on as it
    // is, copied in the detector's pass over it.
    const float* in[2] = {m_pInputs[0], m_pInputs[1]};
    m_aKernel.followBuffer(in, m_pOutputs, frames);
}

void AmpAnalyserAudioData::onControlRate()
{
    m_aKernel.onControlRate();
    const std::vector<Modulator*>* modulators = getModulators();
    if (modulators != nullptr && !modulators->empty())
        modulators->front()->setValue(m_aKernel.getState() != QZ::DSP::NoiseGate::eReleasing ? 1.0f : 0.0f);
}

} // namespace QZ::VANE::COMP
