// The Loop Machine's audio-thread state and its mode machine: the layer
// between the user's buttons and the loop engine. A press never changes the
// mode at once: it schedules a mode, and the audio thread applies it at a
// point of its choosing (the next block, the nearest bar line of the host's
// tempo, the moment the input starts sounding, or the loop's end).
//
// Units: the engine counts at its own internal rate; everything here is in
// host samples (L the loop length, p the play position).
//
// Threads: doBuffer, onControlRate and onTimeInfoChanged run on the audio
// thread; the parameter handlers run on the thread that sets the parameter.
// The schedule, the countdown and the flags they share are relaxed atomics:
// a handler writes them, the audio thread reads them once per block. The
// engine guards its own state; loading and importing hold the engine lock,
// and the audio thread then passes its input through.
//
// The rack copies this data byte for byte; the copies share the engine, the
// block views and what they share off the audio thread (the saved state's
// file, the database to report to), which initData makes and deInitData
// frees.
#pragma once

#include "ab/src/SessionFiles_AB.h"
#include "dsp/src/NoiseGate_DSP.h"
#include "dsp/src/TimeInfoListener_DSP.h"
#include "src/components/Framework/ComponentAudioDataBase_COMP.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace QZ::AB {
class AudioBlock;
class ConstAudioBlock;
struct TimeInfo;
}
namespace QZ::GP {
class FileName;
}
namespace QZ::UIA {
class WindowBase;
}
namespace QZ::VANE::DB {
class Database;
}

namespace QZ::VANE::COMP {

class Component;
class LoopMachine;

enum eLoopStationMode : int32_t { eLoopStop = 0, eLoopPlay = 1, eLoopRecord = 2, eLoopOverdub = 3 };

class LoopStationAudioData : public ComponentAudioDataBase<2, 2>, public QZ::DSP::TimeInfoListener {
public:
    // Countdown values that are no number of samples.
    static constexpr uint32_t kNoSwitch = 0xFFFFFFFFu;
    static constexpr uint32_t kWaitForInput = 0xFFFFFFFEu;
    // A loop shorter than this (host samples) counts as empty.
    static constexpr uint32_t kEmptyBelow = 512;
    // A second Stop/New press within this many milliseconds deletes.
    static constexpr uint64_t kDeleteWithinMS = 499;
    // Host sync: a play position further off than this is corrected.
    static constexpr float kSyncTolerance = 500.0f;
    static constexpr const char* kRatePreference = "LoopStationSampleRate";
    static constexpr uint32_t kDefaultEngineRate = 44100;

    LoopStationAudioData();
    ~LoopStationAudioData() override;

    // The framework's hooks on the unit's internal copy: the engine (its
    // temporary files and worker), the block views and the gate.
    void initData();
    void deInitData();

    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager& manager) override;
    unsigned getTimeInfoAspects() const override { return eWholeTimeInfo; }
    void onTimeInfoChanged(const QZ::AB::TimeInfo* info) override;

    void setSampleRate(float hostRate, int controlPeriod);
    void setLatency(int32_t samples);
    // The engine rate the preference asks for, within 11025..192000 Hz.
    static uint32_t preferredEngineRate();
    void onSuspend();
    void onResume();
    void onControlRate();
    void doBuffer(const QZ::AB::ConstAudioBlock& input, QZ::AB::AudioBlock& output);
    // The same over channel pointers (two each).
    void doBuffer(const float* const* input, float* const* output, uint32_t frames);
    // Audio thread: whether the host renders offline (see LoopMachine::setOffline).
    void setOffline(bool offline);

