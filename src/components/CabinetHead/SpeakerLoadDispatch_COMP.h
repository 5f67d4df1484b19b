// How a cabinet head hands a speaker-load row to the amplifier above it: one
// entry per amplifier table ID, filled by the amplifiers. An entry is a
// function that passes the row to the kernel inside the amplifier's audio
// data (its live data while plugged in, or its audio unit's internal copy):
//
//     SpeakerLoadDispatch::setSender(34000, &SpeakerLoadDispatch::toKernel<ZeruzAudioData>);
//
// toKernel<D> calls D's embedded kernel (m_aKernel) setCabinetImpedance(type,
// row). Entries are set on the editing thread while no head sends (at
// start-up) and read on any thread, the audio thread included.
#pragma once

#include <atomic>

namespace QZ::VANE::COMP {

class ComponentAudioData;

class SpeakerLoadDispatch {
public:
    using Sender = void (*)(ComponentAudioData* amplifierData, int cabinetType, const float* row);

    // Whether the table ID belongs to an amplifier the head links to (also
    // 80000, which takes no load).
    static bool isAmplifier(unsigned long tableID);
    // The sender of the amplifier type; null for none (or 80000).
    static Sender getSender(unsigned long tableID);
    // Sets (or with null clears) the sender of one of the amplifier types
    // that take a load; other IDs are ignored.
    static void setSender(unsigned long tableID, Sender sender);

    template <class D>
    static void toKernel(ComponentAudioData* amplifierData, int cabinetType, const float* row)
    {
        static_cast<D*>(amplifierData)->m_aKernel.setCabinetImpedance(cabinetType, row);
    }

private:
    static std::atomic<Sender>* entry(unsigned long tableID);
};

} // namespace QZ::VANE::COMP
