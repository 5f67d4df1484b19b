// The plug-in's instrument: the object behind the host-neutral instrument
// interface, one per plug-in instance. It creates and owns the instance's
// Database, connects the preset manager, and is the audio thread's entry
// into the engine: every block it sets the audio thread's floating-point
// mode, guards against overload, hands the host's tempo to the time-info
// manager, walks the block's host events (MIDI and automation) in time order
// running the audio rack on the stretches between them, and processes the
// controller events that other threads queued. It answers the host's
// questions about programs, parameters and buses, and saves and restores the
// whole instance as one state chunk (KorvaneAudioClassBaseChunk_AUDIO.cpp).
#pragma once

#include "ab/src/Instrument_AB.h"
#include "gp/src/Common/ThreadPool_GP.h"
#include "src/Products/Korvane/ControllerEventQueue_AUDIO.h"
#include "src/database/AudioClassLink_AUDIO.h"
#include "src/database/DatabaseCreator_DB.h"
#include "src/pm/Manager/Synth_PM.h"
#include "src/pm/Undo/UndoUpdateTarget_PM.h"
#include "uia/src/Events/EventTarget_UIA.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace QZ::AB {
class AudioBlock;
struct Event;
struct TimeInfo;
} // namespace QZ::AB
namespace QZ::GP {
class MemoryStream;
class Stream;
} // namespace QZ::GP
namespace QZ::PM::MGR {
class PresetCollection;
}

