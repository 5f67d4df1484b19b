// CrossOver B's audio state: two inputs and two outputs, nothing else.
#pragma once

#include "src/components/Framework/ComponentAudioDataBase_COMP.h"

namespace QZ::VANE::COMP {

class CrossOverBAudioData : public ComponentAudioDataBase<2, 2> {
public:
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}
};

} // namespace QZ::VANE::COMP
