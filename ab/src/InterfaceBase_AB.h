// The host side of the host-neutral plug-in abstraction: one object per
// plug-in instance, between the host adaptor that derives from it and the
// instrument that it owns. It maps host buses onto audio blocks, takes events
// from any thread into the block's event buffer, runs the instrument (with
// sample-rate conversion when the instrument cannot run at the host's rate),
// clips, mutes and estimates the CPU load.
//
// Lock protocol: configuration changes (rate, forced conversion, I/O set-up,
// mute count, connection notices, teardown) raise the busy count and hold
// the recursive interface lock. The render entry (renderHostBlock) never
// waits: it makes one try-lock and outputs a silent block when the interface
// is busy. docs/threads.md says which thread owns what.
#pragma once

#include "ab/src/AudioBlockArray_AB.h"
#include "ab/src/EventBuffer_AB.h"
#include "ab/src/InstrumentTypes_AB.h"
#include "ab/src/RenderClock_AB.h"
#include "ab/src/TimeInfo_AB.h"
#include "ab/src/SampleRateConverter_DSP.h"
#include "gp/src/Common/AtomicCounter_GP.h"
#include "gp/src/Common/CriticalSection_GP.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// The network tempo-sync service (osc/); an interface may hold one.
class TOSCPortManager;

namespace QZ::AB {

class IInstrument;
class Transport;

class InterfaceBase {
public:
    // Event filter bits.
    enum eEventFilter : uint32_t {
        eFilterHostMidi = 1,   // host MIDI is delivered
        eFilterAutomation = 2, // automation posted by other threads is accepted
        eFilterTempo = 4,      // tempo events are created
        eFilterClock = 8       // clock and song-position events are created
    };

    // Pool sizes: the main pool serves every block's events, the report pool
    // the automation gestures waiting for the host's idle call. init adds
    // one automation event per host control to the main pool and three
    // gestures (touch, change, release) per host control to the report pool;
    // the audio thread never grows either (reserveEvents grows the main pool
    // off the audio thread).
    static constexpr uint32_t kMainPoolCount = 1000;
    static constexpr uint32_t kReportPoolCount = 10;
    static constexpr uint32_t kReportsPerParameter = 3;

    InterfaceBase(uint32_t numInputChannels, uint32_t numOutputChannels);
    InterfaceBase(const InterfaceBase&) = delete;
    InterfaceBase& operator=(const InterfaceBase&) = delete;
    virtual ~InterfaceBase();

    virtual bool init();
    // Tears the instrument down (its deInit, then deletion) with the busy
    // count raised. The host adaptor calls it while it still exists, at the
    // latest from its own destructor: the base destructor does not.
    virtual void deInit();

    // --- implemented by the host adaptor ---------------------------------
    virtual void sendMidiEvent(MidiEvent* event) = 0;
    virtual void touchAutomationParameter(uint32_t index, eThread thread) = 0;
    virtual void changeAutomationParameter(uint32_t index, float scaledValue, eThread thread) = 0;
    virtual void releaseAutomationParameter(uint32_t index, eThread thread) = 0;
    virtual void onProcessModeChanged(eProcessMode mode);
    // The host (re)activated the instance; passed to the instrument.
    void onActivate();
    virtual void onProgramChange() = 0;
    virtual void onProgramNameChange(int32_t program) = 0;
    virtual void onPresetDataChange() = 0;
    virtual void onParameterInfoChange(int32_t index, eParameterInfoChange kind) = 0;
    virtual void onLatencyChanged() = 0;
    virtual void setupInputAudioBlocks(AudioBlockArray& array);
    virtual void setupOutputAudioBlocks(AudioBlockArray& array);
    virtual void updateConnectedStates();
    virtual void getInterfaceTimeInfo(TimeInfo& info) = 0;
    virtual bool getVendorSpecificPropertyInfo(uint32_t id, uint32_t& size, bool& flag);
    virtual bool getVendorSpecificProperty(uint32_t id, void* data);
    virtual bool setVendorSpecificProperty(uint32_t id, const void* data, uint32_t size);

