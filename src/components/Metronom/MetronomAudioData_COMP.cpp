#include "src/components/Metronom/MetronomAudioData_COMP.h"

#include "ab/src/AudioBlock_AB.h"
#include "src/components/Metronom/MetronomAU_COMP.h"
#include "ab/src/TimeInfo_AB.h"
#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/TimeInfoManager_DSP.h"
#include "gp/src/Common/Rounding_GP.h"
#include "src/components/Framework/PairCopy_COMP.h"
#include "src/Products/Korvane/KorvaneAudioClassBase_AUDIO.h"
#include "src/database/Database_DB.h"

#include <algorithm>
#include <bit>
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

// The count of frames into the beat after frames more: it wraps to 0 at
// the frame after the one that brings it to the beat's length, so a count
// at the length stays there until the next frame (a count from a host
// before its song's start may be negative).
int32_t countMovedOn(int32_t count, int32_t frames, int32_t samplesPerBeat)
{
    if (frames <= 0)
        return count;
    const int64_t length = samplesPerBeat;
    const int64_t from = count >= samplesPerBeat ? 0 : count;
    const int64_t beyond = from + frames - length; // frames after the first end of a beat
    return static_cast<int32_t>(beyond <= 0 ? from + frames : (beyond - 1) % length + 1);
}

// Samples per beat (the subdivision's) at a rate and tempo; 0 for none.
int32_t samplesPerBeatOf(float rate, float bpm, int32_t subdivision)
{
    const double beat = static_cast<double>(rate) * 60.0 / static_cast<double>(bpm) / static_cast<double>(subdivision);
    return std::isfinite(beat) && beat > 0.0 ? QZ::GP::saturatingTruncToInt32(beat) : 0;
}

} // namespace

using QZ::DSP::loadRelaxed;
using QZ::DSP::storeRelaxed;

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

Metrum MetronomAudioData::metrum() const
{
    Metrum m;
    m.numerator = loadRelaxed(m_aMetrum.numerator);
    m.denominator = loadRelaxed(m_aMetrum.denominator);
    m.subdivision = loadRelaxed(m_aMetrum.subdivision);
    m.accentMask = loadRelaxed(m_aMetrum.accentMask);
    m.clickMask = loadRelaxed(m_aMetrum.clickMask);
    m.name = loadRelaxed(m_aMetrum.name);
    return m;
}

void MetronomAudioData::setMetrum(const Metrum& metre)
{
    storeRelaxed(m_aMetrum.numerator, metre.numerator);
    storeRelaxed(m_aMetrum.denominator, metre.denominator);
    storeRelaxed(m_aMetrum.subdivision, metre.subdivision);
    storeRelaxed(m_aMetrum.accentMask, metre.accentMask);
    storeRelaxed(m_aMetrum.clickMask, metre.clickMask);
    storeRelaxed(m_aMetrum.name, metre.name);
    // Unless chosen, a synced metronome takes the host's signature again.
    noteTimeStateChanged();
}

void MetronomAudioData::updateSamplesPerBeat()
{
    storeRelaxed(m_nSamplesPerBeat,
                 samplesPerBeatOf(loadRelaxed(m_fSampleRate), loadRelaxed(m_fBPM), loadRelaxed(m_aMetrum.subdivision)));
}

void MetronomAudioData::refreshSamplesPerBeat()
{
    // The count of the same rate, tempo and subdivision is the one stored
    // last time: unless another thread has stored another since, it stands.
    const float rate = loadRelaxed(m_fSampleRate);
    const float bpm = loadRelaxed(m_fBPM);
    const int32_t subdivision = loadRelaxed(m_aMetrum.subdivision);
    if (std::bit_cast<uint32_t>(rate) == std::bit_cast<uint32_t>(m_aRefreshed.rate) &&
        std::bit_cast<uint32_t>(bpm) == std::bit_cast<uint32_t>(m_aRefreshed.bpm) &&
        subdivision == m_aRefreshed.subdivision && loadRelaxed(m_nSamplesPerBeat) == m_aRefreshed.samplesPerBeat)
        return;
    m_aRefreshed = {rate, bpm, subdivision, samplesPerBeatOf(rate, bpm, subdivision)};
    storeRelaxed(m_nSamplesPerBeat, m_aRefreshed.samplesPerBeat);
}

