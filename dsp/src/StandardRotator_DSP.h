// The rotary speaker with its standard parameter list, for hosts of the DSP
// library outside the rack: speed switch, wet, balance, pan, distance, tone,
// and each rotor's slow and fast speed, acceleration and spread.
#pragma once

#include "dsp/src/Rotator_DSP.h"
#include "dsp/src/StandardEffectBase_DSP.h"

namespace QZ::DSP {

class StandardRotator : public StandardEffectBase<Rotator> {
public:
    void addParameters() override;
};

} // namespace QZ::DSP
