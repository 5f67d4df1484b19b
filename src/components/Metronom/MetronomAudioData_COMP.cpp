#include "src/components/Metronom/MetronomAudioData_COMP.h"

#include "ab/src/AudioBlock_AB.h"
#include "src/components/Metronom/MetronomAU_COMP.h"
#include "ab/src/TimeInfo_AB.h"
#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/TimeInfoManager_DSP.h"
#include "gp/src/Common/Rounding_GP.h"
#include "src/Products/Korvane/KorvaneAudioClassBase_AUDIO.h"
#include "src/database/Database_DB.h"

#include <algorithm>
#include <cmath>

namespace QZ::VANE::COMP {

namespace {

constexpr uint32_t kPlaying = QZ::AB::TimeInfo::ePlaying;
constexpr uint32_t kBarStartValid = QZ::AB::TimeInfo::eBarStartValid;

uint32_t accentAfterSignature(int32_t numerator, int32_t denominator, uint32_t accent)
{
    if (denominator != 4 && denominator != 8)
        return 1;
    if (numerator == 5)
        return accent == 5 ? accent : 9;
    if (numerator == 7)
        return accent == 9 ? accent : 17;
    if (denominator == 4 || numerator == 9 || numerator == 12)
        return 1;
    return accent;
}

bool bitSet(uint32_t mask, int32_t bit)
{
    return bit >= 0 && bit < 32 && ((mask >> bit) & 1u) != 0;
}

} // namespace

float metronomeGainOf(float normalised)
{
    const float v = std::clamp(normalised, 0.0f, 1.0f); // NaN stays NaN: the table reads it as 0
    const float e = QZ::DSP::ExpTable::getValue(1200.0f + 467.0744f * (v == v ? v : 0.0f));
    return (e - 1.0f) * 0.009112009f;
}

MetronomAudioData::MetronomAudioData()
{
    m_aMetrum.numerator = 4;
    m_aMetrum.denominator = 4;
    m_aMetrum.name = "4/4";
}

void MetronomAudioData::registerAtTimeInfoManager(QZ::DSP::TimeInfoManager& manager)
{
    manager.registerListener(this);
}

void MetronomAudioData::updateSamplesPerBeat()
{
    const double beat = static_cast<double>(m_fSampleRate) * 60.0 / static_cast<double>(m_fBPM) /
                        static_cast<double>(m_aMetrum.subdivision);
    m_nSamplesPerBeat = std::isfinite(beat) && beat > 0.0 ? QZ::GP::saturatingTruncToInt32(beat) : 0;
}

void MetronomAudioData::advanceBeat()
{
    if (m_nBeat + 1 >= m_aMetrum.numerator) {
        ++m_nBar;
        m_nBeat = m_nBeat + 1 - m_aMetrum.numerator;
        if (m_nBeat < 0 || m_nBeat >= m_aMetrum.numerator)
            m_nBeat = 0;
    } else {
        ++m_nBeat;
    }
}

bool MetronomAudioData::startBeatSound(bool& accent)
{
    if (!bitSet(m_aMetrum.clickMask, m_nBeat))
        return false;
    accent = bitSet(m_aMetrum.accentMask, m_nBeat);
    (accent ? m_nClickPos : m_nClackPos) = 0;
    return true;
}

void MetronomAudioData::setVolume(float normalised)
{
    m_fGain = metronomeGainOf(normalised);
}

void MetronomAudioData::tellAudioClassSync(bool sync)
{
    DB::Database* database = getDatabasePtr();
    if (m_pAudio == nullptr || database == nullptr)
        return;
    if (auto* audioClass = dynamic_cast<AUDIO::KorvaneAudioClassBase*>(database->getIInstrument()))
        audioClass->setSync(sync);
}

void MetronomAudioData::setSync(bool on)
{
    m_bSync = on;
    if (on) {
        m_nTapWait = 0;
        m_bMetrumChosen = false;
        updateSamplesPerBeat();
    }
    tellAudioClassSync(on);
}

void MetronomAudioData::setBPM(float bpm)
{
    if (m_bSync || !(bpm > 0.0f) || !std::isfinite(bpm))
        return;
    // The time-info manager hears it with the next block's time information
    // (sendTimeInfo): the audio thread stays its only feeding thread.
    m_fBPM = bpm;
    updateSamplesPerBeat();
}

void MetronomAudioData::setSampleRate(float sampleRate)
{
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return;
    m_fSampleRate = sampleRate;
    updateSamplesPerBeat();
}

void MetronomAudioData::resume()
{
    tellAudioClassSync(m_bSync);
    m_nBar = 0;
    m_nSamplePos = 0;
    m_nBeat = m_aMetrum.numerator - 1;
}

void MetronomAudioData::suspend()
{
    tellAudioClassSync(true);
}

bool MetronomAudioData::isExternalMidiClock(const QZ::AB::TimeInfo* info)
{
    return info != nullptr && (info->position.position != 0.0 || info->flags != 0);
}

void MetronomAudioData::onTimeInfoChanged(const QZ::AB::TimeInfo* info)
{
    if (m_pAudio != nullptr && m_pAudio->getComponent() != nullptr && m_pAudio->getComponent()->isSuspended())
        return;
    m_bExternalClock = isExternalMidiClock(info);
    if (!m_bSync || info == nullptr)
        return;
    // A tempo of 0 or one that is not a number keeps the last one.
    if (info->tempo > 0.0f && std::isfinite(info->tempo))
        m_fBPM = info->tempo;
    if (!m_bMetrumChosen) {
        bool signatureChanged = false;
        if (info->numerator != m_aMetrum.numerator || info->denominator != m_aMetrum.denominator) {
            m_aMetrum.numerator = info->numerator;
            m_aMetrum.denominator = info->denominator;
            signatureChanged = true;
        }
        if ((info->flags & (kPlaying | kBarStartValid)) == (kPlaying | kBarStartValid) && info->numerator > 0) {
            const double b = QZ::GP::roundHalfEven(info->position.position - info->barStart.position - 0.5);
            const auto beat = static_cast<uint32_t>(static_cast<int64_t>(b)) % static_cast<uint32_t>(info->numerator);
            if (static_cast<int32_t>(beat) != m_nBeat) {
                m_nBeat = static_cast<int32_t>(beat);
                m_bHostBeatChanged = true;
            }
        }
        if (signatureChanged)
            m_aMetrum.accentMask = accentAfterSignature(m_aMetrum.numerator, m_aMetrum.denominator, m_aMetrum.accentMask);
    }
    updateSamplesPerBeat();
    if ((info->flags & kPlaying) != 0 && m_nSamplesPerBeat > 0) {
        const double p = info->position.position;
        m_nSamplePos = QZ::GP::saturatingTruncToInt32((p - std::trunc(p)) * m_nSamplesPerBeat);
    }
}

void MetronomAudioData::sendTimeInfo()
{
    DB::Database* database = getDatabasePtr();
    if (database == nullptr || m_nSamplesPerBeat <= 0)
        return;
    QZ::AB::TimeInfo info;
    info.flags = kPlaying;
    const double p = static_cast<double>(m_nBar) * m_aMetrum.numerator + m_nBeat +
                     static_cast<double>(m_nSamplePos) / m_nSamplesPerBeat;
    const double whole = std::trunc(p);
    const auto ticks = static_cast<int64_t>(QZ::GP::roundHalfEven((p - whole) * QZ::AB::BeatTickTime::kTicksPerBeat));
    info.position.setTotalTicks(static_cast<int64_t>(whole) * QZ::AB::BeatTickTime::kTicksPerBeat + ticks);
    info.position.position = p;
    info.tempo = m_fBPM;
    info.numerator = m_aMetrum.numerator;
    info.denominator = m_aMetrum.denominator;
    database->getTimeInfoManager().setTimeInfo(&info);
}

void MetronomAudioData::playFrames(int offset, int count, bool audible)
{
    const QZ::AB::AudioBlock* blocks[2] = {m_pClickBlock, m_pClackBlock};
    int32_t* positions[2] = {&m_nClickPos, &m_nClackPos};
    const auto playing = [](const QZ::AB::AudioBlock* block, int32_t pos) {
        return block != nullptr && pos >= 0 && static_cast<uint32_t>(pos) < block->getFrameCount();
    };
    if (!playing(blocks[0], m_nClickPos) && !playing(blocks[1], m_nClackPos)) {
        // Between clicks (a position only moves while its click plays): the
        // audio passes and the tool bus gets the silent click's +0 x gain,
        // as below.
        if (m_pOutputs[0] != m_pInputs[0])
            std::copy_n(m_pInputs[0] + offset, count, m_pOutputs[0] + offset);
        if (m_pOutputs[1] != m_pInputs[1])
            std::copy_n(m_pInputs[1] + offset, count, m_pOutputs[1] + offset);
        if (audible && m_pToolBus[0] != nullptr && m_pToolBus[1] != nullptr) {
            const float silent = 0.0f * m_fGain;
            for (int i = offset; i < offset + count; ++i) {
                m_pToolBus[0][i] += silent;
                m_pToolBus[1][i] += silent;
            }
        }
        return;
    }
    for (int i = offset; i < offset + count; ++i) {
        m_pOutputs[0][i] = m_pInputs[0][i];
        m_pOutputs[1][i] = m_pInputs[1][i];
        float l = 0.0f;
        float r = 0.0f;
        for (int s = 0; s < 2; ++s) {
            const QZ::AB::AudioBlock* block = blocks[s];
            int32_t& pos = *positions[s];
            if (block == nullptr || pos < 0 || static_cast<uint32_t>(pos) >= block->getFrameCount())
                continue;
            l += block->getChannel(0)[pos];
            r += block->getChannel(1)[pos];
            ++pos;
        }
        if (audible && m_pToolBus[0] != nullptr && m_pToolBus[1] != nullptr) {
            m_pToolBus[0][i] += l * m_fGain;
            m_pToolBus[1][i] += r * m_fGain;
        }
    }
}

void MetronomAudioData::process(int frames)
{
    // Without a rate or a tempo there is no beat: the audio passes.
    if (m_nSamplesPerBeat <= 0) {
        std::copy_n(m_pInputs[0], frames, m_pOutputs[0]);
        std::copy_n(m_pInputs[1], frames, m_pOutputs[1]);
        return;
    }
    const bool silent = m_pAudio != nullptr && m_pAudio->getComponent() != nullptr &&
                        !m_pAudio->getComponent()->isComponentVisible();
    if (!m_bSync)
        sendTimeInfo();
    int offset = 0;
    int remaining = frames;
    while (remaining > 0) {
        int seg = remaining;
        if (m_nTapWait > 0) {
            if (remaining > m_nTapWait) {
                seg = m_nTapWait;
                m_nTapWait = 0;
                m_nSamplePos = 0;
                advanceBeat();
            } else {
                m_nTapWait -= remaining;
            }
        }
        if (m_nTapWait != 0) {
            m_nSamplePos += seg;
        } else {
            if (m_nSamplePos >= m_nSamplesPerBeat)
                m_nSamplePos = 0;
            if ((m_nSamplePos == 0 && !m_bSync) || m_bHostBeatChanged) {
                m_bHostBeatChanged = false;
                if (!m_bSync || m_bMetrumChosen)
                    advanceBeat();
                bool accent = false;
                if (startBeatSound(accent) && m_pAudio != nullptr)
                    m_pAudio->flash(accent);
            }
            seg = std::max(1, std::min(m_nSamplesPerBeat - m_nSamplePos, seg));
            m_nSamplePos += seg;
        }
        playFrames(offset, seg, !silent && !m_bMute);
        remaining -= seg;
        offset += seg;
    }
}

} // namespace QZ::VANE::COMP