void MetronomAudioData::advanceBeat()
{
    const int32_t numerator = loadRelaxed(m_aMetrum.numerator);
    int32_t beat = loadRelaxed(m_nBeat);
    if (beat + 1 >= numerator) {
        storeRelaxed(m_nBar, loadRelaxed(m_nBar) + 1);
        beat = beat + 1 - numerator;
        if (beat < 0 || beat >= numerator)
            beat = 0;
    } else {
        ++beat;
    }
    storeRelaxed(m_nBeat, beat);
}

bool MetronomAudioData::startBeatSound(bool& accent)
{
    const int32_t beat = loadRelaxed(m_nBeat);
    if (!bitSet(loadRelaxed(m_aMetrum.clickMask), beat))
        return false;
    accent = bitSet(loadRelaxed(m_aMetrum.accentMask), beat);
    storeRelaxed(accent ? m_nClickPos : m_nClackPos, 0);
    return true;
}

void MetronomAudioData::setVolume(float normalised)
{
    storeRelaxed(m_fGain, metronomeGainOf(normalised));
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
    storeRelaxed(m_bSync, on);
    if (on) {
        storeRelaxed(m_nTapWait, 0);
        storeRelaxed(m_bMetrumChosen, false);
        updateSamplesPerBeat();
    }
    tellAudioClassSync(on);
    // Switched on, or on again with the metre no longer chosen: the host's
    // tempo and signature come with the next record.
    noteTimeStateChanged();
}

void MetronomAudioData::setBPM(float bpm)
{
    if (getSync() || !(bpm > 0.0f) || !std::isfinite(bpm))
        return;
    // The time-info manager hears it with the next block's time information
    // (sendTimeInfo): the audio thread stays its only feeding thread.
    storeRelaxed(m_fBPM, bpm);
    updateSamplesPerBeat();
    // Sync switched on since the test above: the host's tempo comes back.
    noteTimeStateChanged();
}

void MetronomAudioData::setSampleRate(float sampleRate)
{
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return;
    storeRelaxed(m_fSampleRate, sampleRate);
    updateSamplesPerBeat();
}

void MetronomAudioData::resume()
{
    tellAudioClassSync(getSync());
    storeRelaxed(m_nBar, 0);
    storeRelaxed(m_nSamplePos, 0);
    storeRelaxed(m_nBeat, loadRelaxed(m_aMetrum.numerator) - 1);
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
    if (m_pAudio != nullptr && m_pAudio->getComponent() != nullptr && m_pAudio->getComponent()->isSuspended()) {
        // The unit's resume reports its settings before its flag falls:
        // while the flag stands, every block tells the record again, until
        // one finds the unit running.
        if (info != nullptr)
            if (DB::Database* database = getDatabasePtr())
                database->getTimeInfoManager().tellAgain();
        return;
    }
    m_bExternalClock = isExternalMidiClock(info);
    if (!getSync() || info == nullptr)
        return;
    // A tempo of 0 or one that is not a number keeps the last one.
    if (info->tempo > 0.0f && std::isfinite(info->tempo))
        storeRelaxed(m_fBPM, info->tempo);
    if (!loadRelaxed(m_bMetrumChosen)) {
        // The whole metre only for a new signature (a block of a standing
        // one reads its two fields).
        const bool signatureChanged = info->numerator != loadRelaxed(m_aMetrum.numerator) ||
                                      info->denominator != loadRelaxed(m_aMetrum.denominator);
        if (signatureChanged) {
            Metrum m = metrum();
            m.numerator = info->numerator;
            m.denominator = info->denominator;
            m.accentMask = accentAfterSignature(m.numerator, m.denominator, m.accentMask);
            setMetrum(m);
        }
        if ((info->flags & (kPlaying | kBarStartValid)) == (kPlaying | kBarStartValid) && info->numerator > 0) {
            const double b = QZ::GP::roundHalfEven(info->position.position - info->barStart.position - 0.5);
            const auto beat = static_cast<uint32_t>(static_cast<int64_t>(b)) % static_cast<uint32_t>(info->numerator);
            if (static_cast<int32_t>(beat) != loadRelaxed(m_nBeat)) {
                storeRelaxed(m_nBeat, static_cast<int32_t>(beat));
                m_bHostBeatChanged = true;
            }
        }
    }
    refreshSamplesPerBeat();
    const int32_t samplesPerBeat = loadRelaxed(m_nSamplesPerBeat);
    if ((info->flags & kPlaying) != 0 && samplesPerBeat > 0) {
        const double p = info->position.position;
        storeRelaxed(m_nSamplePos, QZ::GP::saturatingTruncToInt32((p - std::trunc(p)) * samplesPerBeat));
    }
}

