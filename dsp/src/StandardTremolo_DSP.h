// The tremolo with its standard parameter list, for hosts of the DSP library
// outside the rack: Rate, Intensity, Tempo Sync, Stereo, Width, Up, Down.
#pragma once

#include "dsp/src/StandardEffectBase_DSP.h"
#include "dsp/src/VaneTremolo_DSP.h"

namespace QZ::DSP {

class StandardTremolo : public StandardEffectBase<VaneTremolo> {
public:
    void addParameters() override;
};

} // namespace QZ::DSP
