// The Vizoda Rive phaser with its standard parameter list (Rate, Tempo Sync, Depth, Frequency, Color, DryWet, Notches, Invert, Rotate), for hosts of the DSP library outside the rack.
#pragma once

#include "dsp/src/PhaserMXR_DSP.h"
#include "dsp/src/StandardEffectBase_DSP.h"

namespace QZ::DSP {

class StandardPhaserMXR : public StandardEffectBase<PhaserMXR> {
public:
    void addParameters() override;
};

} // namespace QZ::DSP
