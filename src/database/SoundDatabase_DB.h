// The audio-side part of the per-instance Database: owns the rack model (and
// through it the compiled audio rack), decides whether audio may run, holds
// the hi-res mode (the rack at twice the host's rate) with its preference,
// applies the time-stretch preference to the first tape deck and carries the
// edit buffer's modified flag.
#pragma once

#include "src/components/Framework/DatabaseLink_COMP.h"
#include "src/database/DatabaseOwner_DB.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace QZ::GP {
class Stream;
}

namespace QZ::VANE::DB {

class Rack;

class SoundDatabase : public DatabaseOwner, public COMP::SoundDatabaseLink {
public:
    static constexpr const char* kHiResKey = "HiRes";
    static constexpr const char* kTimeStretchQualityKey = "TimeStretchQuality";

    // Creates the rack model and reads "HiRes" (off while the preference
    // store is not open).
    SoundDatabase();
    // Writes "HiRes", then deletes the rack model.
    ~SoundDatabase() override;

    // Announces the Database to the rack model.
    void onDatabaseSet() override;
    Rack* getRack() const { return m_pRack.get(); }
    // The rack model's section of the state: its save and load.
    void save(QZ::GP::Stream& stream);
    void load(QZ::GP::Stream& stream);

    void startAudio() { m_bAudioStarted.store(true, std::memory_order_release); }
    void stopAudio() { m_bAudioStarted.store(false, std::memory_order_release); }
    // Nestable: false raises the disable count, true lowers it.
    void setAudioEnabled(bool enable);
    // Audio started, not disabled, the engine initialised and the host
    // interface active and not muted. Any thread.
    bool getAudioEnabled() const;

    // Switches the double-rate mode: with the host interface muted the flag
    // changes and the audio class sets the Database's rate anew.
    void setHiResolutionMode(bool on);
    bool getHiResolutionMode() const { return m_bHiRes.load(std::memory_order_acquire); }

    // Reads "TimeStretchQuality" clamped to 0..1 (default 1), switches the
    // first tape deck's time stretching with it and returns it.
    int setTimeStretchQuality();

    // The edit buffer's modified flag.
    bool isEditBufferModified() const override { return m_bEditBufferModified.load(std::memory_order_relaxed); }
    void setEditBufferModified(bool modified) override
    {
        m_bEditBufferModified.store(modified, std::memory_order_relaxed);
    }
    // Tells the UI database.
    void onEditBufferModifiedChanged() override;

    int getInputLatencyInSamples() const { return 0; }
    int getOutputLatencyInSamples() const { return 0; }

private:
    std::unique_ptr<Rack> m_pRack;
    std::atomic<int32_t> m_iAudioDisableCount{0};
    std::atomic<bool> m_bAudioStarted{false};
    std::atomic<bool> m_bEditBufferModified{false};
    std::atomic<bool> m_bHiRes{false};
};

} // namespace QZ::VANE::DB
