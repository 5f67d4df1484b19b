/*
 * Registers the compressor's settings and its meter, each with a display text, and then gives the
 * settings their own defaults.
 */
#include "src/components/TubeCompressor/TubeCompressorAU_COMP.h"

#include "src/components/Framework/Conv_COMP.h"
#include "src/components/TubeCompressor/TubeCompressorConv_COMP.h"

namespace QZ::VANE::COMP {

void TubeCompressorAU::registerParameters()
{
    using namespace TUBECOMPRESSOR;
    CompAudioBase::registerParameters();
    registerParameter<float>(&m_aSaturatorAdaptor, "Saturation", "Drv", comp_saturation, true, false);
    registerParameter<float>(&m_aInputLevelAdaptor, "Input Volume", "In", comp_input_level, true, false);
    registerParameter<float>(&m_aThresholdAdaptor, "Threshold", "Th", comp_threshold, true, false);
    registerParameter<float>(&m_aRatioAdaptor, "Ratio", "Rt", comp_ratio, true, false);
    registerParameter<float>(&m_aKneeAdaptor, "Knee", "Kn", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aDynamicAdaptor, "Dynamic", "Dyn", comp_dynamic, true, false);
    registerParameter<float>(&m_aAttackAdaptor, "Attack", "Att", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aReleaseAdaptor, "Release", "Rl", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aOutputLevelAdaptor, "Output Volume", "Out", comp_output_level, true, false);
    // The meter passes false where the settings above pass true, and it gets no entry in the
    // defaults below.
    registerParameter<float>(&m_aMeterAdaptor, "Meter", "mtr", CONV::zero_to_ten, false, false);
}

void TubeCompressorAU::initParameters()
{
    // Values are on the same scale the display texts take: "Threshold" 0.75 shows 60 x 0.75 - 60 =
    // -15 dB, and "Ratio" 0.675 shows 20 : 1.
    static const struct {
        const char* name;
        float value;
    } defaults[] = {{"Saturation", 0.5f}, {"Input Volume", 0.5f}, {"Threshold", 0.75f},
                    {"Ratio", 0.675f},    {"Knee", 0.25f},         {"Dynamic", 0.25f},
                    {"Attack", 0.0f},     {"Release", 0.33f},      {"Output Volume", 0.5f}};
    for (const auto& d : defaults) {
        // Matching is by the long name used at registration. A name that is not found is skipped
        // without notice, so renaming a parameter means changing both places.
        if (ParameterBase* parameter = findParameterByName(d.name))
            parameter->setDefaultValue(d.value);
    }
}

} // namespace QZ::VANE::COMP
