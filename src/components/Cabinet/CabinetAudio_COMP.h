// The audio unit of a cabinet: its parameters (cabinet, microphone,
// position, size, distance, air, bass, treble, volume, pan, phase) and the
// adaptors that send them to the slot the cabinet holds in its head's
// kernel. In the signal chain the cabinet passes its input on unchanged; the
// head's kernel renders it.
#pragma once

#include "dsp/src/VaneCabinet_DSP.h"
#include "src/components/Cabinet/CabinetAudioData_COMP.h"
#include "src/components/Framework/AudioComponentAU_COMP.h"
#include "src/components/Framework/LinearValueConverter_COMP.h"

#include <atomic>
#include <string>

namespace QZ::VANE::COMP {

class CabinetHeadAudioData;

class CabinetAudio : public AudioComponentAU<CabinetAudio, CabinetAudioData> {
public:
    // Sends its value to the kernel slot; keeps the value it sent.
    template <typename T, void (QZ::DSP::VaneCabinet::*Setter)(int, T)>
    class SlotAdaptor : public ValueAdaptor<T> {
    public:
        void onValueChanged(ComponentAudioData* data, const T& value) override
        {
            m_aValue.store(value, std::memory_order_relaxed);
            const int slot = m_iSlot.load(std::memory_order_relaxed);
            QZ::DSP::VaneCabinet* kernel = static_cast<CabinetAudioData*>(data)->getDSPPart();
            if (kernel != nullptr && slot >= 0)
                (kernel->*Setter)(slot, value);
        }
        T getRealValue(ComponentAudioData*) override { return m_aValue.load(std::memory_order_relaxed); }
        void setSlot(int slot) { m_iSlot.store(slot, std::memory_order_relaxed); }

    private:
        std::atomic<T> m_aValue{};
        std::atomic<int> m_iSlot{-1}; // no slot until the cabinet registers with its head
    };

    // Stores the raw cabinet, microphone or position value in the audio
    // data, which sends the corrected one; reads back the corrected value.
    template <void (CabinetAudioData::*Store)(int, int), int (CabinetAudioData::*Read)(bool) const>
    class SlotIdAdaptor : public LinearValueConverter<int> {
    public:
        SlotIdAdaptor(float minimum, float maximum) : LinearValueConverter<int>(minimum, maximum) {}
        void onValueChanged(ComponentAudioData* data, const int& id) override
        {
            const int slot = m_iSlot.load(std::memory_order_relaxed);
            if (slot >= 0)
                (static_cast<CabinetAudioData*>(data)->*Store)(slot, id);
        }
        int getRealValue(ComponentAudioData* data) override { return (static_cast<CabinetAudioData*>(data)->*Read)(true); }
        void setSlot(int slot) { m_iSlot.store(slot, std::memory_order_relaxed); }

    private:
        std::atomic<int> m_iSlot{-1};
    };

    // "On/Off": the framework's switch and fade; besides, off switches the
    // kernel slot off as suspension does (a lone cabinet keeps sounding).
    class CabinetOnOffAdaptor : public ComponentOnOffAdaptor {
    public:
        explicit CabinetOnOffAdaptor(CabinetAudio* unit) : ComponentOnOffAdaptor(unit), m_pUnit(unit) {}
        void onValueChanged(ComponentAudioData* data, const bool& value) override;

    private:
        CabinetAudio* m_pUnit;
    };