    // Parameter handlers.
    void setRecordPlayOverdub(bool press);
    void setStopNew(bool press);
    // The same at a given time (timer ticks), for a clock of the caller's.
    void setStopNewAt(bool press, uint64_t ticks);
    void doUndo(bool press);
    void doRedo(bool press);
    void setRecordVolume(float normalised);
    void setPlaybackVolume(float normalised);
    void setReverse(bool on);
    void setMultiplyOverdub(bool on);
    bool getMultiplyOverdub() const;
    void setSync(bool on) { m_sync.store(on, std::memory_order_relaxed); }
    void setAutoStart(bool on);
    bool getAutoStart() const { return m_autoStart.load(std::memory_order_relaxed); }
    void setRecordPan(float pan);
    void doPhraseSelect(bool loopB);
    void setBeatLamp(bool on) { m_beatLampOn.store(on, std::memory_order_relaxed); }

    // Lamps: 1 for the mode in force, 0.5 for a scheduled one, else 0.
    float getPlayLamp() const { return lampOf(eLoopPlay); }
    float getRecordLamp() const { return lampOf(eLoopRecord); }
    float getOverdubLamp() const { return lampOf(eLoopOverdub); }
    float getIsEmpty() const { return isEmpty() ? 1.0f : 0.0f; }
    float getBeat() const;

    // Host-sample views of the engine.
    uint32_t getCurrentLoopLength() const;
    float getCurrentPlayPosition() const;
    int32_t getNumLayers() const;
    void setCurrentPlayPosition(float hostSamples);
    void setCurrentLoopLength(float hostSamples);
    uint32_t getDistanceToLoopEnd() const;
    uint32_t getDistanceToNextQuantize() const;
    bool doesAnotherStopLeadToReset();
    bool doesAnotherStopLeadToResetAt(uint64_t ticks);

    // The schedule.
    eLoopStationMode getMode() const { return m_mode.load(std::memory_order_relaxed); }
    eLoopStationMode getScheduledMode() const { return m_scheduledMode.load(std::memory_order_relaxed); }
    void scheduleLoopStationMode(eLoopStationMode mode) { m_scheduledMode.store(mode, std::memory_order_relaxed); }
    void setLoopStationMode(eLoopStationMode mode);
    uint32_t getDelayForSwitchingMode() const;
    uint32_t getModeSwitchCountdown() const { return m_modeSwitchCountdown.load(std::memory_order_relaxed); }
    uint32_t getNumSamplesPerQuantization() const { return m_samplesPerQuantization.load(std::memory_order_relaxed); }
    bool getSync() const { return m_sync.load(std::memory_order_relaxed); }
    bool getWantedLoopB() const { return m_wantedLoopB.load(std::memory_order_relaxed); }
    bool isInitialised() const { return m_initialised; }
    LoopMachine* getLoopMachine() const { return m_loopMachine; }
    const QZ::DSP::NoiseGate& getTriggerGate() const { return m_triggerGate; }

    // Tells the user as the tape decks do (UIDatabaseBase::tellUser: the
    // message queue, standard error while the database shows no editor, the
    // host's log as type); the engine's worker tells its messages the same
    // way, as errors. The unit sets its database.
    void setDatabase(QZ::VANE::DB::Database* database);
    using eLogType = QZ::AB::SessionFiles::eLogType;
    void report(const std::string& text, eLogType type) const;

