/*
 * Offers an amplifier stage's single drive control to a host, with both the setter and the display
 * text supplied by the effect itself.
 */
#include "dsp/src/StandardV6Amp_DSP.h"

#include "dsp/src/EffectParameter_DSP.h"
#include "dsp/src/StandardParameterTag_DSP.h"

namespace QZ::DSP {

namespace {

using V6Drive = StandardParameterTag<StandardV6Amp, [](StandardV6Amp& e, float v) { e.setParamDrive(v); },
                                     [](const StandardV6Amp& e, float v, std::string& t) { e.getDriveString(v, t); }>;

} // namespace

void StandardV6Amp::addParameters()
{
    // The last argument, 0, is the bottom of the normalised range.
    addParameter(new EffectParameter<V6Drive>(this, "Drive", "dr", 0, 0.0f));
}

} // namespace QZ::DSP