    // --- instrument -----------------------------------------------------
    // Takes ownership of the instrument; the context is the application's.
    void attachInstrument(IInstrument* instrument, void* context = nullptr);
    IInstrument* getInstrument() const { return m_pInstrument; }
    void* getContext() const { return m_pContext; }

    // --- buses and blocks -------------------------------------------------
    void setupIO();
    void setupAudioBlocks();
    void destroyAudioBlocks() {}
    void muteInputBusChannel(uint32_t bus, int32_t channel, bool mute);
    void muteOutputBusChannel(uint32_t bus, int32_t channel, bool mute);
    void connectInputBusChannel(uint32_t bus, int32_t channel, bool connected);
    void connectOutputBusChannel(uint32_t bus, int32_t channel, bool connected);
    void applyInputBusStates(AudioBlockArray& array);
    void applyOutputBusStates(AudioBlockArray& array);
    void applyInputBusStates();
    void applyOutputBusStates();

    uint32_t getNumInputChannels() const { return m_uNumInputs; }
    uint32_t getNumOutputChannels() const { return m_uNumOutputs; }
    AudioBlockArray& getOwnInputArray() { return m_ownInputs; }
    AudioBlockArray& getOwnOutputArray() { return m_ownOutputs; }
    // The arrays into which the host adaptor places the host's buffers.
    AudioBlockArray* getHostInputArray() const { return m_pHostInputs; }
    AudioBlockArray* getHostOutputArray() const { return m_pHostOutputs; }
    int32_t getInputMuteWord(uint32_t bus) const { return m_inputMute.get(bus); }
    int32_t getOutputMuteWord(uint32_t bus) const { return m_outputMute.get(bus); }
    int32_t getInputConnectWord(uint32_t bus) const { return m_inputConnect.get(bus); }
    int32_t getOutputConnectWord(uint32_t bus) const { return m_outputConnect.get(bus); }
    uint32_t getNumInputMaskWords() const { return m_inputMute.size(); }
    uint32_t getNumOutputMaskWords() const { return m_outputMute.size(); }
    int32_t getInputStateCounter() const { return m_inputStates.get(); }
    int32_t getOutputStateCounter() const { return m_outputStates.get(); }

    // --- events -------------------------------------------------------------
    // Any thread, the audio thread too: posts a copy for the next render.
    // The pool is not grown: an event that finds it empty is dropped and
    // counted with the block's drops (EventBuffer::getDroppedCount).
    void addEvent(const Event& event);
    // Any thread, the audio thread too: posts an automation gesture for the
    // host's idle call. The report pool is not grown: a gesture that finds it
    // full is dropped and counted.
    void addAutomationReport(uint32_t index, float scaledValue, eAutomationAction action);
    uint32_t getDroppedReportCount() const { return m_uDroppedReports.load(std::memory_order_relaxed); }
    // Off the audio thread: grows the main pool so that it holds at least
    // count events (the host adaptor adds its largest block's worth of host
    // MIDI and clock events). False when the memory cannot be had.
    bool reserveEvents(uint32_t count);
    uint32_t getEventCapacity() const { return m_uMainCapacity; }
    virtual void prepareProcessAudio(uint32_t frames);
    void resetAutomationEventStacks();
    // Off the audio thread (the instrument's idle service, a host's idle
    // call): hands the waiting automation gestures to the host adaptor.
    void reportNonGUIAutomation();
    void enableAutomationReports(bool on) { m_bReportAutomation = on; }
    uint32_t getEventFilter() const { return m_uEventFilter; }
    void setEventFilter(uint32_t filter) { m_uEventFilter = filter; }
    EventBuffer& getEventBuffer() { return m_eventBuffer; }
    BufferedEvent*& getEventCursor() { return m_pEventCursor; }
    // Reads the main buffer with the interface's cursor (see EventBuffer).
    bool getNextEvent(int32_t position, Event* out, int32_t* nextPosition)
    {
        return m_eventBuffer.getNextEvent(m_pEventCursor, position, out, nextPosition);
    }
    bool isEventPositionScaling() const { return m_bScaleEventPositions; }
    double getEventPositionRatio() const { return m_dEventPositionRatio; }

