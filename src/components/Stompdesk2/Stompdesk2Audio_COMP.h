// Stompdesk 2's audio unit: the pass-through buffer function and the
// adaptors of its parameters, which all work on the foot-controller
// interface (switches, images, LEDs, the pedal, "InstanceActive").
#pragma once

#include "src/components/Framework/AudioComponentAU_COMP.h"
#include "src/components/Framework/LinearValueConverter_COMP.h"
#include "src/components/Framework/ValueAdaptor_COMP.h"
#include "src/components/Stompdesk2/Stompdesk2AudioData_COMP.h"

#include <atomic>

namespace QZ::VANE::COMP {

struct AudioSystemData;

class Stompdesk2Audio : public AudioComponentAU<Stompdesk2Audio, Stompdesk2AudioData> {
public:
    using D = Stompdesk2AudioData;

    // Hands out the empty function below, as this unit has no work per control period.
    ControllerRateFunction getControllerRateFunction() const override { return &doControllerRate; }
    void registerParameters() override;
    void registerModulators() override {}
    void initParameters() override;

    // Static, so it works on its arguments and not on the unit; with frames of 0 or less it leaves
    // the outputs untouched.
    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames);
    static void doControllerRate(ComponentAudioData*, AudioSystemData*) {}

    // One adaptor family over the interface's controls.
    class ControlAdaptor : public ValueAdaptor<bool> {
    public:
        // eSwitch writes and reads back its own copy, eImage and eLED only read, and eInstance
        // ignores the control number.
        enum eKind { eSwitch, eImage, eLED, eInstance };
        ControlAdaptor(eKind kind, int control) : m_eKind(kind), m_iControl(control) {}
        void onValueChanged(ComponentAudioData* data, const bool& value) override;
        bool getRealValue(ComponentAudioData* data) override;

    private:
        eKind m_eKind;
        // Passed on unchanged as the interface's control number: 0 to 5 for the switches, 6 for
        // Kick Down.
        int m_iControl;
        // Serves eSwitch alone and starts as off. Atomic, so that setting and reading may happen
        // on different threads.
        std::atomic<bool> m_bKept{false};
    };
    class PedalAdaptor : public LinearValueConverter<float> {
    public:
        // With the range 0 to 1 a normalised value equals the pedal position: 0.25 stays 0.25.
        PedalAdaptor() : LinearValueConverter<float>(0.0f, 1.0f) {}
        void onValueChanged(ComponentAudioData* data, const float& value) override
        {
            static_cast<D*>(data)->setPedal(value);
        }
        // Asks the interface each time, so it follows the smoothed pedal; 0 without an interface.
        float getRealValue(ComponentAudioData* data) override { return static_cast<D*>(data)->getPedal(); }
    };

private:
    ControlAdaptor m_aSwitch1Adaptor{ControlAdaptor::eSwitch, 0}, m_aSwitch2Adaptor{ControlAdaptor::eSwitch, 1},
        m_aSwitch3Adaptor{ControlAdaptor::eSwitch, 2}, m_aSwitch4Adaptor{ControlAdaptor::eSwitch, 3},
        m_aSwitch5Adaptor{ControlAdaptor::eSwitch, 4}, m_aSwitch6Adaptor{ControlAdaptor::eSwitch, 5},
        m_aKickDownAdaptor{ControlAdaptor::eSwitch, 6};
    PedalAdaptor m_aPedalAdaptor;
    // The same numbers as the switches above, so each image reads the control its switch writes.
    ControlAdaptor m_aSwitch1ImgAdaptor{ControlAdaptor::eImage, 0}, m_aSwitch2ImgAdaptor{ControlAdaptor::eImage, 1},
        m_aSwitch3ImgAdaptor{ControlAdaptor::eImage, 2}, m_aSwitch4ImgAdaptor{ControlAdaptor::eImage, 3},
        m_aSwitch5ImgAdaptor{ControlAdaptor::eImage, 4}, m_aSwitch6ImgAdaptor{ControlAdaptor::eImage, 5},
        m_aKickDownImgAdaptor{ControlAdaptor::eImage, 6};
    ControlAdaptor m_aLED1Adaptor{ControlAdaptor::eLED, 0}, m_aLED2Adaptor{ControlAdaptor::eLED, 1},
        m_aLED3Adaptor{ControlAdaptor::eLED, 2}, m_aLED4Adaptor{ControlAdaptor::eLED, 3},
        m_aLED5Adaptor{ControlAdaptor::eLED, 4}, m_aLED6Adaptor{ControlAdaptor::eLED, 5},
        m_aLEDKickDownAdaptor{ControlAdaptor::eLED, 6};
    // The 0 has no effect for this kind.
    ControlAdaptor m_aInstanceActiveAdaptor{ControlAdaptor::eInstance, 0};
};

} // namespace QZ::VANE::COMP
