// The audio state of Split A and Split B, the parts that feed the two paths:
// two inputs, two outputs and the Mix's audio unit, through which they read
// the Dual Mono switch (null until a Mix registers: both channels then pass).
#pragma once

#include "src/components/Framework/ComponentAudioDataBase_COMP.h"

namespace QZ::VANE::COMP {

class ComponentAudio;

class SplitPathAudioData : public ComponentAudioDataBase<2, 2> {
public:
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}

    // Audio thread, once per block: the Mix's switch in its live data while
    // it is plugged in, else in its unit's internal copy; off without a Mix.
    bool isDualMono() const;
    // The Mix registers and unregisters here (the audio thread may read).
    void setMixAudio(ComponentAudio* mix);

    // Audio thread: output 0 from input `left`, output 1 from input `right`.
    int copyChannels(int left, int right, int frames);

    ComponentAudio* m_pMixAudio = nullptr; // not owned
};

// Split A and Split B keep the same state.
using SplitAAudioData = SplitPathAudioData;
using SplitBAudioData = SplitPathAudioData;

} // namespace QZ::VANE::COMP
