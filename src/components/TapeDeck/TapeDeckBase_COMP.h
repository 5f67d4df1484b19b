// The engine of both tape decks: one audio file per deck, played through the
// playback chain (read-ahead, time stretch, rate conversion, looper) and
// recorded through the recording chain (write-behind, rate conversion, WAV
// writer) into a temporary 24-bit stereo file; a transport (play, pause,
// stop, record, loop) that the two decks can share through their transport
// request block; loop points; the play position; click-free volume changes;
// peak meters; a limiter on the recorded signal; and the file commands.
//
// It is the second base of both decks' audio data, so it is copied byte for
// byte with it: everything that owns memory (chains, scratch block, file
// name, limiter) lives in the TapeDeckMedia the deck's audio unit owns.
//
// Threads: the buffer and controller-rate functions run on the audio
// thread; the setters, file commands and time texts on the user-interface
// thread under a rack blocker; doBackgroundWork on the rack's background
// worker after a recording stopped. Flags that more than one thread reads
// are accessed as relaxed atomics.
#pragma once

#include "ab/src/SessionFiles_AB.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "src/components/TapeDeck/TapeDeckMedia_COMP.h"
#include "src/components/TapeDeck/TransportRequests_COMP.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace QZ::AB {
class SessionFiles;
}
namespace QZ::UIA {
class FileDialog;
}
namespace QZ::GP {
class Stream;
}
namespace QZ::VANE::DB {
class Database;
}

namespace QZ::VANE::COMP {

class TapeDeckBase {
public:
    // Messages shown through the UI database's message queue.
    static constexpr const char* kCantLoadMessage =
        "Sorry, the file couldn't be loaded.\nEither we don't support the format or the file is corrupted";
    static constexpr const char* kCantCreateMessage = "Sorry, the file couldn't be created.\n";
    static constexpr const char* kCantSaveMessage = "Sorry, the file couldn't be saved.";
    static constexpr const char* kMissingFileMessage = "Sorry, the tape deck's file couldn't be found:\n";
    // A take that lost frames, and takes that ended early: each keeps what
    // reached the disk and is the deck's file from then on.
    static constexpr const char* kRecordingIncompleteMessage =
        "Sorry, the recording is incomplete.\nThe disk could not keep up with the recording.";
    static constexpr const char* kDiskFullMessage =
        "Sorry, the recording is incomplete.\nThe disk is full: the take keeps what was recorded until then.";
    static constexpr const char* kTakeTooLongMessage =
        "Sorry, the recording is incomplete.\nThe take reached the longest length a take can have: it keeps what "
        "was recorded until then.";
    static constexpr const char* kWriteFailedMessage =
        "Sorry, the recording is incomplete.\nThe disk refused to take the recording: the take keeps what was "
        "recorded until then.";
    static constexpr const char* kLoadFolderKey = "TapeDeckLoadFolder";
    static constexpr const char* kTimeStretchQualityKey = "TimeStretchQuality";
    static constexpr const char* kTempFilePrefix = "TapeDeck 1 ";
    // Loops of this many frames or fewer are not taken.
    static constexpr int32_t kMinLoopLength = 256;
    // A file played to this fraction or further starts again from 0.
    static constexpr float kRestartPosition = 0.99f;

    explicit TapeDeckBase(bool isHeadDeck);
    virtual ~TapeDeckBase() = default;

    virtual QZ::VANE::DB::Database* getDatabase() const = 0;
    // After a file was opened or a new recording prepared.
    virtual void onOpen() {}

    // The unit's media; every copy of the audio data points at the same one.
    void setMedia(TapeDeckMedia* media) { m_pMedia = media; }
    TapeDeckMedia* getMedia() const { return m_pMedia; }
    void setTransportRequests(TransportRequests* requests) { m_pTransportRequests = requests; }
    TransportRequests* getTransportRequests() const { return m_pTransportRequests; }

    bool init();
    void deInit();
    void setSampleRate(float rate, int controlPeriod);
    void setDecouplingForeRun();
    void suspend();
    void resume();

    // ---- transport
    void setPlay(bool play);
    void setStop(bool stop);
    void commitPlay(bool play);
    // Starts the open chain's reader when PLAY is on (the hand-over between
    // a press and the worker opening a take).
    void startPendingPlay();
    void commitStop();
    bool getPlay() const;
    void setRec(bool rec);
    bool getRec() const { return loadFlag(m_bRec); }
    bool isPlaying() const { return loadFlag(m_bPlay); }

