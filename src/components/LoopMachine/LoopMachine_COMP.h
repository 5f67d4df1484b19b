// The loop machine's engine: two loops of layered takes, recording,
// overdub, multiply, reverse, undo and redo of layers, clear, switching
// between the loops with cross-fades, all at an internal sample rate of its
// own with ramped volumes and pan.
//
// Threads: the audio thread runs doSRCBuffer (which runs doBuffer) and
// onControlRate; the owner's other callers use the setters, the layer
// commands and the queries; the worker (woken after every block) prefetches
// both loops' pages and writes their recordings behind. The audio thread
// reads no file: playback comes from pages the worker loaded.
//
// The audio thread takes no lock. Another thread that changes the loops
// (a load, an import, a clear) holds the engine (Hold): holders order
// themselves by the engine lock, then shut the audio thread out through
// two atomics and wait until its block has left; the audio entry and the
// control tick, finding the engine held, pass the input through (skip the
// tick) without waiting. Undo, redo and the record reset change atomic
// depths; the queries read the take lists as list users (Loop), so a
// parameter change or a query on the audio thread never waits.
#pragma once

#include "src/components/Framework/Aligner_COMP.h"
#include "src/components/LoopMachine/LoopSmoother_COMP.h"
#include "src/components/LoopMachine/Loop_COMP.h"

#include "ab/src/AudioBlock_AB.h"
#include "ab/src/SampleRateConverter_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "gp/src/Common/CriticalSection_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "media/src/Services/Asyncer_MEDIA.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QZ::MEDIA {
class AudioEncoderStream;
}

namespace QZ::VANE::COMP {

class LoopMachine : public Aligner {
public:
    static constexpr int32_t kFadeFrames = 512;
    static constexpr int32_t kPrefetchFrames = 16384;
    static constexpr uint32_t kBlockFrames = 2048;
    // Gain lanes.
    enum eLane { ePlaybackVolume = 0, eRecordVolume = 1, eRecordPan = 2 };

    LoopMachine();
    virtual ~LoopMachine();
    LoopMachine(const LoopMachine&) = delete;
    LoopMachine& operator=(const LoopMachine&) = delete;

    // Four raw temporary files from the temporary file manager, two per
    // loop; starts the worker. False when a file could not be made (the
    // engine still runs, but records nothing that lasts). deInit frees
    // them.
    bool init();
    // The same over four given files: loop 1's two channels, then loop 2's.
    void initFiles(const QZ::GP::FileName& loop1a, const QZ::GP::FileName& loop1b, const QZ::GP::FileName& loop2a,
                   const QZ::GP::FileName& loop2b);
    // The same over streams the caller keeps: loop 1's two channels, then
    // loop 2's (tests and benchmarks).
    void initStreams(QZ::GP::Stream* loop1a, QZ::GP::Stream* loop1b, QZ::GP::Stream* loop2a,
                     QZ::GP::Stream* loop2b);
    void deInit();

    // Rates and latency.
    void setSampleRates(float externalRate, float internalRate, int32_t controlPeriod);
    void setLatency(int32_t samples) { m_latency.store(samples, std::memory_order_relaxed); }
    float getExternalSampleRate() const { return m_inputConverter.getInputRate(); }
    float getInternalSampleRate() const { return m_inputConverter.getOutputRate(); }
    int32_t getRampPeriods() const { return m_gains.clock().length(); }

    // Transport and position.
    int32_t getCurrentPlayPosition() const { return m_playPosition.load(std::memory_order_relaxed); }
    void setCurrentPlayPosition(int32_t position) { m_playPosition.store(position, std::memory_order_relaxed); }
    void setLastKnownSamplePosition(double position) { m_lastKnownSamplePosition.store(position); }
    double getLastKnownSamplePosition() const { return m_lastKnownSamplePosition.load(); }
    double getSyncedPlayPos(double samplePosition);
    int32_t getCurrentLoopLength();
    void setCurrentLoopLength(int32_t samples) { currentLoop().m_forcedLength.store(samples); }
    int32_t getSamplesPerBeat();
    int32_t getNumLayers();

    // Options.
    void setMultiplyOverdub(bool on) { m_multiplyOverdub.store(on, std::memory_order_relaxed); }
    bool getMultiplyOverdub() const { return m_multiplyOverdub.load(std::memory_order_relaxed); }
    void setReverse(bool on) { m_reverse.store(on, std::memory_order_relaxed); }
    bool getReverse() const { return m_reverse.load(std::memory_order_relaxed); }
    void setLoopAB(bool selection);
    bool getLoopAB() const;