    // --- render -------------------------------------------------------------
    // The render entry of a host adaptor, audio thread, one host block:
    // channel buffers of frames floats, one per input and one per output
    // channel (null for a channel the host leaves unconnected). When the
    // interface is not ready or another thread holds it, the outputs are
    // silenced at once. Otherwise it takes the interface lock, places the
    // host's buffers in the host arrays (no copy), takes the block's events
    // in (prepareProcessAudio) and renders (processAudio). Nothing leaves it:
    // a failure silences the block and drops its events, and the lock is
    // released on every path. Returns whether the block was rendered.
    bool renderHostBlock(float* const* inputs, float* const* outputs, uint32_t frames);
    // Audio thread, inside renderHostBlock: renders one host block.
    void processAudio();
    // Audio thread, inside processAudio: when the block's render began
    // (monotonic clock, GP::Timer's nanoseconds, as RenderClock reads it:
    // within microseconds); 0 before the first one.
    int64_t getRenderStart() const { return m_iRenderStart; }
    // Processing enabled, initialised and not muted.
    bool isReadyToRender() const
    {
        return isInitialised() && m_bProcessingEnabled.load(std::memory_order_acquire) &&
               m_iMuteCount.load(std::memory_order_acquire) <= 0;
    }
    void getTimeInfo(TimeInfo& info) { getInterfaceTimeInfo(info); }
    // Audio thread, inside renderHostBlock: the host's time record of this
    // block (120 beats per minute, 4/4 where the host says nothing), read
    // from the host by the block's first call and kept for the others.
    const TimeInfo& getBlockTimeInfo() { return m_bBlockTimeInfo ? m_aBlockTimeInfo : readBlockTimeInfo(); }
    // Audio thread, after getBlockTimeInfo: the count of the host's records
    // that this block's record is (0: not counted). Two blocks of one count
    // have the same record.
    uint64_t getBlockTimeInfoSerial() const { return m_uBlockTimeInfoSerial; }
    // Reads the block's time record from the host again (an adaptor's event
    // intake, which may run without a render around it) and keeps it, with
    // the count the adaptor has for it. Out of line: most blocks keep theirs.
    [[gnu::noinline]] const TimeInfo& readBlockTimeInfo(uint64_t serial = 0)
    {
        m_aBlockTimeInfo = TimeInfo();
        getInterfaceTimeInfo(m_aBlockTimeInfo);
        return keepBlockTimeInfo(serial);
    }
    // Takes the record read last as this block's, for an adaptor that knows
    // the host's record has not changed since (its count stays serial).
    const TimeInfo& keepBlockTimeInfo(uint64_t serial)
    {
        m_bBlockTimeInfo = true;
        m_uBlockTimeInfoSerial = serial;
        return m_aBlockTimeInfo;
    }
    // Counts nested mute requests; with a tempo-sync service attached, each
    // counted request sets its `active` flag to "initialised and unmuted".
    void doMute(bool mute);
    int32_t getMuteCount() const { return m_iMuteCount.load(std::memory_order_acquire); }
    void enableClipping(bool on) { m_bClipping.store(on, std::memory_order_release); }
    void enableOverloadDetection(bool on, float threshold);
    bool isOverloadDetection() const { return m_bOverloadDetection; }
    float getOverloadThreshold() const { return m_fOverloadThreshold; }
    int32_t& overloadCount() { return m_iOverloadCount; }
    int32_t& overloadHoldOff() { return m_iOverloadHoldOff; }
    float getCPULoad() const { return m_fCPULoad.load(std::memory_order_relaxed); }
    void setCPULoad(float load) { m_fCPULoad.store(load, std::memory_order_relaxed); }
    float getLoadScale() const { return m_fLoadScale; }
    // Folds a measured render time into the load estimate (exposed for the
    // render path and its tests).
    void accumulateLoad(int64_t elapsedTicks, uint32_t frames);
    bool isProcessingEnabled() const { return m_bProcessingEnabled.load(std::memory_order_acquire); }
    bool isInitialised() const { return m_bInitialised.load(std::memory_order_acquire); }
    int32_t getBusyCount() const { return m_busy.get(); }

