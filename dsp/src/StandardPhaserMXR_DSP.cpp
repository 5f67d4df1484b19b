/*
 * Describes a phaser to a host as nine parameters that take normalised values. Continuous controls
 * pass their value to the setter unchanged, switches are turned into a bool, and the notch control
 * is first mapped to a stage count. Display text comes partly from the shared StandardTexts
 * helpers and partly from the kernel's own functions, so a change of wording may belong in either
 * place.
 */
#include "dsp/src/StandardPhaserMXR_DSP.h"

#include "dsp/src/EffectParameter_DSP.h"
#include "dsp/src/StandardParameterTag_DSP.h"
#include "dsp/src/StandardTexts_DSP.h"

namespace QZ::DSP {

namespace {

using MxrWrapper = StandardPhaserMXR;

constexpr auto c_mxrOnOff = [](const MxrWrapper&, float v, std::string& t) { StandardTexts::onOff(v, t); };
// Scales for display only; the setter still gets the raw value, so 0.5 is sent as 0.5 and reads
// "5.00".
constexpr auto c_mxrTenths = [](const MxrWrapper&, float v, std::string& t) { StandardTexts::zeroToTen(v, t); };

using PhaserRate = StandardParameterTag<MxrWrapper, [](MxrWrapper& e, float v) { e.setParamRate(v); },
                                        [](const MxrWrapper& e, float v, std::string& t) { e.getRateString(v, t); }>;
using PhaserSync = StandardParameterTag<MxrWrapper, [](MxrWrapper& e, float v) { e.setParamSync(v != 0.0f); }, c_mxrOnOff>;
using PhaserDepth = StandardParameterTag<MxrWrapper, [](MxrWrapper& e, float v) { e.setParamDepth(v); }, c_mxrTenths>;
using PhaserFrequency = StandardParameterTag<MxrWrapper, [](MxrWrapper& e, float v) { e.setParamFrequency(v); }, c_mxrTenths>;
using PhaserColor = StandardParameterTag<MxrWrapper, [](MxrWrapper& e, float v) { e.setParamColor(v); }, c_mxrTenths>;
using PhaserDryWet = StandardParameterTag<MxrWrapper, [](MxrWrapper& e, float v) { e.setParamDryWet(v); },
                                          [](const MxrWrapper&, float v, std::string& t) { PhaserMXR::getDryWetString(v, t); }>;
// The value picks the stage count by the text's seven bands.
using PhaserNotches =
    StandardParameterTag<MxrWrapper, [](MxrWrapper& e, float v) { e.setParamNotches(PhaserMXR::stagesForBand(v)); },
                         [](const MxrWrapper&, float v, std::string& t) { PhaserMXR::getNotchesString(v, t); }>;
using PhaserInvert = StandardParameterTag<MxrWrapper, [](MxrWrapper& e, float v) { e.setParamInvert(v != 0.0f); }, c_mxrOnOff>;
using PhaserRotate = StandardParameterTag<MxrWrapper, [](MxrWrapper& e, float v) { e.setParamRotate(v); },
                                          [](const MxrWrapper&, float v, std::string& t) { PhaserMXR::getRotateString(v, t); }>;

} // namespace

// The objects are allocated here and not kept; the parameter handler owns and frees them, so they
// must not be deleted by this class.
void StandardPhaserMXR::addParameters()
{
    addParameter(new EffectParameter<PhaserRate>(this, "Rate", "rt", 8, 0.5f));
    // Any value other than 0 switches sync on, as the tag compares with exactly 0.
    addParameter(new EffectParameter<PhaserSync>(this, "Tempo Sync", "snc", 2, 0.0f));
    addParameter(new EffectParameter<PhaserDepth>(this, "Depth", "dp", 0, 0.5f));
    addParameter(new EffectParameter<PhaserFrequency>(this, "Frequency", "fr", 0, 0.5f));
    // Shown through the tenths text, 0.4217 reads "4.22".
    addParameter(new EffectParameter<PhaserColor>(this, "Color", "cl", 0, 0.4217f));
    addParameter(new EffectParameter<PhaserDryWet>(this, "DryWet", "mix", 0, 0.5f));
    // stagesForBand feeds the setter and getNotchesString the display; both must divide the range
    // at the same points, or the text would name a different count from the one in use.
    addParameter(new EffectParameter<PhaserNotches>(this, "Notches", "stg", 0, 0.0f));
    addParameter(new EffectParameter<PhaserInvert>(this, "Invert", "inv", 2, 0.0f));
    // Uses the kernel's own rotation text, not StandardTexts::degrees.
    addParameter(new EffectParameter<PhaserRotate>(this, "Rotate", "rot", 6, 0.5f));
}

} // namespace QZ::DSP
