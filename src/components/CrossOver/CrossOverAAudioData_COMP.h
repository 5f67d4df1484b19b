// CrossOver A's audio state: two inputs, four outputs (0/1 the low band,
// 2/3 the high band) and the band-split filter, whose coefficient the Mix
// writes.
#pragma once

#include "dsp/src/CrossOverFilter_DSP.h"
#include "src/components/Framework/ComponentAudioDataBase_COMP.h"

namespace QZ::VANE::COMP {

class CrossOverAAudioData : public ComponentAudioDataBase<2, 4> {
public:
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}

    // Run by the audio unit's init on its internal copy.
    void initData() { m_aFilter.init(); }

    QZ::DSP::CrossOverFilter& getKernel() { return m_aFilter; }

    QZ::DSP::CrossOverFilter m_aFilter;
};

} // namespace QZ::VANE::COMP