    using m_aVolumeAdaptorAdaptor = SlotAdaptor<float, &QZ::DSP::VaneCabinet::setParamVolume>;
    using m_aPanAdaptorAdaptor = SlotAdaptor<float, &QZ::DSP::VaneCabinet::setParamPan>;
    using m_aRoomAdaptorAdaptor = SlotAdaptor<float, &QZ::DSP::VaneCabinet::setParamRoom>;
    using m_aDistanceAdaptorAdaptor = SlotAdaptor<float, &QZ::DSP::VaneCabinet::setParamDistance>;
    using m_aBassAdaptorAdaptor = SlotAdaptor<float, &QZ::DSP::VaneCabinet::setParamBass>;
    using m_aTrebleAdaptorAdaptor = SlotAdaptor<float, &QZ::DSP::VaneCabinet::setParamTreble>;
    using m_aSizeAdaptorAdaptor = SlotAdaptor<float, &QZ::DSP::VaneCabinet::setParamSize>;
    using m_aPhaseAdaptorAdaptor = SlotAdaptor<bool, &QZ::DSP::VaneCabinet::setParamPhase>;
    using m_aCabinetIDAdaptorAdaptor = SlotIdAdaptor<&CabinetAudioData::setCabID, &CabinetAudioData::getCabID>;
    using m_aMicAdaptorAdaptor = SlotIdAdaptor<&CabinetAudioData::setMicID, &CabinetAudioData::getMicID>;
    using m_aMicPosAdaptorAdaptor = SlotIdAdaptor<&CabinetAudioData::setMicPosID, &CabinetAudioData::getMicPosID>;

    CabinetAudio();

    void load(QZ::GP::Stream& stream) override;
    void registerParameters() override;
    void initParameters() override;
    void onRecompile() override;
    void setSampleRate(float sampleRate, int controlPeriod) override;
    void setDefaultParamValues() override;
    void suspend() override;
    void resume() override;

    // Copies the inputs to the outputs.
    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames);

    // Takes the component's sub-cabinet id as the slot of every adaptor.
    void setSubCabID();
    int getSubCabID() const;
    // The head's kernel: in its live audio data while the head is plugged
    // in, else in the head audio unit's internal copy; null without a head.
    QZ::DSP::VaneCabinet* getVaneCabinet() const;

    // Value-to-text functions: the kernel's texts, which without a
    // component leave the text unchanged; the microphone and position texts
    // follow the component's cabinet.
    template <void (*KernelText)(float, std::string&)>
    static void kernelText(float value, std::string& text, Component* component)
    {
        if (component != nullptr)
            KernelText(value, text);
    }
    static constexpr ValueToTextFunction getVolumeString = &kernelText<&QZ::DSP::VaneCabinet::getVolumeString>;
    static constexpr ValueToTextFunction getDistanceString = &kernelText<&QZ::DSP::VaneCabinet::getDistanceString>;
    static constexpr ValueToTextFunction getEQString = &kernelText<&QZ::DSP::VaneCabinet::getEQString>;
    static constexpr ValueToTextFunction getSizeString = &kernelText<&QZ::DSP::VaneCabinet::getSizeString>;
    static constexpr ValueToTextFunction getCabTypeString = &kernelText<&QZ::DSP::VaneCabinet::getCabTypeString>;
    static void getMicTypeString(float value, std::string& text, Component* component);
    static void getMicPosString(float value, std::string& text, Component* component);

private:
    // The head's audio data, live while the head is plugged in; null
    // without a head.
    CabinetHeadAudioData* getHeadData() const;
    // Whether the slot sounds: not suspended and switched on, or the only
    // cabinet of its head.
    bool slotShouldSound(bool on) const;
    void switchSlot(bool on);

    CabinetOnOffAdaptor m_aCabinetOnOffAdaptor;
    m_aVolumeAdaptorAdaptor m_aVolumeAdaptor;
    m_aPanAdaptorAdaptor m_aPanAdaptor;
    m_aRoomAdaptorAdaptor m_aRoomAdaptor;
    m_aDistanceAdaptorAdaptor m_aDistanceAdaptor;
    m_aBassAdaptorAdaptor m_aBassAdaptor;
    m_aTrebleAdaptorAdaptor m_aTrebleAdaptor;
    m_aSizeAdaptorAdaptor m_aSizeAdaptor;
    m_aPhaseAdaptorAdaptor m_aPhaseAdaptor;
    m_aCabinetIDAdaptorAdaptor m_aCabinetIDAdaptor;
    m_aMicAdaptorAdaptor m_aMicAdaptor;
    m_aMicPosAdaptorAdaptor m_aMicPosAdaptor;
};

} // namespace QZ::VANE::COMP