    // ---- audio thread
    void doControlRate();
    // Lane 0 of the gains is the playback gain, lane 1 the record gain:
    // start reads them before, end after advancing by the block's frames.
    void advanceGains(uint32_t frames, QZ::DSP::Vec4& start, QZ::DSP::Vec4& end);
    void doPlayback(QZ::AB::AudioBlock& block, float gainStart, float gainEnd);
    // While armed: the input into the scratch block, record ramp, limiter,
    // meters. Then, when the transport runs, the scratch block to the
    // recording chain. The caller has checked getRec().
    void recordBlock(const QZ::AB::ConstAudioBlock& input, float gainStart, float gainEnd);
    void writeRecordedBlock();
    // Audio thread, every block: while the host renders offline a full
    // write pool makes the audio thread wait for the writer instead of
    // dropping recorded frames.
    void setOffline(bool offline);
    // The gain ramp gs -> ge over every channel of a block.
    static void applyGainRamp(QZ::AB::AudioBlock& block, float gainStart, float gainEnd);
    // to += from over the smaller channel and frame counts.
    static void addBlock(const QZ::AB::ConstAudioBlock& from, QZ::AB::AudioBlock& to);
    // Silences the channels whose mask bit is clear.
    static void clearBlock(QZ::AB::AudioBlock& block);
    // In one pass where the blocks have one shape (two active channels
    // without mask), else step by step, with the same bits either way:
    // passBlock is clearBlock(to) and addBlock(from, to) (0 + x: a -0
    // becomes +0); sumBlocks is clearBlock(to), to.copy(a) and addBlock(b,
    // to).
    static void passBlock(const QZ::AB::ConstAudioBlock& from, QZ::AB::AudioBlock& to);
    static void sumBlocks(const QZ::AB::ConstAudioBlock& a, const QZ::AB::ConstAudioBlock& b, QZ::AB::AudioBlock& to);
    // The same on two channels given as pointers, where both blocks would
    // have one shape (the idle decks' blocks on the rack's buffers).
    static void passPair(const float* const* from, float* const* to, uint32_t frames);
    static void sumPairs(const float* const* a, const float* const* b, float* const* to, uint32_t frames);
    // Neither armed nor playing: the block passes the audio and advances
    // the gains, nothing else (a flag that changes meanwhile is taken up
    // by the next block, as by any block).
    bool isIdle() const { return !getRec() && !isPlaying(); }
    // The scratch block with n frames (at most TapeDeckMedia::kScratchFrames).
    QZ::AB::AudioBlock& scratchBlock(uint32_t frames);

    // ---- volumes and meters
    void setVolume(float x);
    float getVolume() const;
    void setRecordVolume(float x);
    float getRecordVolume() const { return loadValue(m_fRecordVolume); }
    static float dBToAmp(float x);
    void getAndResetLevels(float& left, float& right);
    float displayLimitingLamp() const;

    // ---- loop and positions (0..1 of the file)
    void setLoop(bool on);
    bool getLoop() const;
    int32_t setLoopStart(float x);
    int32_t setLoopEnd(float x);
    void setLoopStart(bool here);
    void setLoopEnd(bool here);
    float getLoopStart() const;
    float getLoopEnd() const;
    int32_t getNumSamples() const;
    void setPlayPosition(float x);
    float getPlayPosition(int latency) const;

    // ---- time texts
    void getTotalTime(std::string& text) const;
    void getCurrentTime(std::string& text) const;
    void formatTimeFromNormed(float x, std::string& text) const;
    void formatTime(unsigned frames, std::string& text) const;

    // ---- files
    // The open and save dialogs: shown without a loop of their own over the
    // editor (nothing without one), so the host keeps running; the chosen
    // file is opened (saved to) by the deck's live engine when the answer
    // comes, and not at all when the deck is gone by then.
    void open();
    void open(const QZ::GP::FileName& name);
    void save();
    // Copies the deck's file to target and continues with the copy; the
    // save error message when the copy is not whole. The dialog's work.
    bool saveTo(const QZ::GP::FileName& target);
    // A new take, armed for recording (the editor's New).
    void newFile();
    // Opens a new take's recording chain without arming the deck; false when
    // the file could not be created.
    bool openNewTake();
    // A copy of the deck's file name (empty without media).
    QZ::GP::FileName getCurrentlyLoadedFile() const;
    // What a saved state holds of the deck's file: its name record, and
    // (from item version 2 of the deck's block on) the host session's path
    // of it, empty when the host mapped none.
    struct SavedFile {
        QZ::GP::FileName name;
        std::string sessionPath;
        // The deck was recording into that file when the state was saved.
        bool wasRecording = false;
    };
    // After a state saved while the deck recorded is loaded, a Record the
    // host's ports replay within this much audio takes the value but starts
    // no new take: the session's take stays the deck's file.
    static constexpr float kRecordHoldSeconds = 1.0f;
    static constexpr int32_t kSessionPathVersion = 2;
    // The name record, then the session's path (docs/tape-decks.md) and
    // whether the deck records.
    void save(QZ::GP::Stream& stream) const;
    // Reads what save wrote in a block of that item version; throws
    // QZ::VANE::DB::ChunkBlockError when it is damaged. Opening is the
    // caller's next step (openSaved).
    SavedFile readSaved(QZ::GP::Stream& stream, int32_t version) const;
    // Opens the file a saved state names: through the host's session when
    // it maps the path, else by its name; a missing file is reported once.
    void openSaved(const SavedFile& saved);
    bool isReopenPending() const { return loadFlag(m_bReopenPending); }
    // Whether file work waits for the background worker: a stopped
    // recording to open, or a recording file to create or finish that a
    // real-time thread (host automation on the audio thread) asked for.
    bool hasBackgroundWork() const
    {
        return loadFlag(m_bReopenPending) || loadFlag(m_bNewFilePending) || loadFlag(m_bFinishPending);
    }
    void doBackgroundWork();
    // Ends a running recording at once: the file's header is written and
    // the recording becomes the deck's file, loaded at 0.
    void finishRecording();
    void showCantPlayFileError() const;
    // A message for the user (UIDatabaseBase::tellUser): the editor's
    // message queue, standard error while no editor is open, and the host's
    // log as type.
    using eLogType = QZ::AB::SessionFiles::eLogType;
    void report(const std::string& text, eLogType type) const;