namespace QZ::VANE::AUDIO {

class Event;
class Rack;

class KorvaneAudioClassBase : public QZ::AB::IInstrument,
                              public QZ::PM::MGR::Synth,
                              public DB::DatabaseCreator,
                              public QZ::UIA::EventTarget,
                              public AudioClassLink {
public:
    // The instance prefix of the preset manager's keys.
    static constexpr const char* kInstancePrefix = "Korvane2";
    static constexpr const char* kApplicationName = "Quazar Korvane";
    static constexpr int kVersionNumber = 2;
    // The state chunk's tag and version.
    static constexpr char kChunkTag[8] = {'K', 'V', 'w', 'i', 't', 'h', 'V', 'N'};
    static constexpr uint32_t kChunkVersion = 1;
    // The overload guard: more than this many blocks in a row above this
    // load (percent) silence the output for one second.
    static constexpr float kOverloadLoad = 95.0f;
    static constexpr int32_t kOverloadBlocks = 10;

    // Switches the host interface's report of non-UI automation on.
    explicit KorvaneAudioClassBase(QZ::AB::InterfaceBase* interface);
    ~KorvaneAudioClassBase() override;

    // ---- lifecycle
    // Creates the Database, connects the preset manager and starts audio;
    // true at once when already initialised.
    bool init() override;
    // Drops the queued events and destroys the Database.
    void deInit() override;
    bool isAudioEngineInitialized() const override { return m_bEngineInitialized; }

    // ---- audio (the host's audio thread)
    void processAudio() override;
    // The host (re)activated the instance: nothing heard before it sounds
    // after it (every tail and filter state is cleared for the next block).
    void onActivate() override;
    void onIOConfigChanged() override {}
    void onIOStateChanged() override {}
    // The Database's rate: the host's, doubled in hi-res mode.
    void onSampleRateChanged(uint32_t rate) override;
    // Routes one controller event: real-time control first, then program
    // changes and bank selects to the preset manager, other MIDI to the rack.
    void processEvent(const Event& event) override;
    // Any thread but the audio thread; the queue owns the event.
    void enqueueEvent(Event* event);
    bool hasQueuedEvents() const override { return !m_aEventQueue.isEmpty(); }
    // Processes the queued events (the audio thread at its control-period
    // boundaries and after each block).
    void dequeueEvents() override;
    // Processes the queued events on the calling thread when audio does not
    // run (the audio thread does it otherwise) and frees processed ones.
    void doOfflineStuff();
    // While set, each block hands the host's time information on.
    void setSync(bool sync) { m_bHostSync.store(sync, std::memory_order_relaxed); }
    // The overload guard is on unless switched off (tests of other parts).
    void setOverloadGuardEnabled(bool enabled) { m_bOverloadGuard = enabled; }
    // Any thread, the audio thread too: while the host processes offline
    // (freewheeling), the overload guard stays off.
    void onProcessModeChanged(QZ::AB::eProcessMode mode) override;
    bool isProcessingOffline() const { return m_bOffline.load(std::memory_order_relaxed); }

    // ---- programs (through the preset manager's selected bank)
    uint32_t getProgram() override;
    void setProgram(uint32_t program, QZ::AB::eThread thread) override;
    void getProgramName(int32_t index, std::string& name) override;
    void setProgramName(int32_t index, const char* name) override;
    bool copyProgram(int source, long destination);
    bool hasProgramNameChanged(int) const { return true; }
    int32_t getLastProgram() const { return m_iLastProgram; }
    int32_t getLastBank() const { return m_iLastBank; }

    // ---- parameters (through host automation; nothing without it)
    void getParameterName(uint32_t index, int32_t maxLength, std::string& name) override;
    void getParameterInfo(uint32_t index, QZ::AB::ParameterInfo& info) override;
    float getParameterValue(uint32_t index) override;
    // Whether a parameter of the rack holds the slot.
    bool isParameterConnected(uint32_t index);
    void setParameterValue(uint32_t index, float value, QZ::AB::eThread thread) override;
    void getParameterStepName(uint32_t index, float value, std::string& text);
    void getParameterDisplay(uint32_t index, int32_t reserved, std::string& text);
    void getParamStringFromVal(uint32_t index, float value, std::string& text, int32_t maxLength);

    // ---- buses
    bool getInputBusProperties(uint32_t bus, QZ::AB::BusProperties& properties) override;
    bool getOutputBusProperties(uint32_t bus, QZ::AB::BusProperties& properties) override;
    // 1 can do, -1 cannot, 0 unknown.
    static int32_t plugCanDo(const char* name);

    // ---- the state chunk
    uint32_t getChunkSize() override { return 0; }
    bool getChunk(QZ::GP::MemoryStream& stream, bool isPreset) override;
    bool setChunk(QZ::GP::MemoryStream& stream, bool isPreset) override;
    // The whole chunk at the stream's position; false when a section could
    // not be written.
    bool getChunk(QZ::GP::Stream& stream) override;
    // Reads a chunk written by getChunk, or an older one. A damaged chunk
    // ends the reading with false; what loaded stays, the undo step is
    // closed and nothing is thrown.
    bool setChunk(QZ::GP::Stream& stream) override;
    // The 12-byte header: "KVwithVN" and the version, in byte order 1.
    void startGetChunk(QZ::GP::Stream& stream);
    // Reads the header, or recognises an old chunk without one (version 0)
    // and its byte order.
    void startSetChunk(QZ::GP::Stream& stream);
    void finishGetChunk(QZ::GP::Stream& stream);
    void finishSetChunk(QZ::GP::Stream& stream);
    int32_t getCurrentChunkVersion() const { return m_iCurrentChunkVersion; }
    int32_t getCurrentChunkWriteVersion() const { return static_cast<int32_t>(kChunkVersion); }
    bool isWritingChunk() const { return m_bWritingChunk; }
    bool isReadingChunk() const { return m_bReadingChunk; }
    void load(QZ::GP::Stream& stream);
    void save(QZ::GP::Stream& stream);

    // ---- the preset manager's interface
    void initPresetManager() override;
    void setPresetChunk(QZ::GP::Stream& stream, QZ::PM::MGR::Preset* preset) override;
    void getPresetChunk(QZ::GP::Stream& stream, QZ::PM::MGR::Preset* preset) override;
    // Tries the preset's sound in a staging database (the sections
    // setPresetChunk loads), leaving the stream where it was.
    bool canReadPresetChunk(QZ::GP::Stream& stream) override;
    void updateGUI() override;
    bool hasEditBufferChanged() override;
    bool isCompatible(const std::string& application, int version) override;
    std::string getApplicationName() const override { return kApplicationName; }
    int getVersionNumber() const override { return kVersionNumber; }
    void initEditBuffer() override;
    void onPresetSaved() override;
    QZ::PM::MGR::BankManager* createBankManager() override;
    QZ::PM::MGR::BankManager* getBankManager() const override { return Synth::getBankManager(); }
    bool isProgramChangeNoticePending() const { return m_bProgramChangeNotice; }
    // While a chunk is tried in a staging database, the preset manager's
    // edit buffer goes there too (null: the instance's own database).
    void setPresetTarget(DB::Database* database) { m_pPresetTarget = database; }

    // ---- events of the window layer: the timer tick (2) tells the host of
    // a program change that a preset load made.
    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;

    // ---- the main thread's share of the instance's work
    // About 30 times a second: runs the notifications the audio thread
    // deferred, hands the automation gestures to the host and tells it of a
    // program change a preset load made. The instance's service calls it
    // from init to deInit, unless the editor's idle drives it.
    void serviceIdle();
    // While set, the editor's idle calls serviceIdle and the service leaves
    // it alone: notifications then reach the panels on the thread that
    // builds and deletes them. Setting it waits for a round the service is
    // running.
    void setIdleFromEditor(bool fromEditor);
    // The instance's main-thread lock: the host's state save and restore
    // hold it for their whole run, and serviceIdle only tries it (a round
    // that finds it held is skipped), so the host's state thread and the
    // service never act as the main thread on the same objects at once.
    [[nodiscard]] std::unique_lock<std::mutex> holdMainThread() { return std::unique_lock<std::mutex>(m_aMainThreadLock); }
    bool isIdleFromEditor() const { return m_bIdleFromEditor.load(std::memory_order_relaxed); }
    static constexpr int kServiceIntervalMilliseconds = 33;
    // The rounds the instance's service has ended, also those it left to
    // the editor's idle (read-only, any thread): a round that began after a
    // read has ended once the count is two above it.
    uint64_t getServiceRounds() const { return m_uServiceRounds.load(std::memory_order_acquire); }

    // ---- what the engine asks of the audio class
    bool isHostInterfaceActive() const override;
    void muteHostInterface(bool mute) override;
    uint32_t getHostInterfaceSampleRate() const override;
    uint32_t getHostSampleRate() const override;
    float getCPUUsage() const override;
    QZ::AB::InterfaceBase* getHostInterface() const override { return m_pInterface; }

private:
    // Forwards the undo buffer's update events to the window-layer handler.
    class tUndoUpdates : public QZ::PM::UndoUpdateTarget {
    public:
        explicit tUndoUpdates(KorvaneAudioClassBase& owner) : m_rOwner(owner) {}
        bool sendEvent(uint32_t id) override { return m_rOwner.onEvent(id, nullptr); }

    private:
        KorvaneAudioClassBase& m_rOwner;
    };

    // Zeroes every output channel the host gave; with keepRackChannels the
    // two channels the rack writes stay (a host of one stereo output then has
    // none to zero: the block's test is inline).
    void silenceOutputs(bool keepRackChannels)
    {
        const uint32_t blocks = m_outputs.getNumBlocks();
        if (!keepRackChannels || blocks > 1 || (blocks == 1 && m_outputs.getBlock(0)->getNumChannels() > 2))
            zeroOutputs(keepRackChannels);
    }
    void zeroOutputs(bool keepRackChannels);
    // The overload guard of one block; true when the block is to be silent.
    bool guardAgainstOverload();
    // An overloaded block under the guard, in real time: counts it (unless it
    // came faster than real time) and starts the second of silence after
    // enough of them in a row.
    [[gnu::cold]] void countOverloadedBlock();
    // Whether this block came sooner after the previous one than half that
    // one's duration (never when the previous one's start is unknown): a
    // host that calls faster than real time is never overloaded. Read only
    // in overloaded blocks. Audio thread.
    bool isFasterThanRealTime();
    // The block's time information to the rack (null: none); a record the
    // listeners were told last is not told again while nothing that makes
    // them act on it differently has changed (the manager's revision and
    // feeding count).
    void passTimeInfo(Rack* rack);
    // Tells the rack the record of count serial and keeps what it was told
    // with (the manager's revision and feeding count read before). Out of
    // line, so that a standing record's block saves no registers.
    [[gnu::noinline]] void tellTimeInfo(Rack& rack, const QZ::AB::TimeInfo& info, uint64_t serial,
                                        uint64_t revision, uint64_t feeds);
    // The event walk over the block with the rack (null: none) between the
    // events.
    void walkBlock(Rack* rack, int numInputs, int numOutputs);
    // The walk's events without the rack, for a block the rack skips.
    void walkBlockEvents();
    // Hands on the host events due at position; answers where the stretch
    // that starts there ends (the next event's position, else frames).
    int32_t processHostEventsAt(int32_t position, int32_t frames);
    void processHostEvent(const QZ::AB::Event& event);
    void startService();
    void stopService();
    // One round of the service, unless the editor's idle drives it.
    void runServiceRound();
    // Tells the host of a waiting program-change notice.
    void reportProgramChange();
    void getBusProperties(uint32_t index, QZ::AB::BusProperties& properties, const char* prefix) const;
    QZ::PM::MGR::PresetCollection* getCurrentBank() const;
    // The UI section; skipped (reading) or empty (writing) without a UI
    // database.
    void saveUISection(QZ::GP::Stream& stream);
    void loadUISection(QZ::GP::Stream& stream);

    ControllerEventQueue m_aEventQueue;
    std::atomic<bool> m_bHostSync{true};
    // The audio thread's (deInit clears it): the host record the rack's
    // listeners were told last (serial 0: none), with the manager's
    // revision read before and its feeding count after it.
    struct tToldRecord {
        uint64_t serial = 0;
        uint64_t revision = 0;
        uint64_t feeds = 0;
        const Rack* rack = nullptr;
    } m_aTold;
    bool m_bEngineInitialized = false;
    bool m_bOverloadGuard = true;
    int32_t m_iSamplesSkipped = 0;
    int32_t m_iSilenceCountdown = 0;
    int32_t m_iOverloadCounter = 0;
    std::atomic<bool> m_bOffline{false};
    int64_t m_iLastBlockStart = 0;       // steady clock, nanoseconds; audio thread
    int64_t m_iLastBlockNanoseconds = 0; // the duration of that block
    int32_t m_iLastBank = -1;
    int32_t m_iLastProgram = -1;
    std::atomic<bool> m_bProgramChangeNotice{false};
    DB::Database* m_pPresetTarget = nullptr; // the host's state thread only
    int32_t m_iCurrentChunkVersion = 0;
    bool m_bWritingChunk = false;
    bool m_bReadingChunk = false;
    QZ::UIA::HEventTimer m_hTimer = nullptr;
    tUndoUpdates m_aUndoUpdates{*this};
    // The instance's service: its queue on the process's workers, woken by
    // the process's clock every service interval from init to deInit.
    std::unique_ptr<QZ::GP::WorkQueue> m_pService;
    std::atomic<bool> m_bIdleFromEditor{false};
    std::atomic<uint64_t> m_uServiceRounds{0}; // the service's thread counts, any thread reads
    // serviceIdle runs under it, one thread at a time; see holdMainThread.
    std::mutex m_aMainThreadLock;
};

} // namespace QZ::VANE::AUDIO