void MetronomAudioData::sendTimeInfo()
{
    DB::Database* database = getDatabasePtr();
    const int32_t samplesPerBeat = loadRelaxed(m_nSamplesPerBeat);
    if (database == nullptr || samplesPerBeat <= 0)
        return;
    const Metrum m = metrum();
    QZ::AB::TimeInfo info;
    info.flags = kPlaying;
    const double p = static_cast<double>(loadRelaxed(m_nBar)) * m.numerator + loadRelaxed(m_nBeat) +
                     static_cast<double>(loadRelaxed(m_nSamplePos)) / samplesPerBeat;
    const double whole = std::trunc(p);
    const auto ticks = static_cast<int64_t>(QZ::GP::roundHalfEven((p - whole) * QZ::AB::BeatTickTime::kTicksPerBeat));
    info.position.setTotalTicks(static_cast<int64_t>(whole) * QZ::AB::BeatTickTime::kTicksPerBeat + ticks);
    info.position.position = p;
    info.tempo = getBPM();
    info.numerator = m.numerator;
    info.denominator = m.denominator;
    database->getTimeInfoManager().setTimeInfo(&info);
}

// inline, as passSilently below: a synced block that plays nothing takes
// both into process (code built position-independent does not inline a
// plain member).
inline void MetronomAudioData::passAudio(int offset, int count)
{
    copyPair(m_pInputs[0] + offset, m_pInputs[1] + offset, m_pOutputs[0] + offset, m_pOutputs[1] + offset, count);
}

inline void MetronomAudioData::passSilently(int offset, int count)
{
    passAudio(offset, count);
    // A position moves one frame a frame while its click plays.
    const auto moveOn = [count](int32_t& position, uint32_t length) {
        const int32_t at = loadRelaxed(position);
        if (at >= 0 && static_cast<uint32_t>(at) < length)
            storeRelaxed(position, static_cast<int32_t>(std::min<uint64_t>(
                                       static_cast<uint64_t>(at) + static_cast<uint64_t>(count), length)));
    };
    moveOn(m_nClickPos, m_pClickBlock != nullptr ? m_pClickBlock->getFrameCount() : m_aSampleFrames[0]);
    moveOn(m_nClackPos, m_pClackBlock != nullptr ? m_pClackBlock->getFrameCount() : m_aSampleFrames[1]);
}

