// The tube compressor's audio unit: nine settings handed to the kernel's
// setters as they are, with the unit's own defaults, and the "Meter"
// read-out of the gain reduction.
#pragma once

#include "src/components/Framework/DSPWrappingAU_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/Framework/ReadOutAdaptor_COMP.h"
#include "src/components/TubeCompressor/TubeCompressorAudioData_COMP.h"

namespace QZ::VANE::COMP {

// Each adaptor type fixes its kernel setter as a template argument, so the link from parameter to
// setter is made at compile time and an adaptor of the wrong signature cannot slip in at run time.
class TubeCompressorAU : public DSPWrappingAU<TubeCompressorAU, TubeCompressorAudioData> {
public:
    void registerParameters() override;
    // Finds the parameters by name, so it has an effect only once registerParameters has run.
    void initParameters() override;

private:
    using Data = TubeCompressorAudioData;
    using Kernel = QZ::DSP::TubeCompressor;
    using m_aSaturatorAdaptorAdaptor = KernelSetterAdaptor<Data, float, &Kernel::setDrive>;
    using m_aInputLevelAdaptorAdaptor = KernelSetterAdaptor<Data, float, &Kernel::setInputGain>;
    using m_aThresholdAdaptorAdaptor = KernelSetterAdaptor<Data, float, &Kernel::setThreshold>;
    using m_aRatioAdaptorAdaptor = KernelSetterAdaptor<Data, float, &Kernel::setRatio>;
    using m_aKneeAdaptorAdaptor = KernelSetterAdaptor<Data, float, &Kernel::setKnee>;
    using m_aDynamicAdaptorAdaptor = KernelSetterAdaptor<Data, float, &Kernel::setDynamic>;
    using m_aAttackAdaptorAdaptor = KernelSetterAdaptor<Data, float, &Kernel::setAttack>;
    using m_aReleaseAdaptorAdaptor = KernelSetterAdaptor<Data, float, &Kernel::setRelease>;
    using m_aOutputLevelAdaptorAdaptor = KernelSetterAdaptor<Data, float, &Kernel::setOutputGain>;
    using m_aMeterAdaptorAdaptor = ReadOutAdaptor<Data, &Data::getGainLevel>;

    // Registration is given the addresses of these adaptors, which is why they are members and not
    // locals. This one, shown as "Saturation", calls the kernel's setDrive.
    m_aSaturatorAdaptorAdaptor m_aSaturatorAdaptor;
    m_aInputLevelAdaptorAdaptor m_aInputLevelAdaptor;
    m_aThresholdAdaptorAdaptor m_aThresholdAdaptor;
    // The setter receives the raw value, not the "n : 1" figure of the display text.
    m_aRatioAdaptorAdaptor m_aRatioAdaptor;
    m_aKneeAdaptorAdaptor m_aKneeAdaptor;
    m_aDynamicAdaptorAdaptor m_aDynamicAdaptor;
    m_aAttackAdaptorAdaptor m_aAttackAdaptor;
    m_aReleaseAdaptorAdaptor m_aReleaseAdaptor;
    m_aOutputLevelAdaptorAdaptor m_aOutputLevelAdaptor;
    // Runs the other way from the rest: it fetches getGainLevel from the audio data and sets
    // nothing in the kernel.
    m_aMeterAdaptorAdaptor m_aMeterAdaptor;
};

} // namespace QZ::VANE::COMP
