// The time-stretch stage of the playback chain: per reader, changes the
// playing speed without changing the pitch and the pitch without changing
// the speed. It pulls frames at the host rate from the sample-rate stage;
// its final class supplies one kit instance per reader. Switched off, or
// with both factors 1, audio passes through untouched and the kit is not
// called. A reader without an instance (creation failed) plays unstretched.
#pragma once

#include "ab/src/AudioBlock_AB.h"
#include "gp/src/Common/CriticalSection_GP.h"
#include "media/src/Services/AudioStream_MEDIA.h"
#include "media/src/Services/BlockView_MEDIA.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>

namespace QZ::MEDIA {

template <typename Base, typename Final>
class TimeStretcher : public Base {
public:
    struct tStretchSettings {
        QZ::AB::AudioBlock m_input; // frames pulled from below before stretching
        std::atomic<bool> m_enabled{false};
        std::atomic<float> m_stretch{1.0f}; // output frames per input frame
        std::atomic<float> m_pitch{1.0f};
        std::atomic<bool> m_factorsPosted{false}; // posted factors the kit has not had yet
    };

    bool init(int numReaders)
    {
        const bool ok = Base::init(numReaders);
        if (numReaders != m_numStretchSettings) {
            m_stretchSettings = std::make_unique<tStretchSettings[]>(size_t(numReaders > 0 ? numReaders : 0));
            m_numStretchSettings = numReaders > 0 ? numReaders : 0;
        }
        final().resizeInstances(m_numStretchSettings);
        if (!ok)
            return false;
        for (int32_t r = 0; r < m_numStretchSettings; ++r) {
            refreshInfo();
            final().createInstance(r, m_info);
            tStretchSettings& s = m_stretchSettings[r];
            s.m_enabled.store(true);
            setStretch(r, 1.0f);
            setPitch(r, 1.0f);
        }
        return true;
    }

    void deInit()
    {
        final().destroyInstances();
        Base::releaseStream();
    }

    // The owner's settings (any thread, under the chain lock).
    void setStretch(int reader, float stretch)
    {
        QZ::GP::CriticalSectionLocker lock(this->m_lock);
        m_stretchSettings[reader].m_stretch.store(stretch);
        passFactors(reader);
    }
    void setPitch(int reader, float pitch)
    {
        QZ::GP::CriticalSectionLocker lock(this->m_lock);
        m_stretchSettings[reader].m_pitch.store(pitch);
        passFactors(reader);
    }
    // The same from the audio thread, which never takes the chain lock: the
    // factor is stored at once and handed to the kit by the next read
    // (on the read-ahead worker, under the chain lock).
    void postStretch(int reader, float stretch)
    {
        m_stretchSettings[reader].m_stretch.store(stretch);
        m_stretchSettings[reader].m_factorsPosted.store(true);
    }
    void postPitch(int reader, float pitch)
    {
        m_stretchSettings[reader].m_pitch.store(pitch);
        m_stretchSettings[reader].m_factorsPosted.store(true);
    }
    // Does not call the kit: it gets the effective factors at the next
    // factor change.
    void setEnabled(int reader, bool enabled) { m_stretchSettings[reader].m_enabled.store(enabled); }
    bool isEnabled(int reader) const { return m_stretchSettings[reader].m_enabled.load(); }
    float getStretch(int reader) const { return m_stretchSettings[reader].m_stretch.load(); }
    float getPitch(int reader) const { return m_stretchSettings[reader].m_pitch.load(); }
    // The duration factor in effect (1 while switched off).
    float getEffectiveStretch(int reader) const
    {
        if (reader >= m_numStretchSettings)
            return 1.0f;
        const tStretchSettings& s = m_stretchSettings[reader];
        return s.m_enabled.load() ? s.m_stretch.load() : 1.0f;
    }

    // The sample-rate stage's record, its length scaled by reader 0's
    // stretch factor; returns a copy taken under the chain lock (the
    // record may change on another thread once it is left).
    AudioStream::Info refreshInfo()
    {
        QZ::GP::CriticalSectionLocker lock(this->m_lock);
        m_info = Base::getStageInfo();
        m_info.numFrames =
            AudioStream::clampFrames(std::rint(double(m_info.numFrames) * double(getEffectiveStretch(0))));
        return m_info;
    }
    const AudioStream::Info& getStageInfo() const { return m_info; }
    // What refreshInfo gives as the length, without the chain lock (the
    // audio thread's seeks).
    uint32_t getOutputFrames() const
    {
        return AudioStream::clampFrames(std::rint(double(Base::getStageFrames()) * double(getEffectiveStretch(0))));
    }

    void getSamples(QZ::AB::AudioBlock& block, int reader)
    {
        tStretchSettings& s = m_stretchSettings[reader];
        if (s.m_factorsPosted.load()) {
            QZ::GP::CriticalSectionLocker lock(this->m_lock);
            if (s.m_factorsPosted.exchange(false))
                passFactors(reader);
        }
        const bool enabled = s.m_enabled.load();
        const float stretch = s.m_stretch.load();
        if (!(enabled && (s.m_pitch.load() != 1.0f || stretch != 1.0f))) {
            Base::getSamples(block, reader);
            return;
        }
        QZ::GP::CriticalSectionLocker lock(this->m_lock);
        const uint32_t n = block.getFrameCount();
        const bool kit = final().hasInstance(reader);
        const uint32_t needed = kit ? uint32_t(std::max(final().framesNeeded(reader, int32_t(n)), 0)) : n;
        s.m_input.provideCapacity(block.getNumChannels(), std::max(needed, 1u));
        s.m_input.setFrameCount(needed);
        if (block.getSourceTargetMap() != nullptr && s.m_input.getSourceTargetMap() == nullptr)
            s.m_input.createSourceTargetMap();
        clearMapRange(s.m_input, 0, needed);
        clearMapRange(block, 0, n);
        if (needed >= 1)
            Base::getSamples(s.m_input, reader);
        try {
            if (kit) {
                final().process(reader, s.m_input.getChannelTable(), int32_t(needed), block.getChannelTable());
            } else {
                block.copy(s.m_input, 0, 0, needed);
            }
        } catch (...) {
            // The block stays as far as it was written.
        }
        block.copySourceTargetMapStretched(s.m_input, stretch, stretch, 0, 0, n);
    }

protected:
    Final& final() { return static_cast<Final&>(*this); }

    void passFactors(int reader)
    {
        tStretchSettings& s = m_stretchSettings[reader];
        const bool on = s.m_enabled.load();
        final().setFactors(reader, on ? s.m_stretch.load() : 1.0f, on ? s.m_pitch.load() : 1.0f);
    }

    AudioStream::Info m_info;
    std::unique_ptr<tStretchSettings[]> m_stretchSettings;
    int32_t m_numStretchSettings = 0;
};

} // namespace QZ::MEDIA
