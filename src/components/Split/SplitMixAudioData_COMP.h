// The audio state of a Split Mix: four inputs (0/1 the end of path B, 2/3
// the end of path A), two outputs and the mix engine with its gain ramp,
// balances, crossfade, phase factor and the dual-mono flag.
#pragma once

#include "dsp/src/SplitMixer_DSP.h"
#include "src/components/Framework/ComponentAudioDataBase_COMP.h"

namespace QZ::VANE::COMP {

class SplitMixAudioData : public ComponentAudioDataBase<4, 2> {
public:
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}

    // Run by the audio unit's init on its internal copy.
    void initData() { m_aMixer.init(QZ::DSP::SplitMixer::kCopiesScale); }

    QZ::DSP::SplitMixer& getKernel() { return m_aMixer; }
    const QZ::DSP::SplitMixer& getKernel() const { return m_aMixer; }

    alignas(16) QZ::DSP::SplitMixer m_aMixer;
};

} // namespace QZ::VANE::COMP
