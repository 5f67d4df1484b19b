/*
 * Publishes a phaser's controls to a host as a list of named parameters. Each tag alias binds two
 * lambdas at compile time: one converts the value and calls a setter of the effect, the other
 * receives the same raw value and writes its display text. addParameters wraps the tags in
 * EffectParameter objects tied to this instance, and the base's init registers them ahead of the
 * kernel's own initialisation.
 */
#include "dsp/src/StandardPhaserBT_DSP.h"

#include "dsp/src/EffectParameter_DSP.h"
#include "dsp/src/StandardParameterTag_DSP.h"
#include "dsp/src/StandardTexts_DSP.h"

namespace QZ::DSP {

namespace {

using PhasBTWrapper = StandardPhaserBT;

// Must stay constexpr and captureless, because it is passed on as a template argument. The wrapper
// parameter goes unused but is needed, since the tag calls its text function with effect, value
// and text.
constexpr auto c_phasBTOnOff = [](const PhasBTWrapper&, float v, std::string& t) { StandardTexts::onOff(v, t); };
constexpr auto c_phasBTTenths = [](const PhasBTWrapper&, float v, std::string& t) { StandardTexts::zeroToTen(v, t); };

using PhasBTRate = StandardParameterTag<PhasBTWrapper, [](PhasBTWrapper& e, float v) { e.setParamRate(v); },
                                        [](const PhasBTWrapper& e, float v, std::string& t) { e.getRateString(v, t); }>;
using PhasBTColor = StandardParameterTag<PhasBTWrapper, [](PhasBTWrapper& e, float v) { e.setParamColor(static_cast<int>(v)); },
                                         c_phasBTOnOff>;
using PhasBTSync = StandardParameterTag<PhasBTWrapper, [](PhasBTWrapper& e, float v) { e.setParamSync(v != 0.0f); },
                                        c_phasBTOnOff>;
using PhasBTInvert = StandardParameterTag<PhasBTWrapper, [](PhasBTWrapper& e, float v) { e.setParamInvert(static_cast<int>(v)); },
                                          c_phasBTOnOff>;
using PhasBTNotches =
    StandardParameterTag<PhasBTWrapper, [](PhasBTWrapper& e, float v) { e.setParamNotches(VanePhaserBT::notchesForValue(v)); },
                         [](const PhasBTWrapper&, float v, std::string& t) { VanePhaserBT::getNotchesString(v, t); }>;
using PhasBTFreq1 = StandardParameterTag<PhasBTWrapper, [](PhasBTWrapper& e, float v) { e.setParamFreq1(v); }, c_phasBTTenths>;
using PhasBTFreq2 = StandardParameterTag<PhasBTWrapper, [](PhasBTWrapper& e, float v) { e.setParamFreq2(v); }, c_phasBTTenths>;
using PhasBTRotate = StandardParameterTag<PhasBTWrapper, [](PhasBTWrapper& e, float v) { e.setParamLFORotate(v); },
                                          [](const PhasBTWrapper&, float v, std::string& t) { StandardTexts::degrees(v, t); }>;
using PhasBTDryWet = StandardParameterTag<PhasBTWrapper, [](PhasBTWrapper& e, float v) { e.setParamDryWet(v); },
                                          [](const PhasBTWrapper&, float v, std::string& t) { StandardTexts::percent(v, t); }>;

} // namespace

void StandardPhaserBT::addParameters()
{
    addParameter(new EffectParameter<PhasBTRate>(this, "Rate", "rt", 0, 0.5f));
    // Reaches the setter through a truncating int conversion: 1.0 gives 1, while 0 up to just
    // below 1 gives 0.
    addParameter(new EffectParameter<PhasBTColor>(this, "Color", "cl", 2, 0.0f));
    addParameter(new EffectParameter<PhasBTSync>(this, "Tempo Sync", "snc", 2, 0.0f));
    addParameter(new EffectParameter<PhasBTInvert>(this, "Invert", "inv", 2, 0.0f));
    // Setter and text each map the raw value through their own VanePhaserBT function, so a change
    // to one mapping has to be matched in the other.
    addParameter(new EffectParameter<PhasBTNotches>(this, "Notches", "stg", 0, 0.0f));
    // Min and Max are sent independently; this list imposes no order between them.
    addParameter(new EffectParameter<PhasBTFreq1>(this, "Min Frequency", "fmin", 0, 0.5f));
    addParameter(new EffectParameter<PhasBTFreq2>(this, "Max Frequency", "fmax", 0, 0.5f));
    // Centred control: 0.5 reads "+0 deg" and 0.75 reads "+90 deg".
    addParameter(new EffectParameter<PhasBTRotate>(this, "Rotate", "rot", 0, 0.5f));
    addParameter(new EffectParameter<PhasBTDryWet>(this, "DryWet", "mix", 0, 0.5f));
}

} // namespace QZ::DSP
