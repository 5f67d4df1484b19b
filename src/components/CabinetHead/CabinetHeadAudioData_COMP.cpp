/*
 * Keeps the head's master volume in step with the kernel and the linked amplifier informed of the
 * speaker load. Volume changes end in setMaster, which stores the value for reading back and hands
 * it to the kernel. While learning runs, setMasterVol is shut out and learnStep moves the level,
 * using the peaks the kernel measured. The load travels from the kernel's cabinet type to the
 * amplifier, through a sender picked by the amplifier's table ID.
 */
#include "src/components/CabinetHead/CabinetHeadAudioData_COMP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "src/components/CabinetHead/SpeakerLoadDispatch_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"

#include <algorithm>
#include <cmath>

namespace QZ::VANE::COMP {

namespace {

// Learning brings the loudest peak to 0.501 (about -6 dB full scale) within
// 5 seconds.
constexpr float kLearnTarget = 0.501f;

} // namespace

void CabinetHeadAudioData::tellAmpImpedance()
{
    Component* amp = load(m_pLinkedAmp);
    const int slot = load(m_iLinkedSlot);
    if (amp == nullptr || slot < 0)
        return;
    const SpeakerLoadDispatch::Sender send = SpeakerLoadDispatch::getSender(static_cast<unsigned long>(load(m_iAmpTableID)));
    if (send == nullptr)
        return;
    QZ::VANE::AUDIO::RackBlocker blocker;
    ComponentAudioData* ampData = amp->getAudioData(blocker);
    if (ampData == nullptr)
        return;
    // Cleared before the type is read: a change that arrives in between raises the flag again, and
    // the next control tick sends the newer row.
    m_aKernel.clearSpeakerLoadChanged(slot);
    const int type = m_aKernel.getCabType(slot);
    send(ampData, type, QZ::DSP::VaneCabinet::getImpedanceRow(type));
}

void CabinetHeadAudioData::setMaster(float value)
{
    store(m_fMasterVolume, value);
    m_aKernel.setParamMasterVolume(value);
}

void CabinetHeadAudioData::learnVolume(bool on)
{
    // Learning starts from full level because learnStep can only bring it down. A request made
    // while the head is suspended takes the other branch, so it leaves learning off.
    if (on && !load(m_bSuspended)) {
        store(m_bLearning, true);
        m_aKernel.setLearnMeasuring(true);
        store(m_iLearnSamplesLeft, load(m_iLearnLength));
        setMaster(1.0f);
    } else {
        store(m_iLearnSamplesLeft, 0);
        store(m_bLearning, false);
        m_aKernel.setLearnMeasuring(false);
    }
}

void CabinetHeadAudioData::setMasterVol(float value)
{
    if (load(m_bLearning))
        return;
    setMaster(value >= 0.0f ? std::min(value, 1.0f) : 0.0f); // NaN reads as 0
}

void CabinetHeadAudioData::learnStep(int frames, bool rendered)
{
    const float peak = rendered ? m_aKernel.getLearnPeak() : 0.0f;
    if (peak > kLearnTarget && std::isfinite(peak)) {
        const float ratio = kLearnTarget / peak;
        // Example: volume 1.0 is a gain of 1; a peak of 1.0 gives the ratio 0.501, whose log10 is
        // about -0.3, so the volume becomes 1 - 0.2 = 0.8, and 30 x 0.8 - 30 = -6 dB.
        const float gain = QZ::DSP::ExpTable::getGainFromDB(30.0f * load(m_fMasterVolume) - 30.0f) * ratio;
        // 30 x volume - 30 = 20 log10(gain); a gain of 0 ends at 0.
        const float volume = gain > 0.0f ? std::clamp(1.0f + std::log10(gain) * 0.6666667f, 0.0f, 1.0f) : 0.0f;
        setMaster(volume);
        if (m_aKernel.getRawPeak() > 1.0f) {
            // The buffer clipped: the new level applies now, to this buffer too.
            m_aKernel.applyMasterVolumeAtOnce();
            for (int c = 0; c < kNumOutputs; ++c) {
                for (int i = 0; i < frames; ++i)
                    m_pOutputs[c][i] *= ratio;
            }
            m_aKernel.scaleOutputPeaksAbove(kLearnTarget);
        }
    }
    // Buffers that were not rendered use up the time too. A remainder of exactly 0 carries on;
    // learning ends with the first buffer that takes it below 0.
    const int32_t left = load(m_iLearnSamplesLeft) - frames;
    store(m_iLearnSamplesLeft, left);
    if (left < 0) {
        store(m_bLearning, false);
        m_aKernel.setLearnMeasuring(false);
        m_aKernel.setParamMasterVolume(load(m_fMasterVolume));
    }
}

} // namespace QZ::VANE::COMP