    // --- sample rates ---------------------------------------------------------
    void notifySampleRateChange(uint32_t hostRate);
    bool doesSupportSampleRate(uint32_t rate);
    uint32_t findSampleRateFactor(uint32_t hostRate, uint32_t& numerator, uint32_t& denominator);
    void doForceSRC(uint32_t hostFactor, uint32_t internalFactor);
    bool getForceSRC(uint32_t& hostFactor, uint32_t& internalFactor) const;
    uint32_t getSampleRate() const { return m_uInternalRate; }
    uint32_t getHostSampleRate() const { return m_uHostRate; }
    bool isConverting() const { return m_bConversion; }
    const QZ::DSP::SampleRateConverter& getInputConverter() const { return m_inputConverter; }
    const QZ::DSP::SampleRateConverter& getOutputConverter() const { return m_outputConverter; }

    // --- clock -----------------------------------------------------------------
    Transport* getClock() const { return m_pClock; }
    // The network tempo-sync service the interface holds; null unless a
    // holder attaches one (the product attaches none). Not owned.
    void setTempoSyncService(TOSCPortManager* service) { m_pTempoSync = service; }
    TOSCPortManager* getTempoSyncService() const { return m_pTempoSync; }
    // The render entry's overload guard mutes without taking the lock.
    void muteFromRender() { m_iMuteCount.fetch_add(1, std::memory_order_acq_rel); }

protected:
    // One word per bus, bit c for channel c; written by any thread with
    // atomic operations, read by the audio thread when it applies the masks.
    // The words are allocated once, at construction, for as many buses as
    // the instance has channels (a bus has at least one): set-up only moves
    // the size, so a mute or connect call on any thread never reaches freed
    // memory. Buses beyond the capacity have no word and are ignored.
    class tMaskTable {
    public:
        explicit tMaskTable(uint32_t capacity);
        uint32_t size() const { return m_uSize.load(std::memory_order_acquire); }
        int32_t get(uint32_t i) const { return i < size() ? m_words[i].load(std::memory_order_relaxed) : 0; }
        std::atomic<int32_t>* word(uint32_t i) { return i < size() ? &m_words[i] : nullptr; }
        // Keeps the words of buses that still exist; new words are 0.
        void resize(uint32_t n);

    private:
        std::unique_ptr<std::atomic<int32_t>[]> m_words;
        uint32_t m_uCapacity;
        std::atomic<uint32_t> m_uSize{0};
    };

    // Raises the busy count and holds the interface lock for its lifetime.
    class BusyLock {
    public:
        explicit BusyLock(InterfaceBase& owner);
        ~BusyLock();
        BusyLock(const BusyLock&) = delete;
        BusyLock& operator=(const BusyLock&) = delete;

    private:
        InterfaceBase& m_owner;
    };

    // The host adaptor creates the clock; the interface notifies it.
    void setClock(Transport* clock) { m_pClock = clock; }

private:
    void setupBusBlocks(AudioBlockArray& array, uint32_t channels, bool inputs);
    void applyBusStates(AudioBlockArray& array, const tMaskTable& mute, const tMaskTable& connect);
    static bool changeMaskWord(tMaskTable& table, uint32_t bus, int32_t channel, bool setBit);
    void growInstrumentArray(AudioBlockArray& array, uint32_t frames);
    static void setRenderFrames(AudioBlockArray& array, uint32_t frames);
    static float loadScaleFor(uint32_t hostRate);
    void renderInstrument(uint32_t hostFrames);
    void silenceOutputs(uint32_t hostFrames);
    void clipOutputs();
    void notifySampleRateChangeLocked(uint32_t hostRate);
    static void discardChain(BufferedEvent* chain, EventPool& pool);
    bool tryLockForRender();
    void unlockAfterRender();
    void notifyIOStateChanged(const QZ::GP::AtomicCounter& pending);
    void takeHostBuffers(float* const* inputs, float* const* outputs, uint32_t frames);
    void dropBlockEvents();
    static bool growPool(EventPool& pool, uint32_t& capacity, uint32_t count);

