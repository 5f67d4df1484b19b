// The V6Amp output stage with its standard parameter list, for hosts of the
// DSP library outside the rack: Drive.
#pragma once

#include "dsp/src/StandardEffectBase_DSP.h"
#include "dsp/src/V6Amp_DSP.h"

namespace QZ::DSP {

class StandardV6Amp : public StandardEffectBase<V6Amp> {
public:
    void addParameters() override;
};

} // namespace QZ::DSP
