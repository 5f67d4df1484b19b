// One loop of the loop machine: every recording pass is a take, each take a
// list of snippets (stretches of loop positions with their audio), and the
// audio of both channels lives in two raw float files behind sample caches.
//
// While overdubbing, the loop machine records the mix of what the loop
// played and the new input, so the newest visible take that covers a
// position holds everything audible there: playback never mixes takes, and
// undo and redo only change how many of the newest takes are skipped.
//
// Threads: the audio thread records and plays back; the loop machine's
// worker prefetches and writes behind; the saving or loading thread saves
// and loads. The read/write lock guards the take list; the open-snippet
// fields and the take peaks, which the worker reads while the audio thread
// writes them, are atomics.
//
// Reverse passes: a snippet covers the positions [start, end]; the open
// start of a pass that runs backwards is one past the first position it
// records, so that closing it at the position reached gives exactly the
// positions recorded.
#pragma once

#include "src/components/LoopMachine/Cache_COMP.h"
#include "src/database/ReadWriteLock_AUDIO.h"

#include "gp/src/Common/CriticalSection_GP.h"
#include "gp/src/Files/FileStream_GP.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace QZ::AB {
class ConstAudioBlock;
class AudioBlock;
} // namespace QZ::AB

namespace QZ::GP {
class FileName;
class Stream;
} // namespace QZ::GP

namespace QZ::VANE::COMP {

class Loop {
public:
    struct Snippet {
        int32_t start = 0;         // first loop position covered
        int32_t end = 0;           // last loop position covered (inclusive)
        int32_t cachePosition = 0; // frame of its first recorded frame in both caches
        int32_t loopLength = 0;    // the loop length it repeats with
        bool operator==(const Snippet&) const = default;
    };

    struct Take {
        std::vector<Snippet> snippets; // oldest first
        bool cleared = false;
        bool reversed = false;
        std::atomic<float> peak{0.0f};
        double startTime = 0.0;
        // The loop length of the oldest snippet; 0 without snippets.
        int32_t baseLength() const { return snippets.empty() ? 0 : snippets.front().loopLength; }
        void reset();
    };

    // Room prepared off the audio thread so that recording allocates
    // nothing: takes in the list (grown by the worker ahead of need),
    // snippets (laps) per take, spare takes kept ready. A recording that
    // would need more than is ready stops (see canRecord).
    static constexpr size_t kTakeRoom = 1024;
    static constexpr size_t kSnippetRoom = 256;
    static constexpr size_t kSpareTakes = 4;
    // Highest cache position in bytes a recording may reach: the 32-bit
    // positions of the caches hold about 3.3 hours at 44.1 kHz.
    static constexpr int32_t kMaxCacheBytes = INT32_MAX - (1 << 20);

    Loop();
    virtual ~Loop();
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    // Opens both files for reading and writing and binds a cache to each.
    // Without both files the loop refuses to record (hasFiles, canRecord):
    // its pages alone cannot keep a recording whole.
    void init(const QZ::GP::FileName& file1, const QZ::GP::FileName& file2);
    // Over streams the caller keeps (tests and benchmarks).
    void initStreams(QZ::GP::Stream* stream1, QZ::GP::Stream* stream2);
    void deInit();
    // Writes every queued sample to the files.
    void flush();
    // While set, recording waits for the files instead of losing audio when
    // the write-behind pool is empty (the host renders offline).
    void setMayWait(bool mayWait);
    // Recorded bytes (both channels) lost because the pool was empty.
    int64_t getLostBytes() const;

    int32_t getCurrentLoopLength(int32_t undoDepth) const;
    // The base length of the first visible take with snippets at that
    // depth (the cycle a multiply pass grows by); 0 when there is none.
    int32_t getBaseLength(int32_t undoDepth) const;
    void startSnippet(int32_t position);
    void doRecord(const QZ::AB::ConstAudioBlock& block);
    void endSnippet(int32_t position);
    void onLoopEnd(int32_t loopLength);
    void onStopRecord(int32_t position);
    // fromFile: pages that are not cached are read from the files (exports,
    // never the audio thread).
    void doPlayback(int32_t position, QZ::AB::AudioBlock& block, int32_t undoDepth, bool reverse,
                    bool fromFile = false);
    // The largest peak of the visible takes at that depth.
    float getVisiblePeak(int32_t undoDepth) const;
    void prefetch(int32_t position, int32_t range);

