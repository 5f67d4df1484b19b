/*
 * Stores the cabinet, microphone and position as chosen and works out the permitted combination
 * whenever it is needed. The correction never overwrites the stored values, so a choice one
 * cabinet overrides comes back with the next. A setter stores first and then sends the corrected
 * triple to the head's kernel, if there is one.
 */
#include "src/components/Cabinet/CabinetAudioData_COMP.h"

#include "dsp/src/VaneCabinet_DSP.h"
#include "src/components/Cabinet/CabinetAudio_COMP.h"

#include <algorithm>
#include <atomic>

namespace QZ::VANE::COMP {

namespace {

// The const_cast is there because atomic_ref needs a non-const object; the field is only read.
// Relaxed order keeps a single value whole but does not make the three fields one snapshot.
int32_t loadCabinetDataId(const int32_t& field) { return std::atomic_ref<int32_t>(const_cast<int32_t&>(field)).load(std::memory_order_relaxed); }

} // namespace

QZ::DSP::VaneCabinet* CabinetAudioData::getDSPPart() const
{
    return m_pOwner != nullptr ? m_pOwner->getVaneCabinet() : nullptr;
}

bool CabinetAudioData::hasBackMicPos(int cab)
{
    return !(cab == 7 || (cab >= 10 && cab <= 15) || cab == 19);
}

void CabinetAudioData::checkCabMicConsistency(int& cab, int& mic, int& pos)
{
    const int types = QZ::DSP::VaneCabinet::kNumCabTypes;
    // With 26 types, -1 becomes 25. For -26 the sum is 26, which the modulo below brings to 0.
    if (cab < 0)
        cab = cab % types + types;
    cab %= types;
    mic = std::clamp(mic, 0, QZ::DSP::VaneCabinet::kNumMics - 1);
    pos = std::clamp(pos, 0, QZ::DSP::VaneCabinet::kNumMicPositions - 1);
    // Has to precede the next rule: cabinet 7 with microphone 1 and position 4 moves to position 3
    // and keeps microphone 1.
    if (!hasBackMicPos(cab) && pos >= 4)
        pos = 3;
    if (pos == 4)
        mic = 3;
    // Runs after the rear rule and overrides its microphone 3.
    if (cab >= 21 && cab <= 24)
        mic = 0;
    if (cab == QZ::DSP::VaneCabinet::kDIType)
        pos = mic = 0;
}

int CabinetAudioData::corrected(eKind kind) const
{
    int cab = loadCabinetDataId(m_iCabID), mic = loadCabinetDataId(m_iMicID), pos = loadCabinetDataId(m_iMicPosID);
    checkCabMicConsistency(cab, mic, pos);
    return kind == eCab ? cab : (kind == eMic ? mic : pos);
}

int CabinetAudioData::getCabID(bool c) const { return c ? corrected(eCab) : loadCabinetDataId(m_iCabID); }
int CabinetAudioData::getMicID(bool c) const { return c ? corrected(eMic) : loadCabinetDataId(m_iMicID); }
int CabinetAudioData::getMicPosID(bool c) const { return c ? corrected(ePos) : loadCabinetDataId(m_iMicPosID); }

// The kernel gets the whole corrected triple: a change of one value can
// correct another (a position leaving the rear gives the microphone back).
void CabinetAudioData::storeAndSend(int slot, int32_t& field, int id)
{
    // Must come before the corrected() calls, which read the fields again. Without a kernel the
    // value is still kept.
    std::atomic_ref<int32_t>(field).store(id, std::memory_order_relaxed);
    QZ::DSP::VaneCabinet* kernel = getDSPPart();
    if (kernel == nullptr)
        return;
    kernel->setParamCabType(slot, corrected(eCab));
    kernel->setParamMicType(slot, corrected(eMic));
    kernel->setParamMicPos(slot, corrected(ePos));
}

void CabinetAudioData::setCabID(int slot, int id) { storeAndSend(slot, m_iCabID, id); }
void CabinetAudioData::setMicID(int slot, int id) { storeAndSend(slot, m_iMicID, id); }
void CabinetAudioData::setMicPosID(int slot, int id) { storeAndSend(slot, m_iMicPosID, id); }

} // namespace QZ::VANE::COMP
