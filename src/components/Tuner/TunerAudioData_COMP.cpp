/*
 * For each block, process lets the detector measure inputs 2 and 3, adds the reference tone to the
 * tool bus, then copies inputs 0 and 1 to the outputs or silences them. onControlRate turns the
 * detected pitch into a moving strobe phase. Readers on other threads keep the detector working by
 * setting a flag that measure takes.
 */
#include "src/components/Tuner/TunerAudioData_COMP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "src/components/Framework/PairCopy_COMP.h"

#include <algorithm>
#include <atomic>
#include "gp/src/Common/Rounding_GP.h"

#include <cmath>

namespace QZ::VANE::COMP {

TunerAudioData::TunerAudioData()
    : m_fToneIncrement(0.0f)
    , m_fTonePhase(0.0f)
    , m_fToneSign(0.0f)
    , m_bFork(false)
    , m_fReferenceOffset(0.0f)
    , m_fFrequencyRatio(1.0f)
    , m_fRateScale(4.0f / 44100.0f)
    , m_iDrop(0)
    , m_iTonePitch(60)
    , m_bSilent(false)
    , m_uDisplayMode(0)
    , m_fStrobeRate(128.0f / 44100.0f * 0.25f)
    , m_fStrobePhase(-1.0f)
    , m_bRead(false)
    , m_iReaderWindow(static_cast<int32_t>(kReaderWindowSeconds * 44100.0f))
    , m_iMeasuringFrames(m_iReaderWindow)
    , m_pToolBus{nullptr, nullptr}
{
    updateToneIncrement();
}

void TunerAudioData::updateToneIncrement()
{
    const float frequency = QZ::DSP::ExpTable::getFreqFromPitch(static_cast<float>(m_iTonePitch));
    // The phase covers a width of 2 per half period, so a full period is 4: 440 Hz at 44100 Hz
    // steps by 440 x 4 / 44100 = 0.0399 a frame. The cap keeps a step below 2, so one subtraction
    // in process is enough to wrap.
    QZ::DSP::storeRelaxed(m_fToneIncrement, std::min((frequency + m_fReferenceOffset) * m_fRateScale, kMaxToneIncrement));
}

void TunerAudioData::setPitch(int note)
{
    m_iTonePitch = note;
    updateToneIncrement();
}

void TunerAudioData::setReference(int hz)
{
    m_fReferenceOffset = hz == 0 ? 0.0f : static_cast<float>(hz - kReferenceA4);
    updateToneIncrement();
    // With a reference of 415 Hz, a measured 415 Hz reads as 440. The test also keeps zero out of
    // the division.
    m_fFrequencyRatio = hz > 0 ? static_cast<float>(kReferenceA4) / static_cast<float>(hz) : 1.0f;
}

void TunerAudioData::markRead() const
{
    std::atomic_ref<bool>(m_bRead).store(true, std::memory_order_relaxed);
}

float TunerAudioData::getFrequency() const
{
    markRead();
    return m_aDetector.getGate() != 0.0f ? m_aDetector.getFrequency() * m_fFrequencyRatio : 0.0f;
}

void TunerAudioData::setSampleRate(float sampleRate, int controlPeriod)
{
    // Comes first because the detector judges the rate: if it refuses, nothing below divides by it
    // and the old scales stay.
    if (!m_aDetector.setSampleRate(sampleRate))
        return;
    m_fRateScale = 4.0f / sampleRate;
    m_fStrobeRate = static_cast<float>(controlPeriod) / sampleRate * 0.25f;
    // The limit keeps the float inside the int32_t range before the cast. At 48000 Hz the window
    // is 240000 frames.
    m_iReaderWindow = static_cast<int32_t>(std::min(kReaderWindowSeconds * sampleRate, 1e9f));
    m_iMeasuringFrames = m_iReaderWindow;
}

void TunerAudioData::clearOutputs()
{
    for (auto& buffer : m_aOutputBuffers)
        std::fill(std::begin(buffer), std::end(buffer), 0.0f);
}

// inline: process takes it in, once a block (code built position-independent
// does not inline a plain member).
inline void TunerAudioData::measure(int frames)
{
    // Taken ahead of the early return below, so a requested reset is carried out even while the
    // detector rests.
    if (m_aRequests.take() & kResetDetector)
        m_aDetector.reset();
    std::atomic_ref<bool> read(m_bRead);
    if (read.load(std::memory_order_relaxed)) {
        read.store(false, std::memory_order_relaxed);
        m_iMeasuringFrames = m_iReaderWindow;
    }
    if (m_iMeasuringFrames <= 0)
        return;
    m_aDetector.processSums(m_pInputs[2], m_pInputs[3], frames);
    m_iMeasuringFrames -= frames;
    // Nobody reads: the detector rests with its gate closed (no stale note
    // for a later reader) and starts afresh on the next read.
    if (m_iMeasuringFrames <= 0)
        m_aDetector.reset();
}

void TunerAudioData::process(int frames)
{
    measure(frames);
    // Read once, so a switch made during the block takes effect with the next one.
    const bool fork = QZ::DSP::loadRelaxed(m_bFork);
    const float increment = getToneIncrement();
    for (int i = 0; i < frames && fork; ++i) {
        m_fTonePhase += increment;
        if (m_fTonePhase > 1.0f) {
            m_fTonePhase -= 2.0f;
            // Each wrap starts the other half wave. The sign begins at 0, so the tone stays silent
            // until the first wrap sets it to 1.
            m_fToneSign = m_fToneSign <= 0.0f ? 1.0f : -1.0f;
        }
        // A parabola that is zero at phase -1 and 1 and largest at 0; with the alternating sign it
        // approximates a sine. Its peak is twice the increment, about 0.08 for 440 Hz at 44100 Hz.
        const float y = 2.0f * increment * m_fToneSign * (m_fTonePhase * m_fTonePhase - 1.0f);
        if (m_pToolBus[0] != nullptr && m_pToolBus[1] != nullptr) {
            m_pToolBus[0][i] += y;
            m_pToolBus[1][i] += y;
        }
    }
    // Mutes only the signal passing through; the tone is already on the tool bus.
    if (QZ::DSP::loadRelaxed(m_bSilent)) {
        std::fill_n(m_pOutputs[0], frames, 0.0f);
        std::fill_n(m_pOutputs[1], frames, 0.0f);
        return;
    }
    copyPair(m_pInputs[0], m_pInputs[1], m_pOutputs[0], m_pOutputs[1], frames);
}

void TunerAudioData::onControlRate()
{
    if (getDisplayMode() == 0)
        return;
    // With the gate closed the strobe drifts at this fixed speed.
    float speed = -3.0f;
    if (m_aDetector.getGate() != 0.0f) {
        const double note = 12.0 * std::log2(static_cast<double>(m_aDetector.getFrequency()) / 440.0) + 69.0;
        // 445 Hz is note 69.196, so 20 cents sharp and a speed of 4. In tune the speed is 0 and
        // the strobe stands still.
        const double cents = QZ::GP::roundHalfEven((note - QZ::GP::roundHalfEven(note)) * 100.0);
        speed = static_cast<float>(cents) * 0.2f;
    }
    // A step of at most 1 lets the single correction below bring the phase back into -1 to 1.
    speed = std::clamp(speed * m_fStrobeRate, -1.0f, 1.0f);
    m_fStrobePhase += speed;
    if (m_fStrobePhase > 1.0f)
        m_fStrobePhase -= 2.0f;
    else if (m_fStrobePhase < -1.0f)
        m_fStrobePhase += 2.0f;
}

} // namespace QZ::VANE::COMP
