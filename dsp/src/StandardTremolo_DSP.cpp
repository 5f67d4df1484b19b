/*
 * Gives a tremolo its host-facing parameter list. Each tag couples a setter call with a text
 * function, and addParameters creates one EffectParameter per tag, bound to this wrapper. The two
 * switches become bools on the way to the effect; the other values go through as they are.
 */
#include "dsp/src/StandardTremolo_DSP.h"

#include "dsp/src/EffectParameter_DSP.h"
#include "dsp/src/StandardParameterTag_DSP.h"
#include "dsp/src/StandardTexts_DSP.h"

namespace QZ::DSP {

namespace {

using TremoloWrapper = StandardTremolo;

// Shared as a template argument by several tags, which requires a constexpr lambda without
// captures. An input of 0.25 reads "2.50".
constexpr auto c_tremoloTenths = [](const TremoloWrapper&, float v, std::string& t) { StandardTexts::zeroToTen(v, t); };

using TremoloRate = StandardParameterTag<TremoloWrapper, [](TremoloWrapper& e, float v) { e.setParamRate(v); },
                                         [](const TremoloWrapper& e, float v, std::string& t) { e.getRateString(v, t); }>;
using TremoloIntensity = StandardParameterTag<TremoloWrapper, [](TremoloWrapper& e, float v) { e.setParamIntens(v); }, c_tremoloTenths>;
using TremoloSync = StandardParameterTag<TremoloWrapper, [](TremoloWrapper& e, float v) { e.setParamTempoSync(v != 0.0f); }, c_tremoloTenths>;
using TremoloStereo = StandardParameterTag<TremoloWrapper, [](TremoloWrapper& e, float v) { e.setParamStereo(v != 0.0f); },
                                           [](const TremoloWrapper&, float v, std::string& t) { StandardTexts::onOff(v, t); }>;
using TremoloWidth = StandardParameterTag<TremoloWrapper, [](TremoloWrapper& e, float v) { e.setParamWidth(v); }, c_tremoloTenths>;
using TremoloUp = StandardParameterTag<TremoloWrapper, [](TremoloWrapper& e, float v) { e.setParamUp(v); }, c_tremoloTenths>;
using TremoloDown = StandardParameterTag<TremoloWrapper, [](TremoloWrapper& e, float v) { e.setParamDown(v); }, c_tremoloTenths>;

} // namespace

// Runs as part of the base's init, before VaneTremolo is initialised, so nothing added here should
// depend on state which the kernel's init sets up.
void StandardTremolo::addParameters()
{
    // The rate text is requested from the effect object, unlike the other entries, whose texts
    // depend on the value alone.
    addParameter(new EffectParameter<TremoloRate>(this, "Rate", "rt", 0, 0.5f));
    addParameter(new EffectParameter<TremoloIntensity>(this, "Intensity", "int", 0, 0.5f));
    addParameter(new EffectParameter<TremoloSync>(this, "Tempo Sync", "snc", 2, 0.0f));
    // The setter receives true for any value but exactly 0.
    addParameter(new EffectParameter<TremoloStereo>(this, "Stereo", "st", 2, 0.0f));
    addParameter(new EffectParameter<TremoloWidth>(this, "Width", "wd", 0, 0.5f));
    // Up and Down have separate setters; neither value is checked against the other here.
    addParameter(new EffectParameter<TremoloUp>(this, "Up", "up", 0, 0.5f));
    addParameter(new EffectParameter<TremoloDown>(this, "Down", "dwn", 0, 0.5f));
}

} // namespace QZ::DSP