    bool isPlaybackOpen() const { return m_pMedia != nullptr && m_pMedia->m_aPlayback.isInitialised(); }
    bool isRecordingOpen() const { return m_pMedia != nullptr && m_pMedia->m_aRecording.isInitialised(); }
    // The output length L in output frames (0 without an open chain).
    uint32_t getOutputLength() const;
    const QZ::DSP::ParamRamp4& getGains() const { return m_aGain; }

protected:
    static bool loadFlag(const bool& flag) { return std::atomic_ref<const bool>(flag).load(std::memory_order_acquire); }
    static void storeFlag(bool& flag, bool value) { std::atomic_ref<bool>(flag).store(value, std::memory_order_release); }
    // Between storing its own flag and reading the other's, the PLAY press
    // and the worker's re-open each pass this one read-modify-write: the
    // later of the two then sees what the earlier stored.
    void passPlayHandshake() { std::atomic_ref<uint32_t>(m_uPlayHandshake).fetch_add(1, std::memory_order_acq_rel); }
    static float loadValue(const float& value)
    {
        return std::atomic_ref<const float>(value).load(std::memory_order_relaxed);
    }
    static void storeValue(float& target, float value)
    {
        std::atomic_ref<float>(target).store(value, std::memory_order_relaxed);
    }
    // The audio thread, or the thread handling host automation events:
    // file work goes to the background worker from there, and nothing
    // there takes a chain's lock.
    static bool onRealTimeThread();

private:
    void takeRequests();
    bool requestPending(TransportRequests::eByte request, TransportRequests::eByte takenByHead) const;
    // Closes the recording chain (the WAV header gets its final sizes);
    // reports frames the disk could not keep up with when asked.
    void closeRecordingChain(bool tellUser);
    void seekTo(float x);
    // One loop point at x (0..1): taken when the loop stays longer than
    // kMinLoopLength frames; looping is switched on either way. Returns the
    // loop length that was tested.
    int32_t setLoopPoint(float x, bool start);
    float databaseRate() const;
    // The host's session files of the deck's instance; null for none.
    QZ::AB::SessionFiles* sessionFiles() const;
    // A new take's file: in the host's session when it offers a folder,
    // else in the per-user lasting folder.
    QZ::GP::FileName newTakeName() const;
    bool endOfFileReached(const QZ::AB::AudioBlock& block) const;
    void wakeBackgroundWorker() const;
    // Shows the dialog (a FileDialog action) over the editor; chosen hears
    // a file name the user confirmed. False when no dialog was shown.
    bool askForFile(const std::shared_ptr<QZ::UIA::FileDialog>& dialog, int action,
                    std::function<void(const QZ::GP::FileName&)> chosen) const;
    static void raisePeak(float& level, const float* samples, uint32_t frames);

    TransportRequests* m_pTransportRequests = nullptr;
    TapeDeckMedia* m_pMedia = nullptr;
    float m_fVolume = 1.0f;
    float m_fRecordVolume = 1.0f;
    bool m_bRec = false;
    bool m_bPlay = false;
    bool m_bIsHeadDeck;
    bool m_bReopenPending = false;
    uint32_t m_uPlayHandshake = 0;
    bool m_bNewFilePending = false;
    bool m_bFinishPending = false;
    // Frames left of the hold after a restore (kRecordHoldSeconds).
    int32_t m_iRecordHoldFrames = 0;
    // Lane 0 playback gain, lane 1 record gain; 20 ms ramps.
    QZ::DSP::ParamRamp4 m_aGain;
    float m_fPlayLevelL = 0.0f;
    float m_fPlayLevelR = 0.0f;
    float m_fRecLevelL = 0.0f;
    float m_fRecLevelR = 0.0f;
    float m_fLimiterRate = 0.0f;
    int m_iLimiterControlPeriod = 0;
};

} // namespace QZ::VANE::COMP
