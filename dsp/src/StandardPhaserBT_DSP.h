// The phaser with its standard parameter list (Rate, Color, Tempo Sync, Invert, Notches, Min and Max Frequency, Rotate, DryWet), for hosts of the DSP library outside the rack.
#pragma once

#include "dsp/src/VanePhaserBT_DSP.h"
#include "dsp/src/StandardEffectBase_DSP.h"

namespace QZ::DSP {

class StandardPhaserBT : public StandardEffectBase<VanePhaserBT> {
public:
    void addParameters() override;
};

} // namespace QZ::DSP
