/*
 * Makes a flanger controllable by a host through eight parameters. A tag per parameter says how
 * its value reaches the effect and how it is displayed, and addParameters binds the tags to this
 * object. Static, Tempo Sync and Invert are reduced to bools, while the remaining values are
 * forwarded unscaled; apart from the rate, texts come from StandardTexts.
 */
#include "dsp/src/StandardViveziRerereda_DSP.h"

#include "dsp/src/EffectParameter_DSP.h"
#include "dsp/src/StandardParameterTag_DSP.h"
#include "dsp/src/StandardTexts_DSP.h"

namespace QZ::DSP {

namespace {

using LadyWrapper = StandardViveziRerereda;

// Display counterpart of the three switches; the text depends on the value alone, so the effect
// argument is ignored.
constexpr auto c_ladyOnOff = [](const LadyWrapper&, float v, std::string& t) { StandardTexts::onOff(v, t); };
constexpr auto c_ladyTenths = [](const LadyWrapper&, float v, std::string& t) { StandardTexts::zeroToTen(v, t); };

using MistressRate = StandardParameterTag<LadyWrapper, [](LadyWrapper& e, float v) { e.setParamRate(v); },
                                          [](const LadyWrapper& e, float v, std::string& t) { e.getRateString(v, t); }>;
using MistressDepth = StandardParameterTag<LadyWrapper, [](LadyWrapper& e, float v) { e.setParamDepth(v); }, c_ladyTenths>;
using MistressColor = StandardParameterTag<LadyWrapper, [](LadyWrapper& e, float v) { e.setParamColor(v); }, c_ladyTenths>;
using MistressStatic = StandardParameterTag<LadyWrapper, [](LadyWrapper& e, float v) { e.setParamStatic(v != 0.0f); }, c_ladyOnOff>;
using MistressSync = StandardParameterTag<LadyWrapper, [](LadyWrapper& e, float v) { e.setParamSync(v != 0.0f); }, c_ladyOnOff>;
using MistressInvert = StandardParameterTag<LadyWrapper, [](LadyWrapper& e, float v) { e.setParamInvert(v != 0.0f); }, c_ladyOnOff>;
using MistressRotate = StandardParameterTag<LadyWrapper, [](LadyWrapper& e, float v) { e.setParamRotate(v); },
                                            [](const LadyWrapper&, float v, std::string& t) { StandardTexts::degrees(v, t); }>;
using MistressDryWet = StandardParameterTag<LadyWrapper, [](LadyWrapper& e, float v) { e.setParamDryWet(v); },
                                            [](const LadyWrapper&, float v, std::string& t) { StandardTexts::dryWet(v, t); }>;

} // namespace

// Ownership of each new object passes to the parameter handler, which outlives this call and frees
// the list.
void StandardViveziRerereda::addParameters()
{
    // getRateString is called on the effect, so this text needs a constructed wrapper and not just
    // a value.
    addParameter(new EffectParameter<MistressRate>(this, "Rate", "rt", 8, 0.5f));
    addParameter(new EffectParameter<MistressDepth>(this, "Depth", "dp", 0, 0.5f));
    addParameter(new EffectParameter<MistressColor>(this, "Color", "cl", 0, 0.0f));
    // The tag tests v != 0, so exactly 0 is the only value that sends false.
    addParameter(new EffectParameter<MistressStatic>(this, "Static", "st", 2, 0.0f));
    addParameter(new EffectParameter<MistressSync>(this, "Tempo Sync", "snc", 2, 0.0f));
    addParameter(new EffectParameter<MistressInvert>(this, "Invert", "inv", 2, 0.0f));
    // Shown relative to the centre: 0.25 gives (0.25 - 0.5) x 360 and reads "-90 deg".
    addParameter(new EffectParameter<MistressRotate>(this, "Rotate", "rot", 6, 0.5f));
    // Names both shares of the mix, so 0.5 reads as 50 % dry and 50 % wet.
    addParameter(new EffectParameter<MistressDryWet>(this, "DryWet", "mix", 0, 0.5f));
}

} // namespace QZ::DSP