    // Gains: linear volumes, pan 0 (left) to 1 (right); reached by a ramp
    // of about 20 ms that onControlRate starts.
    void setPlaybackVolume(float volume) { m_gains.setTarget(ePlaybackVolume, volume); }
    void setRecordVolume(float volume) { m_gains.setTarget(eRecordVolume, volume); }
    void setRecordPan(float pan) { m_gains.setTarget(eRecordPan, pan); }
    // Ticks the ramps; skipped while a load or an import holds the engine
    // (it sets the ramps' lengths for the rates it loads).
    void onControlRate();
    float getCurrentGain(eLane lane) const { return m_gains.currentLane(lane); }
    // The pan law: 1.4142 at the own side, 0 at the far side, 0.9946 in the
    // centre.
    static float panLeft(float pan) { return 1.4142f - 0.2642f * pan - 1.15f * pan * pan; }
    static float panRight(float pan) { return panLeft(1.0f - pan); }

    // Layers. A clear is done at once when the engine is free, else by the
    // audio thread's next block (the holder is a load or an import); it
    // never waits and never allocates, so any thread may ask for it.
    void onUndo();
    void onRedo();
    void onRecord();
    void onClear();

    // Audio: the owner's entry at the host rate, and the core at the
    // internal rate. The flags: stop (false, false), play (true, false),
    // record (false, true), overdub (true, true).
    void doSRCBuffer(const QZ::AB::ConstAudioBlock& input, QZ::AB::AudioBlock& output, bool play, bool record);
    void doBuffer(const QZ::AB::ConstAudioBlock& input, QZ::AB::AudioBlock& output, bool play, bool record);

    // What a save writes: both loops' visible takes (with the files their
    // audio lies in) and the internal rate. Equal contents save equal files.
    struct Content {
        Loop::Visible loops[2];
        float rate = 0.0f;
        bool hasAudio() const { return loops[0].hasAudio() || loops[1].hasAudio(); }
        bool operator==(const Content&) const = default;
    };
    Content getContent() const;

    // The loop machine file: both loops and the internal rate. load also
    // reads the older layout; a damaged file throws ChunkBlockError (or the
    // stream header exception) and leaves both loops as they were.
    // written, loaded: the content the file holds.
    void save(QZ::GP::Stream& stream, Content* written = nullptr);
    // A user's load (eLoadFile) keeps what the loops held behind a clear
    // marker that undo lifts. A saved state's restore (eRestoreState) does
    // the same while a loop holds audio of its own (recorded, imported or
    // loaded by the user); otherwise both loops start over on new files
    // first, so what restores load never piles up in the loops' files.
    enum eLoadKind { eLoadFile, eRestoreState };
    void load(QZ::GP::Stream& stream, eLoadKind kind = eLoadFile, Content* loaded = nullptr);
    // Import and export. importAudioFile records any readable audio file
    // into the current loop as a new take behind an undoable clear marker;
    // the exports write 24-bit stereo WAV files at the internal rate: the
    // current loop as heard, normalised, or each audible layer alone as
    // "Loop Layer N.wav" (N the newest) in the given name's folder. False
    // when the file could not be read or written completely; the owner
    // reports it.
    bool importAudioFile(const QZ::GP::FileName& file);
    bool exportMixDown(const QZ::GP::FileName& file);
    bool exportSingleLayers(const QZ::GP::FileName& folder);
    // A WAV writer on the file, its provisional header written; the caller
    // owns it.
    QZ::MEDIA::AudioEncoderStream* createWaveEncoder(const QZ::GP::FileName& file);
    static constexpr uint32_t kImportFrames = 8192;
    static constexpr uint32_t kExportFrames = 16384;
    static constexpr float kLowestRate = 11025.0f;
    static constexpr float kHighestRate = 192000.0f;

    // The worker's pass.
    void doAsyncWork();
    // Audio thread, every block: while the host renders offline, recording
    // waits for the files instead of losing audio, and playback waits for
    // the worker's pass before each block instead of playing a hole where
    // the worker has fallen behind.
    void setOffline(bool offline);
    // Recorded bytes lost because the files could not keep up; the worker
    // tells the user "Sorry, the recording is incomplete." once for every
    // run of losses.
    int64_t getLostBytes() const;
    static constexpr const char* kRecordingIncompleteMessage = "Sorry, the recording is incomplete.";
    // Told once when recording is asked for and a loop has no files (the
    // private temporary folder refused or not creatable).
    static constexpr const char* kNoFilesMessage =
        "Sorry, the Loop Machine can't record.\nIts temporary files couldn't be created.";
    // How the worker tells the user; the message queue alone without one.
    // Set before the engine runs (init).
    void setReport(std::function<void(const std::string&)> report) { m_report = std::move(report); }
    // Waits until the worker has served every wake-up so far (tests).
    void waitForWorker() { m_asyncer.waitIdle(); }

    void setLastUsedPath(const QZ::GP::FileName& path) { m_lastUsedPath = path; }
    const QZ::GP::FileName& getLastUsedPath() const { return m_lastUsedPath; }

    // A load or an import holds the engine; the owner skips the engine.
    bool isLoading() const { return m_loading.load(std::memory_order_acquire); }

    // Holds the engine for a thread other than the audio thread: waits for
    // the holders before it and for the audio thread to leave its block;
    // meanwhile the audio thread passes its input through. Recursive.
    class Hold {
    public:
        explicit Hold(LoopMachine& machine);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        LoopMachine& m_machine;
    };