    uint32_t m_uNumOutputs;
    uint32_t m_uNumInputs;
    uint32_t m_uEventFilter = 7;
    EventPool m_mainPool;
    EventStack m_mainStack;
    EventBuffer m_eventBuffer;
    EventPool m_reportPool;
    EventStack m_reportStack;
    EventBuffer m_reportBuffer;
    std::mutex m_reportLock; // one reportNonGUIAutomation at a time
    bool m_bReportAutomation = false;
    uint32_t m_uMainCapacity = kMainPoolCount;     // set-up threads only
    uint32_t m_uReportCapacity = kReportPoolCount; // set-up threads only
    std::atomic<uint32_t> m_uDroppedReports{0};
    Transport* m_pClock = nullptr;
    TOSCPortManager* m_pTempoSync = nullptr;
    QZ::GP::CriticalSection m_lock;
    QZ::GP::AtomicCounter m_busy;
    std::atomic<bool> m_bProcessingEnabled{false};
    std::atomic<int32_t> m_iMuteCount{0};
    IInstrument* m_pInstrument = nullptr;
    void* m_pContext = nullptr;
    std::atomic<bool> m_bInitialised{false};
    bool m_bRateValid = true; // false after a host rate that no internal rate fits
    uint32_t m_uInternalRate = 44100;
    uint32_t m_uHostRate = 44100;
    bool m_bForced = false;
    uint32_t m_uForcedHostFactor = 1;
    uint32_t m_uForcedInternalFactor = 1;
    bool m_bConversion = false;
    QZ::DSP::SampleRateConverter m_inputConverter;
    uint32_t m_uInputConverterChannels = 0;
    QZ::DSP::SampleRateConverter m_outputConverter;
    uint32_t m_uOutputConverterChannels = 0;
    std::atomic<float> m_fCPULoad{0.0f};
    float m_fLoadScale = 0.0f;
    int64_t m_iRenderStart = 0; // the audio thread's: see getRenderStart
    RenderClock m_renderClock;  // the audio thread's: the render's start and end
    // The audio thread's: the block's time record, read once a render.
    TimeInfo m_aBlockTimeInfo;
    bool m_bBlockTimeInfo = false;
    uint64_t m_uBlockTimeInfoSerial = 0;
    bool m_bOverloadDetection = false;
    float m_fOverloadThreshold = 0.0f;
    int32_t m_iOverloadCount = 0;
    int32_t m_iOverloadHoldOff = 0;
    std::atomic<bool> m_bClipping{false};
    AudioBlockArray m_ownInputs;
    AudioBlockArray m_ownOutputs;
    AudioBlockArray* m_pHostInputs = nullptr;
    AudioBlockArray* m_pHostOutputs = nullptr;
    AudioBlockArray* m_pInstrumentInputs = nullptr;
    AudioBlockArray* m_pInstrumentOutputs = nullptr;
    tMaskTable m_inputMute;
    tMaskTable m_outputMute;
    tMaskTable m_inputConnect;
    tMaskTable m_outputConnect;
    QZ::GP::AtomicCounter m_inputStates;
    QZ::GP::AtomicCounter m_outputStates;
    bool m_bScaleEventPositions = false;
    double m_dEventPositionRatio = 1.0;
    BufferedEvent* m_pEventCursor = nullptr;
};

} // namespace QZ::AB
