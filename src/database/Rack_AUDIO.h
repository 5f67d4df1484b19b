// The compiled audio rack: the audio side of one rack model.
//
// Compiling turns the model's chain into three call lists (buffer,
// controller-rate and MIDI functions, each in rack order) and one 32-byte
// aligned block that holds the live audio data of every listed component.
// The host's audio thread runs the active lists; a compile builds the other
// (intermediate) pair and hands it over:
//
//   1. The compiling thread lays out the new lists and block (everything that
//      allocates happens here; a failure leaves the running lists alone) and
//      asks the audio thread for the swap.
//   2. The audio thread fades its output out over 10 ms, then stops using the
//      lists (it parks: its calls output silence) and signals the swap event.
//   3. The compiling thread, woken by that signal (or after 350 ms, or at once
//      when audio is not running), copies every component's live state into
//      its internal copy and from there into the new block, connects the
//      components, exchanges the lists and releases the audio thread, which
//      fades in with the new lists.
//
// The audio thread never waits for a lock: the hand-over is an atomic state;
// a compiling thread that claims the lists waits for the processing call in
// progress (if any) to end, and the copies of the live state are made only
// while the audio thread stays away from the lists, so nothing reads state
// that the audio thread writes.
//
// The same object owns the background worker (the tape decks' file work),
// the two-channel auxiliary bus that components share within one piece, the
// converter pair and blocks of the double-rate path, the peak levels of the
// rack's input and output, and the rack's read/write lock.
#pragma once

#include "ab/src/AudioBlock_AB.h"
#include "ab/src/SampleRateConverter_DSP.h"
#include "gp/src/Common/HEvent_GP.h"
#include "gp/src/Common/ThreadPool_GP.h"
#include "src/components/Framework/ComponentCallData_COMP.h"
#include "src/database/DatabaseOwner_DB.h"
#include "src/database/RackBlockingModes_AUDIO.h"
#include "src/database/ReadWriteLock_AUDIO.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace QZ::AB {
struct TimeInfo;
}
namespace QZ::VANE::COMP {
class Component;
class ComponentAudioData;
class MidiEvent;
struct AudioSystemData;
} // namespace QZ::VANE::COMP
namespace QZ::VANE::DB {
class Rack;
}

namespace QZ::VANE::AUDIO {

class RackBlocker;

class Rack : public DB::DatabaseOwner {
public:
    using CallList = std::vector<COMP::ComponentCallData>;
    using ComponentSet = std::set<COMP::Component*>;

    struct CallLists {
        CallList m_aBufferList;         // components with a buffer function
        CallList m_aControllerRateList; // components with a controller-rate function
        CallList m_aMidiList;           // components that want MIDI
    };

    // Running maxima of the absolute sample values at the rack's input and
    // output. The audio thread raises them while they are read (for
    // kReaderWindowSeconds of audio after each reading); the title bar
    // reads and resets them through take.
    struct PeakLevels {
        static constexpr float kReaderWindowSeconds = 1.0f;

        std::atomic<float> m_fInputLeft{0.0f};
        std::atomic<float> m_fInputRight{0.0f};
        std::atomic<float> m_fOutputLeft{0.0f};
        std::atomic<float> m_fOutputRight{0.0f};
        std::atomic<bool> m_bRead{false};      // set by each reading, taken by the audio thread
        std::atomic<bool> m_bMeasuring{false}; // the audio thread raises the levels
        int64_t m_iWindowFrames = 0;           // the audio thread's: frames left to measure

        void reset();
        // The reader's: marks the reading. While the audio thread measures,
        // the four levels (then reset) and true; else false and nothing: the
        // audio thread starts measuring at its next block, from levels it
        // clears, so a reading after a pause never shows a stale peak.
        bool take(float& inputLeft, float& inputRight, float& outputLeft, float& outputRight);
        // The audio thread's, around a block of frames at rate, and whether
        // it measures the block between them.
        void beginBlock(float rate);
        void endBlock(int frames);
        bool measuresBlock() const { return m_iWindowFrames > 0; }
    };

    // The compiling thread waits this long for the audio thread's swap.
    static constexpr int kSwapWaitMilliseconds = 350;
    // Frames of the auxiliary bus: one control period.
    static constexpr uint32_t kAuxFrames = 128;
    // The double-rate path converts a stretch in pieces of this many host
    // frames, so its buffers have a fixed size and never grow on the audio
    // thread.
    static constexpr uint32_t kHiResPieceFrames = 256;

    // Creates the blocks, the converter pair and the swap event and starts
    // the background worker.
    Rack();
    // Stops the worker and frees everything; components are not told.
    ~Rack() override;
    Rack(const Rack&) = delete;
    Rack& operator=(const Rack&) = delete;

    void setDBRack(DB::Rack* rack) { m_pDBRack = rack; }
    // The first component of the model's chain; null without a Database.
    COMP::Component* getComponentList() const;

    // Prepares the converter pair for rate <-> 2 x rate and passes the rate to
    // the foot controller interface.
    void setSampleRate(float sampleRate);

