// The Electric Lady flanger with its standard parameter list (Rate, Depth, Color, Static, Tempo Sync, Invert, Rotate, DryWet), for hosts of the DSP library outside the rack.
#pragma once

#include "dsp/src/ViveziRerereda_DSP.h"
#include "dsp/src/StandardEffectBase_DSP.h"

namespace QZ::DSP {

class StandardViveziRerereda : public StandardEffectBase<ViveziRerereda> {
public:
    void addParameters() override;
};

} // namespace QZ::DSP
