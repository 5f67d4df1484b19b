// The audio data of a cabinet: it wraps no kernel (the head's kernel renders
// the cabinet in the slot the cabinet holds); besides the framework's
// channels it keeps its audio unit and the raw cabinet, microphone and
// position values as last set.
#pragma once

#include "src/components/Framework/ComponentAudioDataBase_COMP.h"

#include <cstdint>

namespace QZ::DSP {
class VaneCabinet;
class TimeInfoManager;
} // namespace QZ::DSP

namespace QZ::VANE::COMP {

class CabinetAudio;

class CabinetAudioData : public ComponentAudioDataBase<2, 2> {
public:
    // No tempo or position needs.
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}

    // The head's kernel, through the owning audio unit; null without one.
    QZ::DSP::VaneCabinet* getDSPPart() const;

    // The raw value, or with `corrected` the value after the consistency
    // rules over the three stored values.
    int getCabID(bool corrected) const;
    int getMicID(bool corrected) const;
    int getMicPosID(bool corrected) const;

    // Store the raw value and send the corrected triple to the kernel's slot.
    void setCabID(int slot, int id);
    void setMicID(int slot, int id);
    void setMicPosID(int slot, int id);

    // The triple a kernel may receive: the cabinet brought into 0..25, no
    // rear position on closed cabinets, the rear or horn position with
    // microphone 3, the rotating speakers with microphone 0, the D.I. box
    // with microphone and position 0.
    static void checkCabMicConsistency(int& cab, int& mic, int& pos);
    // Whether the cabinet has a fifth (rear or horn) position.
    static bool hasBackMicPos(int cab);

    // Written by the editing thread, read by text functions on others.
    CabinetAudio* m_pOwner = nullptr;
    int32_t m_iCabID = 0;
    int32_t m_iMicID = 0;
    int32_t m_iMicPosID = 0;

private:
    enum eKind { eCab, eMic, ePos };
    int corrected(eKind kind) const;
    void storeAndSend(int slot, int32_t& field, int id);
};

} // namespace QZ::VANE::COMP