    // Builds the call lists and the block from the model's chain and hands
    // them to the audio thread; returns once they are active. Then the
    // components that left are told, host automation is connected again and
    // deferred deletions run. Allocation failures throw before anything
    // changes.
    void compile();
    // Bytes of audio data of all components of the model (the block is 32
    // more); 0 without Database or components.
    int64_t getNeededMemorySize() const;
    // Numbers the parallel paths: depth and running index of every A part.
    void setupSplits();

    // Off the audio thread while no processing call runs (the host
    // activates the instance): every component of the rack that is on
    // clears what it heard (tails, filter and envelope states) and fades in
    // at the next block. The fixed components keep their state: loops and
    // recordings are the user's.
    void resetComponentStates();

    // Takes the locks of the blocking mode into the blocker.
    void block(RackBlocker& blocker, eRackBlockingModes mode);
    // The component's live data in the active block when it is plugged in,
    // otherwise its unit's internal copy.
    COMP::ComponentAudioData* getComponentAudioData(COMP::Component* component, RackBlocker& blocker);
    ReadWriteLock& getReadWriteLock() { return m_aRackLock; }

    // ---- the audio thread
    // The audio class's, before its first call of every host block: when
    // the block began (monotonic clock, nanoseconds; 0: unknown). The
    // processing calls take it as their start instead of reading the clock;
    // a caller that never notes one leaves them to read it.
    void noteHostBlockStart(int64_t steadyNanoseconds) { m_iHostBlockStart = steadyNanoseconds; }
    // One stretch of a host block: the rack at its own rate or at twice the
    // host rate, with the swap fade on the output.
    void doAudio(COMP::AudioSystemData* data);
    // The stretch in pieces cut at control-period boundaries.
    void doBufferWise(COMP::AudioSystemData* data);
    // The work of one control-period boundary.
    void doControllerRate(COMP::AudioSystemData* data);
    // One piece of at most one control period through the buffer list.
    void doAudioLoop(COMP::AudioSystemData* data, int frames);
    // An entry of the list that is not called directly: at full gain its
    // buffer function at unity, else at its fade's gains.
    void runThroughBufferFunction(const COMP::ComponentCallData& entry, COMP::ComponentAudioData* live,
                                  COMP::AudioSystemData* data, int frames);
    void findMaxInputLevels(COMP::AudioSystemData* data, int frames);
    void findMaxOutputLevels(COMP::AudioSystemData* data, int frames);
    // Hands the block's time information to the time-info manager, whose
    // listeners are the listed components' audio data: a processing call of
    // its own, so it stays away from the lists while a compile moves them.
    void doTimeInfo(const QZ::AB::TimeInfo* info);
    // Hands one MIDI event to every component of the MIDI list.
    void doMidiEvent(COMP::MidiEvent& event);

    // ---- the background worker
    void doBackgroundThreadWork();
    void wakeBackgroundThread();
    // Whether the background worker has work it has not finished: a wake (a
    // stopped recording to open, a take's file to make or finish) since the
    // start of its last finished pass. Any thread but the audio thread; no
    // lock.
    bool isBackgroundWorkPending() const { return m_aBackgroundWork.hasWorkPending(); }

    // ---- compile steps over one list
    void doPlugOut(CallList& list);
    void doPlugIn(CallList& list);
    void setupConnections(CallList& list);
    void mergeInCallList(ComponentSet& set, const CallList& list);
    void removeCallList(ComponentSet& set, const CallList& list);

    // ---- state for the editor and the tests
    // The active lists and block; only while no compile runs.
    const CallLists& getActiveCallLists() const { return *m_pActiveCallLists; }
    uint8_t* getActiveBlock() const { return m_pActiveBlock->m_pData; }
    int32_t getActiveBlockSize() const { return m_pActiveBlock->m_iSize; }
    QZ::AB::AudioBlock& getAuxBus() { return m_aAuxBus; }
    PeakLevels& getPeakLevels() { return m_aPeakLevels; }
    // Output frames left of the swap fade-out (positive) or fade-in
    // (negative); audio thread, or while no processing call runs.
    int32_t getSwapCountdown() const { return m_iSwapCountdown; }
    // New lists wait for (or are in) the hand-over.
    bool isSwapPending() const { return m_iSwapState.load(std::memory_order_acquire) != eSwapIdle; }
    // Compiles whose swap the compiling thread made itself.
    uint32_t getSelfSwapCount() const { return m_uSelfSwaps.load(std::memory_order_relaxed); }
    // Of those, the compiles that waited the whole kSwapWaitMilliseconds for
    // a running audio thread to park.
    uint32_t getSwapTimeoutCount() const { return m_uSwapTimeouts.load(std::memory_order_relaxed); }
    // The compiling thread's polls, since the instance began, of a processing
    // call in progress that the claim had to wait for.
    uint32_t getClaimWaitPolls() const { return m_uClaimWaitPolls.load(std::memory_order_acquire); }

private:
    // Hand-over states of the intermediate lists.
    enum eSwapState : int32_t {
        eSwapIdle = 0,    // the audio thread runs the active lists
        eSwapPending = 1, // new lists wait; the audio thread fades out
        eSwapParked = 2,  // the audio thread faded out and left the lists
        eSwapClaimed = 3, // the compiling thread took over without a fade
    };

