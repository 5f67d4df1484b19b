// The DadiZO's audio unit: twenty-one parameters, each driving one setter of
// the kernel.
#pragma once

#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/Framework/TubeAmpAU_COMP.h"
#include "src/components/SVT/SVTAudioData_COMP.h"

namespace QZ::VANE::COMP {

// Connects each amplifier parameter to the kernel through an adaptor whose type names the value
// type and the setter. The setter is a template argument, so the link is fixed at compile time,
// but two float setters swapped by mistake would still compile. A new parameter needs three
// matching parts: an alias here, a member below and a registration in registerParameters. Aliases
// end in AdaptorAdaptor and members in Adaptor.
class SVTAU : public TubeAmpAU<SVTAU, SVTAudioData> {
public:
    // One adaptor class per parameter.
    using m_aVolumeAdaptorAdaptor = KernelSetterAdaptor<SVTAudioData, float, &QZ::DSP::VaneSVT::setParamVolume>;
    using m_aGainAdaptorAdaptor = KernelSetterAdaptor<SVTAudioData, float, &QZ::DSP::VaneSVT::setParamGain>;
    using m_aDriveAdaptorAdaptor = KernelSetterAdaptor<SVTAudioData, float, &QZ::DSP::VaneSVT::setParamDrive>;
    using m_aBassAdaptorAdaptor = KernelSetterAdaptor<SVTAudioData, float, &QZ::DSP::VaneSVT::setParamBass>;
    using m_aMidAdaptorAdaptor = KernelSetterAdaptor<SVTAudioData, float, &QZ::DSP::VaneSVT::setParamMid>;
    using m_aMidFreqAdaptorAdaptor = KernelSetterAdaptor<SVTAudioData, float, &QZ::DSP::VaneSVT::setParamMidFreq>;
    using m_aTrebleAdaptorAdaptor = KernelSetterAdaptor<SVTAudioData, float, &QZ::DSP::VaneSVT::setParamTreble>;
    using m_aUltraLoAdaptorAdaptor = KernelSetterAdaptor<SVTAudioData, bool, &QZ::DSP::VaneSVT::setParamUltraLo>;
    using m_aBrightAdaptorAdaptor = KernelSetterAdaptor<SVTAudioData, bool, &QZ::DSP::VaneSVT::setParamBright>;
    using m_aUltraHiAdaptorAdaptor = KernelSetterAdaptor<SVTAudioData, bool, &QZ::DSP::VaneSVT::setParamUltraHi>;
    using m_aGraphEQAdaptorAdaptor = KernelSetterAdaptor<SVTAudioData, bool, &QZ::DSP::VaneSVT::setParamGraphicOn>;
    using m_aEQ40HzAdaptorAdaptor = KernelSetterAdaptor<SVTAudioData, float, &QZ::DSP::VaneSVT::setParamGraphic40Hz>;
    using m_aEQ90HzAdaptorAdaptor = KernelSetterAdaptor<SVTAudioData, float, &QZ::DSP::VaneSVT::setParamGraphic90Hz>;
    using m_aEQ180HzAdaptorAdaptor = KernelSetterAdaptor<SVTAudioData, float, &QZ::DSP::VaneSVT::setParamGraphic180Hz>;
    using m_aEQ300HzAdaptorAdaptor = KernelSetterAdaptor<SVTAudioData, float, &QZ::DSP::VaneSVT::setParamGraphic300Hz>;
    using m_aEQ500HzAdaptorAdaptor = KernelSetterAdaptor<SVTAudioData, float, &QZ::DSP::VaneSVT::setParamGraphic500Hz>;
    using m_aEQ1kHzAdaptorAdaptor = KernelSetterAdaptor<SVTAudioData, float, &QZ::DSP::VaneSVT::setParamGraphic1kHz>;
    using m_aEQ2kHzAdaptorAdaptor = KernelSetterAdaptor<SVTAudioData, float, &QZ::DSP::VaneSVT::setParamGraphic2kHz>;
    using m_aEQ4kHzAdaptorAdaptor = KernelSetterAdaptor<SVTAudioData, float, &QZ::DSP::VaneSVT::setParamGraphic4kHz>;
    using m_aEQ10kHzAdaptorAdaptor = KernelSetterAdaptor<SVTAudioData, float, &QZ::DSP::VaneSVT::setParamGraphic10kHz>;
    using m_aEQVolumeAdaptorAdaptor = KernelSetterAdaptor<SVTAudioData, float, &QZ::DSP::VaneSVT::setParamGraphicVolume>;

    // Takes the address of each adaptor member below, so the unit must stay at one place in memory
    // while its parameters are in use.
    void registerParameters() override;

    // Returns a reference, not a copy: changes made through it land in the unit's own data, and it
    // is valid only as long as the unit.
    SVTAudioData& internalCopy() { return m_aInternalCopy; }

private:
    // Adaptors are held by value and need no separate release.
    m_aVolumeAdaptorAdaptor m_aVolumeAdaptor;
    m_aGainAdaptorAdaptor m_aGainAdaptor;
    m_aDriveAdaptorAdaptor m_aDriveAdaptor;
    m_aBassAdaptorAdaptor m_aBassAdaptor;
    m_aMidAdaptorAdaptor m_aMidAdaptor;
    // The text for this knob spans 48 semitones, four octaves: 0 shows 200 Hz, 0.5 shows 800 Hz
    // and 1 shows 3200 Hz.
    m_aMidFreqAdaptorAdaptor m_aMidFreqAdaptor;
    m_aTrebleAdaptorAdaptor m_aTrebleAdaptor;
    // The four switches carry bool, which must agree with the type given to registerParameter.
    m_aUltraLoAdaptorAdaptor m_aUltraLoAdaptor;
    m_aBrightAdaptorAdaptor m_aBrightAdaptor;
    m_aUltraHiAdaptorAdaptor m_aUltraHiAdaptor;
    // Drives setParamGraphicOn; the parameter itself is named "Graphic EQ".
    m_aGraphEQAdaptorAdaptor m_aGraphEQAdaptor;
    // The nine bands share one text function but each has its own setter, so a band's real range
    // may differ from the 12 dB shown.
    m_aEQ40HzAdaptorAdaptor m_aEQ40HzAdaptor;
    m_aEQ90HzAdaptorAdaptor m_aEQ90HzAdaptor;
    m_aEQ180HzAdaptorAdaptor m_aEQ180HzAdaptor;
    m_aEQ300HzAdaptorAdaptor m_aEQ300HzAdaptor;
    m_aEQ500HzAdaptorAdaptor m_aEQ500HzAdaptor;
    m_aEQ1kHzAdaptorAdaptor m_aEQ1kHzAdaptor;
    m_aEQ2kHzAdaptorAdaptor m_aEQ2kHzAdaptor;
    m_aEQ4kHzAdaptorAdaptor m_aEQ4kHzAdaptor;
    m_aEQ10kHzAdaptorAdaptor m_aEQ10kHzAdaptor;
    // Its text is not linear: 0 shows -10.0dB, 0.5 shows 0.0dB and 1 shows 8.0dB.
    m_aEQVolumeAdaptorAdaptor m_aEQVolumeAdaptor;
};

} // namespace QZ::VANE::COMP
