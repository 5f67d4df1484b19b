/*
 * Exposes a rotary speaker's controls to a host by pairing each parameter with a member function
 * of Rotator. The setter is a template argument, so a single tag template serves the whole list
 * and each entry gets its own parameter type. Values arrive at the setters unconverted, which
 * leaves scaling and switching to the kernel.
 */
#include "dsp/src/StandardRotator_DSP.h"

#include "dsp/src/EffectParameter_DSP.h"

namespace QZ::DSP {

namespace {

// Every entry passes its value to one setter and shows it as a plain number.
template <void (Rotator::*Setter)(float)>
struct RotatorTag {
    using Effect = StandardRotator;
    // The pointer names a member of the base class Rotator and is applied to the derived wrapper.
    // For &Rotator::setParamWet and 0.5 this amounts to effect.setParamWet(0.5f).
    static void send(Effect& effect, float value) { (effect.*Setter)(value); }
};

// RotatorTag has no toString, so EffectParameter has to accept a tag without one. A setter fits
// only if it takes one float and returns void.
template <void (Rotator::*Setter)(float)>
using RotatorParameter = EffectParameter<RotatorTag<Setter>>;

} // namespace

void StandardRotator::addParameters()
{
    // Speed is also sent as a float; no threshold is applied here.
    addParameter(new RotatorParameter<&Rotator::setParamSlowFast>(this, "Speed", "Spd", 2, 0.0f));
    addParameter(new RotatorParameter<&Rotator::setParamWet>(this, "Wet", "Wet", 3, 0.5f));
    addParameter(new RotatorParameter<&Rotator::setParamBalance>(this, "Balance", "Bal", 3, 0.5f));
    addParameter(new RotatorParameter<&Rotator::setParamPan>(this, "Pan", "Pan", 18, 0.5f));
    addParameter(new RotatorParameter<&Rotator::setParamDistance>(this, "Distance", "Dist", 3, 0.5f));
    addParameter(new RotatorParameter<&Rotator::setParamCabinetTone>(this, "Tone", "Ton", 2, 0.5f));
    addParameter(new RotatorParameter<&Rotator::setParamTrblSlow>(this, "Trbl Slow", "TrSl", 3, 0.25f));
    addParameter(new RotatorParameter<&Rotator::setParamTrblFast>(this, "Trbl Fast", "TrFa", 3, 0.75f));
    addParameter(new RotatorParameter<&Rotator::setParamTrblAccel>(this, "Trbl Accel", "TrAcc", 3, 0.5f));
    addParameter(new RotatorParameter<&Rotator::setParamTrblSpread>(this, "Trbl Spread", "TrSpr", 3, 0.5f));
    addParameter(new RotatorParameter<&Rotator::setParamBassSlow>(this, "Bass Slow", "BaSL", 3, 0.25f));
    addParameter(new RotatorParameter<&Rotator::setParamBassFast>(this, "Bass Fast", "BaFA", 3, 0.75f));
    addParameter(new RotatorParameter<&Rotator::setParamBassAccel>(this, "Bass Accel", "BaAc", 3, 0.5f));
    addParameter(new RotatorParameter<&Rotator::setParamBassSpread>(this, "Bass Spread", "BaSp", 3, 0.5f));
}

} // namespace QZ::DSP