    struct tDataBlock {
        uint8_t* m_pData = nullptr; // array new
        int32_t m_iSize = 0;        // bytes
    };

    // Marks one processing call of the audio thread for the compiling thread.
    class AudioCall;

    // Lays out the intermediate lists and block in rack order; allocates.
    void buildIntermediate();
    void allocateIntermediateBlock(int64_t size);
    // Waits for the audio thread to park (bounded) or claims the lists.
    void takeOverFromAudio();
    // Copies the live states and exchanges the lists while the audio thread
    // stays away from them.
    void handOver(ComponentSet& leaving);
    void swapIntermediateAndActive();
    // Audio thread: leaves the lists to the compiling thread after a fade-out.
    void park();
    // Inline: the buffer loop takes it for every entry of every stretch.
    COMP::ComponentAudioData* liveDataOf(const COMP::ComponentCallData& entry) const
    {
        return liveDataIn(m_pActiveBlock->m_pData, entry);
    }
    static COMP::ComponentAudioData* liveDataIn(uint8_t* block, const COMP::ComponentCallData& entry)
    {
        return reinterpret_cast<COMP::ComponentAudioData*>(block + entry.getOffset());
    }
    bool isAudioRunning() const;
    // A processing call runs, or one began so recently that the host is
    // taken to call the instance block by block.
    bool isHostCalling() const;
    float getDatabaseSampleRate() const;
    // Frames of the swap fade at the Database's rate.
    int32_t getSwapFadeLength() const;
    // The double-rate path of one stretch.
    void doDoubleRate(COMP::AudioSystemData* data);
    void doDoubleRatePiece(COMP::AudioSystemData* data, int offset, int frames);
    // The swap fade over the stretch [offset, offset + frames).
    void applySwapFade(COMP::AudioSystemData* data, int offset, int frames);
    static void silenceOutputs(COMP::AudioSystemData* data, int offset, int frames);

    DB::Rack* m_pDBRack = nullptr;
    tDataBlock m_aBlockA;
    tDataBlock m_aBlockB;
    tDataBlock* m_pActiveBlock = &m_aBlockA;
    tDataBlock* m_pIntermediateBlock = &m_aBlockB;
    CallLists m_aCallListsA;
    CallLists m_aCallListsB;
    CallLists* m_pActiveCallLists = &m_aCallListsA;
    CallLists* m_pIntermediateCallLists = &m_aCallListsB;
    // One entry per component with a slot in the intermediate block, in rack
    // order.
    CallList m_aIntermediateSlots;
    // Samples processed since the last controller-rate call; 128 at first so
    // that the first piece starts with the controller-rate work.
    int32_t m_iSamplesIntoControlPeriod = 128;
    QZ::AB::AudioBlock m_aAuxBus;
    // The double-rate path: host input (mono spread or silence), the
    // doubled-rate signal and the doubled-rate output.
    QZ::AB::AudioBlock m_aHiResInput;
    QZ::AB::AudioBlock m_aUpBlock;
    QZ::AB::AudioBlock m_aDownBlock;
    // Wrappers of the host's channels (no buffers of their own).
    QZ::AB::AudioBlock m_aHostInputView;
    QZ::AB::AudioBlock m_aHostOutputView;
    std::unique_ptr<QZ::DSP::SampleRateConverter[]> m_pConverters; // up, down
    QZ::GP::HEvent m_aSwapEvent;
    std::atomic<int32_t> m_iSwapState{eSwapIdle};
    // Processing calls of the audio thread, counted at their start and end:
    // odd while one runs.
    std::atomic<uint32_t> m_uAudioCalls{0};
    // The thread in a processing call only: how deep its calls nest, and the
    // hand-over state its outermost call read.
    int32_t m_iAudioCallDepth = 0;
    int32_t m_iOuterCallState = eSwapIdle;
    // Audio thread only, except while the compiling thread holds the lists.
    int32_t m_iSwapCountdown = 0;
    int32_t m_iSwapFadeLength = 1; // frames of the swap fade, fixed at each swap
    bool m_bFadeOutStarted = false;
    int32_t m_iParkedSkipped = 0; // samples of parked calls, reported as skipped
    std::atomic<uint32_t> m_uSelfSwaps{0};
    std::atomic<uint32_t> m_uSwapTimeouts{0};
    std::atomic<uint32_t> m_uClaimWaitPolls{0}; // written by the compiling thread only
    // The audio thread's pace: when its latest outermost processing call
    // began (steady clock) and how long its latest stretch lasts.
    std::atomic<int64_t> m_iLastCallStart{0};
    int64_t m_iHostBlockStart = 0; // the audio thread's: noteHostBlockStart
    std::atomic<int64_t> m_iLastStretchNanoseconds{0};
    PeakLevels m_aPeakLevels;
    ReadWriteLock m_aRackLock;
    // The background worker: the rack's queue on the process's workers.
    QZ::GP::WorkQueue m_aBackgroundWork{"the rack's background work", [this] { doBackgroundThreadWork(); }};
};

} // namespace QZ::VANE::AUDIO