    Loop& getLoop1() { return m_loop1; }
    Loop& getLoop2() { return m_loop2; }
    const Loop& getLoop1() const { return m_loop1; }
    const Loop& getLoop2() const { return m_loop2; }
    Loop& currentLoop() { return m_loopAB.load(std::memory_order_acquire) ? m_loop1 : m_loop2; }
    Loop& otherLoop() { return m_loopAB.load(std::memory_order_acquire) ? m_loop2 : m_loop1; }
    bool isPlaying() const { return m_wasPlaying.load(std::memory_order_relaxed); }
    bool isRecording() const { return m_wasRecording.load(std::memory_order_relaxed); }

private:
    void startUp();
    // With the engine held: both loops start over on new temporary files,
    // the old ones freed. False (nothing changed) when none could be made.
    bool startOver();
    // The audio thread: false (and nothing entered) while the engine is held.
    bool enterBlock();
    void leaveBlock();
    // The engine is free or held by the caller: clears the current loop when
    // asked; false when the clear must wait for room (mayWait false).
    bool clearWanted(bool mayWait);
    void loadOlderLayout(QZ::GP::Stream& stream);
    // While a load or an import holds the engine: ends a recording in
    // progress, keeping its take.
    void endRecordingForLoad();
    void recordInto(bool loopA, const std::vector<std::unique_ptr<QZ::AB::AudioBlock>>& records, float rate);
    void processSRC(const QZ::AB::ConstAudioBlock& input, QZ::AB::AudioBlock& output, bool play, bool record);
    bool renderToFile(const QZ::GP::FileName& file, int32_t length,
                      const std::function<void(int32_t position, QZ::AB::AudioBlock& block)>& render);
    void passThrough(const QZ::AB::ConstAudioBlock& input, QZ::AB::AudioBlock& output) const;
    void startRecording(Loop& loop, int32_t position, bool reversed);
    void endRecording(Loop& loop, int32_t position, bool tail);
    void applyPlaybackGain(uint32_t frames);
    static void view(QZ::AB::AudioBlock& viewBlock, const QZ::AB::ConstAudioBlock& source, uint32_t first,
                     uint32_t frames);

    std::atomic<bool> m_loopAB{false};
    Loop m_loop1;
    Loop m_loop2;
    std::atomic<int32_t> m_switchCountdown{0};
    int32_t m_undoFadeCountdown = 0;
    int32_t m_recordEndFadeCountdown = 0;
    int32_t m_undoHoldOff = 0;
    int32_t m_playFadeOutCountdown = 0;
    int32_t m_playFadeInCountdown = 0;
    std::atomic<bool> m_wasPlaying{false};
    std::atomic<bool> m_wasRecording{false};
    std::atomic<int32_t> m_playPosition{0};
    std::atomic<bool> m_multiplyOverdub{false};
    std::atomic<bool> m_reverse{false};
    // The direction of the recording in progress, fixed when it starts;
    // and whether it is the first pass of an empty loop (it runs forwards
    // and does not wrap, whatever playback asks).
    bool m_recordReverse = false;
    bool m_firstPass = false;
    QZ::MEDIA::Asyncer<LoopMachine> m_asyncer;
    void reportLostAudio(); // the worker's
    void tell(const char* text) const;
    std::function<void(const std::string&)> m_report;
    int64_t m_iLostSeen = 0; // the worker's
    bool m_bLosing = false;  // the worker's
    std::atomic<bool> m_bRecordRefused{false}; // set by the audio thread
    std::atomic<bool> m_bOffline{false};       // the audio thread's
    bool m_bRefusalTold = false; // the worker's
    QZ::AB::AudioBlock m_smoothedInput;
    LoopSmoother m_smoother;
    QZ::GP::CriticalSection m_lock; // orders the holders
    std::atomic<int32_t> m_nHolders{0};
    std::atomic<bool> m_bInBlock{false};
    std::atomic<bool> m_bClearWanted{false};
    QZ::DSP::SampleRateConverter m_inputConverter;
    QZ::DSP::SampleRateConverter m_outputConverter;
    int32_t m_inputChannels = 2;
    int32_t m_outputChannels = 2;
    QZ::AB::AudioBlock m_internalInput;
    QZ::AB::AudioBlock m_internalOutput;
    QZ::AB::AudioBlock m_scratch;
    // Channel tables without buffers, pointed into other blocks per segment.
    QZ::AB::AudioBlock m_inView;
    QZ::AB::AudioBlock m_outView;
    QZ::AB::AudioBlock m_scratchView;
    QZ::DSP::ParamRamp4 m_gains;
    std::atomic<float> m_internalRate{0.0f}; // a load sets it while the editor reads
    std::atomic<int32_t> m_latency{0};
    std::atomic<bool> m_loading{false};
    std::atomic<double> m_lastKnownSamplePosition{0.0};
    QZ::GP::FileName m_lastUsedPath;
    bool m_bOwnFiles = false; // made by init: deInit and startOver free them
};

} // namespace QZ::VANE::COMP
