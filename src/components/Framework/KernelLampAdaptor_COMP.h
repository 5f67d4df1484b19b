// The adaptor of a drive lamp: a read-only parameter. Writing it does
// nothing; reading it returns the lamp of the kernel embedded in the audio
// data (0 to 1).
//
//   using m_aLampAdaptorAdaptor = KernelLampAdaptor<FuzzAceAudioData, &QZ::DSP::FuzzAce::displayDriveLamp>;
#pragma once

#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/components/Framework/ValueAdaptor_COMP.h"

namespace QZ::VANE::COMP {

template <class D, auto Lamp>
class KernelLampAdaptor : public ValueAdaptor<float> {
public:
    void onValueChanged(ComponentAudioData*, const float&) override {}
    float getRealValue(ComponentAudioData* data) override { return (static_cast<D*>(data)->getKernel().*Lamp)(); }
};

// A lamp is shown, never stored with presets nor offered to host automation
// or controllers; twoState also gives it the host description of a switch.
inline void makeLampReadOnly(ParameterBase* lamp, bool twoState)
{
    if (twoState)
        lamp->setFlag(ParameterBase::kSwitch, true);
    lamp->setFlag(ParameterBase::kSaved, false);
    lamp->setFlag(ParameterBase::kAutomatable, false);
}

} // namespace QZ::VANE::COMP