void MetronomAudioData::playFrames(int offset, int count, bool audible)
{
    if (!audible) {
        passSilently(offset, count);
        return;
    }
    const QZ::AB::AudioBlock* blocks[2] = {m_pClickBlock, m_pClackBlock};
    // A tap on the editing thread may restart a click meanwhile; the block
    // plays from the positions it read.
    int32_t positions[2] = {loadRelaxed(m_nClickPos), loadRelaxed(m_nClackPos)};
    const float gain = loadRelaxed(m_fGain);
    const auto playing = [&](int s) {
        return blocks[s] != nullptr && positions[s] >= 0 &&
               static_cast<uint32_t>(positions[s]) < blocks[s]->getFrameCount();
    };
    const bool toBus = m_pToolBus[0] != nullptr && m_pToolBus[1] != nullptr;
    if (!playing(0) && !playing(1)) {
        // Between clicks (a position only moves while its click plays): the
        // audio passes and the tool bus gets the silent click's +0 x gain,
        // as below.
        passAudio(offset, count);
        if (toBus) {
            const float silent = 0.0f * gain;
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
            if (!playing(s))
                continue;
            l += blocks[s]->getChannel(0)[positions[s]];
            r += blocks[s]->getChannel(1)[positions[s]];
            ++positions[s];
        }
        if (toBus) {
            m_pToolBus[0][i] += l * gain;
            m_pToolBus[1][i] += r * gain;
        }
    }
    storeRelaxed(m_nClickPos, positions[0]);
    storeRelaxed(m_nClackPos, positions[1]);
}

bool MetronomAudioData::isAudible() const
{
    return (m_pAudio == nullptr || m_pAudio->isShown()) && !loadRelaxed(m_bMute);
}

void MetronomAudioData::process(int frames, bool audible)
{
    // Without a rate or a tempo there is no beat: the audio passes.
    const int32_t beatLength = loadRelaxed(m_nSamplesPerBeat);
    if (beatLength <= 0) {
        passAudio(0, frames);
        return;
    }
    // Taps and the metre menu move the tap wait and the count on the
    // editing thread; the block works on its own reading and leaves the
    // result.
    if (!getSync()) {
        sendTimeInfo();
        countBeats(frames, audible, false, loadRelaxed(m_nTapWait));
        return;
    }
    const int32_t tapWait = loadRelaxed(m_nTapWait);
    if (tapWait != 0 || m_bHostBeatChanged) {
        countBeats(frames, audible, true, tapWait);
        return;
    }
    // Synced, and the host starts no beat: none starts in this block, whose
    // frames play as one stretch while the count moves on.
    const int32_t samplePos = loadRelaxed(m_nSamplePos);
    if (audible)
        playFrames(0, frames, true);
    else
        passSilently(0, frames);
    storeRelaxed(m_nSamplePos, countMovedOn(samplePos, frames, beatLength));
}

void MetronomAudioData::countBeats(int frames, bool audible, bool sync, int32_t tapWait)
{
    int32_t samplePos = loadRelaxed(m_nSamplePos);
    int offset = 0;
    int remaining = frames;
    while (remaining > 0) {
        const int32_t samplesPerBeat = loadRelaxed(m_nSamplesPerBeat);
        int seg = remaining;
        if (tapWait > 0) {
            if (remaining > tapWait) {
                seg = tapWait;
                tapWait = 0;
                samplePos = 0;
                advanceBeat();
            } else {
                tapWait -= remaining;
            }
        }
        if (tapWait != 0) {
            samplePos += seg;
        } else {
            if (samplePos >= samplesPerBeat)
                samplePos = 0;
            if ((samplePos == 0 && !sync) || m_bHostBeatChanged) {
                m_bHostBeatChanged = false;
                if (!sync || loadRelaxed(m_bMetrumChosen))
                    advanceBeat();
                bool accent = false;
                if (startBeatSound(accent) && m_pAudio != nullptr)
                    m_pAudio->flash(accent);
            }
            seg = std::max(1, std::min(samplesPerBeat - samplePos, seg));
            samplePos += seg;
        }
        playFrames(offset, seg, audible);
        remaining -= seg;
        offset += seg;
    }
    storeRelaxed(m_nTapWait, tapWait);
    storeRelaxed(m_nSamplePos, samplePos);
}

} // namespace QZ::VANE::COMP