    // File actions on the engine (not the audio thread; they never take the
    // rack's lock, so the audio thread passes its input through meanwhile).
    // A failure is reported; false then.
    bool loadFile(const QZ::GP::FileName& file);
    bool saveFile(const QZ::GP::FileName& file);
    bool exportMixDownTo(const QZ::GP::FileName& file);
    bool exportSingleLayersTo(const QZ::GP::FileName& folder);
    // Saved state: the file that holds the loops, which the state names;
    // an empty name when no loop holds audio. Loops as they were written or
    // restored name the file that holds them (for the host's own save only
    // when it lies in the host's session folder, if the host offers one).
    // Other loops go to a new file only for the host's own save (or without
    // session files: no LV2 host): in the host's session folder, else in
    // the lasting folder, kept by the temporary file manager; an undo
    // snapshot or an A/B compare names none then. A file that cannot be
    // written is reported and the file named before (if any) is named again.
    QZ::GP::FileName saveForState(QZ::AB::SessionFiles* session = nullptr);
    // Loads the loops a saved state names, unless the loops are what that
    // file holds already; a missing or damaged file is reported and the
    // loops stay as they were.
    void loadFromState(const QZ::GP::FileName& file);
    // The file actions behind the panel's buttons: load (a loop file or an
    // audio file to import), save as, export the mix, export the layers.
    enum eFileAction : int32_t { eLoadAction = 0, eSaveAsAction = 1, eExportMixAction = 2, eExportLayersAction = 3 };
    using tChosen = std::function<void(const QZ::GP::FileName&)>;
    // Shows the action's file dialog over parent, starting at the engine's
    // last used place, without a loop of its own: the call returns at once
    // and the host's thread runs on. chosen hears the name the user
    // confirmed (a file, or a folder for the layers), never a cancel; it
    // must take the audio data afresh, since this copy may be gone by then.
    // False when no dialog could be shown.
    bool chooseFile(eFileAction action, QZ::UIA::WindowBase* parent, tChosen chosen) const;
    // Runs the action on a chosen name, which becomes the last used place.
    bool runFileAction(eFileAction action, const QZ::GP::FileName& chosen);

    // Rounds value to the nearest multiple of step (up when the remainder
    // exceeds half the step); value itself for a step of 0.
    static uint32_t quantize(uint32_t value, uint32_t step);
    // The gain of a normalised volume: (81^x - 1) / 8 through the shared
    // exponential table: 0 silent, 0.5 unity, 1 ten times (+20 dB).
    static float convertLinearTo_Inf_0_20dB(float value);
    // "-Inf dB" below a gain of 0.00001, else the gain as "%+5.1fdB".
    static void lexicalInfTo0To20(float value, std::string& text, Component* component);

private:
    struct Views;
    struct Shared;

    float lampOf(eLoopStationMode mode) const;
    // Undo or redo of a layer.
    void stepLayers(void (LoopMachine::*step)());
    bool isEmpty() const { return getCurrentLoopLength() < kEmptyBelow; }
    int32_t hostPlayPosition() const;
    int32_t toEngine(double hostSamples) const;
    void restartStopTimer(uint64_t ticks) { m_stopTimerStart.store(ticks, std::memory_order_relaxed); }
    // The schedule's part of a block: the countdown, the wrap at the loop's
    // end and the mode step.
    void doBufferStep(const float* const* input, float* const* output, uint32_t frames);
    void doBufferModes(const float* const* input, float* const* output, uint32_t frames);
    void wrapAroundLoopEnd();
    void passThrough(const float* const* input, float* const* output, uint32_t frames) const;
    void processEngine(const float* const* input, float* const* output, uint32_t frames, eLoopStationMode mode);
    // After a load: the wanted loop follows the engine's selection.
    void followLoadedSelection();

    LoopMachine* m_loopMachine = nullptr;
    Views* m_pViews = nullptr;
    Shared* m_pShared = nullptr;
    // The Stop/New stopwatch: when it was last started (timer ticks).
    std::atomic<uint64_t> m_stopTimerStart{0};
    QZ::DSP::NoiseGate m_triggerGate;
    std::atomic<eLoopStationMode> m_mode{eLoopStop};
    std::atomic<eLoopStationMode> m_scheduledMode{eLoopStop};
    std::atomic<bool> m_sync{false};
    std::atomic<bool> m_autoStart{false};
    std::atomic<uint32_t> m_samplesPerQuantization{1000};
    std::atomic<uint32_t> m_modeSwitchCountdown{kNoSwitch};
    std::atomic<double> m_loopPerHost{1.0};
    std::atomic<double> m_hostPerLoop{1.0};
    std::atomic<bool> m_wantedLoopB{false};
    std::atomic<bool> m_wantedReverse{false};
    bool m_initialised = false;
    std::atomic<bool> m_beatLampOn{true};
    std::atomic<float> m_hostRate{0.0f};
};

} // namespace QZ::VANE::COMP