    void save(QZ::GP::Stream& stream);
    void load(QZ::GP::Stream& stream);

    // A record read and checked, its audio already appended to the caches
    // (where nothing refers to it until it is adopted).
    struct LoadedRecord {
        std::vector<std::unique_ptr<Take>> takes;
    };
    // The two halves of load, so that a caller can read several records
    // before any of them changes its loop. readRecord throws as load does.
    LoadedRecord readRecord(QZ::GP::Stream& stream);
    void adoptRecord(LoadedRecord&& record);

    // Whether a recording may go on (or start) for frames more frames
    // without the audio thread allocating or freeing: the cache positions
    // stay below their limit, the newest take keeps room for every lap those
    // frames can close at that loop length (0: a first pass) plus the two
    // snippets a pass's end writes, and a starting take finds a spare ready
    // and room in the list once the hidden takes are gone. Never once a
    // file refused a write (a full disk): recording stops there.
    bool canRecord(int32_t frames, int32_t loopLength) const;
    bool hasFiles() const { return m_bHasFiles; }
    void setCacheByteLimit(int32_t bytes) { m_iCacheByteLimit = bytes; }

    // The take list, for the loop machine under the lock (and tests).
    QZ::VANE::AUDIO::ReadWriteLock& getLock() { return m_lock; }
    int32_t getTakeCount() const { return int32_t(m_takes.size()); }
    // 0 the newest.
    Take* getTake(int32_t newestIndex) const;
    // Under the write lock: removes the count newest takes for good.
    void eraseNewest(int32_t count);
    // Under the write lock: a new take at the front (from the spares when
    // one is ready).
    Take* pushTake();
    // Takes until the first cleared one after skipping depth (the layers).
    int32_t countVisible(int32_t depth) const;
    bool isSnippetOpen() const { return m_bSnippetOpen.load(std::memory_order_acquire); }
    // Shifts the open snippet's start (a reverse multiply grows the loop at
    // its front).
    void shiftOpenSnippet(int32_t frames) { m_iOpenStart.fetch_add(frames, std::memory_order_acq_rel); }
    int32_t getRecordedFrames() const { return m_iRecorded.load(std::memory_order_acquire); }
    Cache& getCache(int channel) { return m_caches[channel]; }

    std::atomic<bool> m_recording{false};
    std::atomic<int32_t> m_forcedLength{-1};
    std::atomic<int32_t> m_appliedUndoDepth{0};
    std::atomic<int32_t> m_requestedUndoDepth{0};
    std::atomic<int32_t> m_previousUndoDepth{0};

private:
    struct Found {
        bool found = false;
        int32_t cacheIndex = 0;
        int32_t run = 0;
        bool flip = false;
        int64_t forwardLimit = INT32_MAX;
        int64_t backwardLimit = -1;
    };
    // Caller holds the lock (for reading at least).
    Found lookup(int32_t position, int32_t undoDepth, bool reverse) const;
    int32_t loopLengthLocked(int32_t undoDepth) const;
    int32_t referenceLength() const;
    void openSnippet(int32_t position);
    void endSnippetLocked(int32_t position);
    void readFrames(int32_t cacheIndex, int32_t frames, QZ::AB::AudioBlock& block, int32_t offset, bool flip,
                    bool fromFile);
    void recycle(Take* take);
    // Off the audio thread: doubles the take list's room once it is half
    // full, keeps kSpareTakes ready (and no more than twice that), and room
    // in the spares for every take the list can hold, so that recycling
    // never frees on the audio thread.
    void prepareRoom();
    void equaliseCaches();

    std::vector<Take*> m_takes; // oldest first: the newest is at the back
    std::atomic<bool> m_bSnippetOpen{false};
    Cache m_caches[2];
    std::atomic<int32_t> m_iOpenStart{0};
    std::atomic<int32_t> m_iOpenEnd{0};
    std::atomic<int32_t> m_iOpenCachePosition{0};
    std::atomic<int32_t> m_iRecorded{0};
    mutable QZ::VANE::AUDIO::ReadWriteLock m_lock;
    QZ::GP::FileStream m_files[2];
    mutable QZ::GP::CriticalSection m_csSpares;
    std::vector<Take*> m_spares;
    int32_t m_iCacheByteLimit = kMaxCacheBytes;
    bool m_bHasFiles = false; // set at init, before the audio thread runs
};

} // namespace QZ::VANE::COMP
