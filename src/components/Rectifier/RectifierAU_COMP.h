// The Vezavadez Amp's audio unit: its parameters, the four voicing switches
// that act as radio buttons on the mode the audio data holds, and the
// conversion of gains stored by older versions. The mode the data holds
// reaches the kernel at init and at every resume, so a new amplifier plays
// Clean without a panel ever being shown.
#pragma once

#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/Framework/TubeAmpAU_COMP.h"
#include "src/components/Rectifier/RectifierAudioData_COMP.h"

#include <atomic>

namespace QZ::VANE::COMP {

class RectifierGainStreamConverter;

// A voicing switch: on selects its mode (and the kernel's); off changes
// nothing; it reads back on exactly while its mode is the data's.
template <int Mode>
class RectifierModeAdaptor : public ValueAdaptor<int> {
public:
    void onValueChanged(ComponentAudioData* data, const int& value) override
    {
        if (value == 0)
            return;
        auto* d = static_cast<RectifierAudioData*>(data);
        d->setMode(Mode);
        d->getKernel().setParamMode(Mode);
    }
    int getRealValue(ComponentAudioData* data) override
    {
        return static_cast<RectifierAudioData*>(data)->getMode() == Mode ? 1 : 0;
    }
};

class RectifierAU : public TubeAmpAU<RectifierAU, RectifierAudioData> {
public:
    using Kernel = QZ::DSP::VaneRectifier;
    using m_aMasterAdaptorAdaptor = KernelSetterAdaptor<RectifierAudioData, float, &Kernel::setParamMaster>;
    using m_aGainAdaptorAdaptor = KernelSetterAdaptor<RectifierAudioData, float, &Kernel::setParamGain>;
    using m_aBassAdaptorAdaptor = KernelSetterAdaptor<RectifierAudioData, float, &Kernel::setParamBass>;
    using m_aMidAdaptorAdaptor = KernelSetterAdaptor<RectifierAudioData, float, &Kernel::setParamMid>;
    using m_aTrebleAdaptorAdaptor = KernelSetterAdaptor<RectifierAudioData, float, &Kernel::setParamTreble>;
    using m_aPresenceAdaptorAdaptor = KernelSetterAdaptor<RectifierAudioData, float, &Kernel::setParamPresence>;
    using m_aVariacAdaptorAdaptor = KernelSetterAdaptor<RectifierAudioData, float, &Kernel::setParamVariac>;
    using m_aSagAdaptorAdaptor = KernelSetterAdaptor<RectifierAudioData, float, &Kernel::setParamSag>;
    using m_aResponseAdaptorAdaptor = KernelSetterAdaptor<RectifierAudioData, float, &Kernel::setParamResponse>;
    using m_aModeCleanAdaptorAdaptor = RectifierModeAdaptor<Kernel::eClean>;
    using m_aModeRawAdaptorAdaptor = RectifierModeAdaptor<Kernel::eRaw>;
    using m_aModeVintageAdaptorAdaptor = RectifierModeAdaptor<Kernel::eVintage>;
    using m_aModeModernAdaptorAdaptor = RectifierModeAdaptor<Kernel::eModern>;
    using m_aBiasAdaptorAdaptor = KernelSetterAdaptor<RectifierAudioData, float, &Kernel::setParamBias>;
    using m_aHZAdaptorAdaptor = KernelSetterAdaptor<RectifierAudioData, bool, &Kernel::setParamHz>;

    void registerParameters() override;
    void initParameters() override;
    void init() override;
    void resume() override;

    RectifierAudioData& internalCopy() { return m_aInternalCopy; }
    RectifierGainStreamConverter* getGainConverter() const { return m_pGainConverter; }

private:
    m_aMasterAdaptorAdaptor m_aMasterAdaptor;
    m_aGainAdaptorAdaptor m_aGainAdaptor;
    m_aBassAdaptorAdaptor m_aBassAdaptor;
    m_aMidAdaptorAdaptor m_aMidAdaptor;
    m_aTrebleAdaptorAdaptor m_aTrebleAdaptor;
    m_aPresenceAdaptorAdaptor m_aPresenceAdaptor;
    m_aVariacAdaptorAdaptor m_aVariacAdaptor;
    m_aSagAdaptorAdaptor m_aSagAdaptor;
    m_aResponseAdaptorAdaptor m_aResponseAdaptor;
    m_aModeCleanAdaptorAdaptor m_aModeCleanAdaptor;
    m_aModeRawAdaptorAdaptor m_aModeRawAdaptor;
    m_aModeVintageAdaptorAdaptor m_aModeVintageAdaptor;
    m_aModeModernAdaptorAdaptor m_aModeModernAdaptor;
    m_aBiasAdaptorAdaptor m_aBiasAdaptor;
    m_aHZAdaptorAdaptor m_aHZAdaptor;
    RectifierGainStreamConverter* m_pGainConverter = nullptr; // owned by the "Gain" parameter
};

} // namespace QZ::VANE::COMP
