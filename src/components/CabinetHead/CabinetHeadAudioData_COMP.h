// The audio data of a cabinet head: the cabinet kernel by value, the link to
// the amplifier above, and the state of the automatic master-volume learning.
//
// Fields written on the editing thread and read on the audio thread (or the
// other way round) are single words accessed as relaxed atomics.
#pragma once

#include "dsp/src/VaneCabinet_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

#include <atomic>
#include <cstdint>

namespace QZ::VANE::COMP {

class Component;

class CabinetHeadAudioData : public DSPWrappingAudioData<QZ::DSP::VaneCabinet, 2, 2> {
public:
    // Hands the speaker-load row of the linked slot's cabinet type to the
    // linked amplifier; nothing without one or for an amplifier that takes
    // no load. Any thread.
    void tellAmpImpedance();

    // Learning on (while the head is not suspended) or off.
    void learnVolume(bool on);
    // The normalised master volume, ignored while learning.
    void setMasterVol(float value);
    float getMasterVol() const { return load(m_fMasterVolume); }
    bool getLearnVolumeButtonState() const { return load(m_bLearning); }

    // After a buffer of `frames` frames while learning: when the kernel
    // rendered it, lowers the master volume to the loudest peak seen and
    // rescales a clipping buffer at once; ends learning after its length.
    // Audio thread.
    void learnStep(int frames, bool rendered);

    template <class T>
    static T load(const T& field)
    {
        return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
    }
    template <class T>
    static void store(T& field, T value)
    {
        std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
    }

    Component* m_pLinkedAmp = nullptr;   // the amplifier above, or null
    int32_t m_iAmpTableID = 0;           // its table ID
    int32_t m_iLinkedSlot = 0;           // slot of the cabinet directly below, -1 when none
    int32_t m_iActiveCabinets = 0;       // the head's active cabinets
    bool m_bLearning = false;
    int32_t m_iLearnSamplesLeft = 0;
    int32_t m_iLearnLength = 0;          // 5 seconds of samples
    bool m_bSuspended = false;           // the head is switched off: no learning
    float m_fMasterVolume = 0.0f;        // normalised, as given to the kernel

private:
    void setMaster(float value);
};

} // namespace QZ::VANE::COMP
