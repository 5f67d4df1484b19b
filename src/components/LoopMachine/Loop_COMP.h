// One loop of the loop machine: every recording pass is a take, each take a
// list of snippets (stretches of loop positions with their audio), and the
// audio of both channels lives in two raw float files behind sample caches.
//
// While overdubbing, the loop machine records the mix of what the loop
// played and the new input, so the newest visible take that covers a
// position holds everything audible there: playback never mixes takes, and
// undo and redo only change how many of the newest takes are skipped.
//
// Threads: one thread at a time changes the take list, the mutator: the
// audio thread inside the loop machine's block, or a thread that holds the
// loop machine's engine (a load, an import, a clear), which keeps the audio
// thread out meanwhile. Nobody takes a lock to read or change the list:
// the slots and counts are atomics, a snippet is published by its list's
// count after it is written and never changes afterwards, and the other
// threads (the worker's prefetch, a save, the queries) count themselves as
// list users while they read. A take or a slot table the mutator removes is
// handed to the worker through a ring, which recycles or frees it only once
// no list user is counted, so a reader never sees memory reused under it.
// The worker prepares the room ahead (spare takes through a ring, a bigger
// slot table the mutator adopts), so the audio thread never allocates.
//
// Reverse passes: a snippet covers the positions [start, end]; the open
// start of a pass that runs backwards is one past the first position it
// records, so that closing it at the position reached gives exactly the
// positions recorded.
#pragma once

#include "src/components/LoopMachine/Cache_COMP.h"

#include "gp/src/Common/CriticalSection_GP.h"
#include "gp/src/Files/FileStream_GP.h"
#include "media/src/Services/SpscRing_MEDIA.h"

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

    // A take's snippets, oldest first, in room made before the take is
    // published: a snippet is written, then published by the count, and
    // never changes afterwards, so readers on other threads see whole
    // snippets. Only a take nobody else sees yet may grow its room.
    class Snippets {
    public:
        Snippets() = default;
        Snippets(const Snippets&) = delete;
        Snippets& operator=(const Snippets&) = delete;
        size_t size() const { return size_t(m_count.load(std::memory_order_acquire)); }
        bool empty() const { return size() == 0; }
        size_t capacity() const { return m_capacity; }
        const Snippet& operator[](size_t i) const { return m_items[i]; }
        const Snippet& front() const { return m_items[0]; }
        const Snippet& back() const { return m_items[size() - 1]; }
        const Snippet* begin() const { return m_items.get(); }
        const Snippet* end() const { return m_items.get() + size(); }
        void reserve(size_t room);
        // Within the room no allocation; beyond it (a take being built off
        // the audio thread) the room doubles.
        void push_back(const Snippet& snippet);
        void clear() { m_count.store(0, std::memory_order_release); }
        operator std::vector<Snippet>() const { return {begin(), end()}; }

    private:
        std::unique_ptr<Snippet[]> m_items;
        size_t m_capacity = 0;
        std::atomic<int32_t> m_count{0};
    };

    struct Take {
        Snippets snippets;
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
    // snippets (laps) per take, spare takes kept ready, and room in the ring
    // that hands removed takes to the worker. A recording that would need
    // more than is ready stops (see canRecord).
    static constexpr size_t kTakeRoom = 1024;
    static constexpr size_t kSnippetRoom = 256;
    static constexpr size_t kSpareTakes = 4;
    static constexpr uint32_t kRetireRoom = 4096;
    // Highest cache position in bytes a recording may reach: the 32-bit
    // positions of the caches hold about 3.3 hours at 44.1 kHz.
    static constexpr int32_t kMaxCacheBytes = INT32_MAX - (1 << 20);

    Loop();
    virtual ~Loop();
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    // Opens both files for reading and writing and binds a cache to each.
    // Without both files open the loop refuses to record (hasFiles,
    // canRecord): its pages alone cannot keep a recording whole.
    void init(const QZ::GP::FileName& file1, const QZ::GP::FileName& file2);
    // Over streams the caller keeps (tests and benchmarks).
    void initStreams(QZ::GP::Stream* stream1, QZ::GP::Stream* stream2);
    // Shuts the caches down and closes the loop's own files.
    void deInit();
    // The names of the loop's own files (empty over streams of a caller's).
    QZ::GP::FileName getFileName(int channel) const;
    // Mutator, off the audio thread, with the engine held: forgets every
    // take and starts both caches over on two new files, so that what is
    // loaded next lies in room of its own. Waits for the list users and for
    // saves still reading audio. False (nothing changed) when a new file
    // does not open; the caller frees the old files after a true.
    bool startOver(const QZ::GP::FileName& file1, const QZ::GP::FileName& file2);
    // Whether audio was recorded into the loop or loaded by the user since
    // it started (or started over): audio no saved state holds.
    bool holdsOwnAudio() const { return m_bOwnAudio.load(std::memory_order_acquire); }
    void setHoldsOwnAudio() { m_bOwnAudio.store(true, std::memory_order_release); }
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

    // What a save of the loop writes: its visible takes, oldest first, and
    // the files their audio lies in. Recorded audio is only ever appended,
    // so two equal descriptions save the same record.
    struct Visible {
        struct SavedTake {
            bool reversed = false;
            std::vector<Snippet> snippets;
            bool operator==(const SavedTake&) const = default;
        };
        std::vector<SavedTake> takes;
        uint32_t room = 0; // the files' generation (startOver)
        // Whether a take holds recorded frames.
        bool hasAudio() const;
        bool operator==(const Visible&) const = default;
    };
    // The visible takes as they stand (any thread; a list user meanwhile).
    Visible getVisible() const;

    // written: what the record holds.
    void save(QZ::GP::Stream& stream, Visible* written = nullptr);
    void load(QZ::GP::Stream& stream);

    // A record read and checked, its audio not yet copied.
    struct LoadedRecord {
        std::vector<std::unique_ptr<Take>> takes;
        int64_t audioAt[2] = {0, 0}; // where each channel's audio lies in the stream
        int64_t frames = 0;          // frames per channel
    };
    // The three steps of load, so that a caller can read and check several
    // records before any of them changes its loop. readRecord leaves the
    // stream behind the record; loadAudio appends the record's audio to
    // the caches (where nothing refers to it until it is adopted) and puts
    // the stream back where it stood. Both throw as load does.
    LoadedRecord readRecord(QZ::GP::Stream& stream);
    void loadAudio(QZ::GP::Stream& stream, LoadedRecord& record);
    void adoptRecord(LoadedRecord&& record);

    // Whether a recording may go on (or start) for frames more frames
    // without the audio thread allocating or freeing: the cache positions
    // stay below their limit, the newest take keeps room for every lap those
    // frames can close at that loop length (0: a first pass) plus the two
    // snippets a pass's end writes, and a starting take finds a spare ready
    // and room in the list once the hidden takes are gone. Never once a
    // file refused a write (a full disk): recording stops there.
    bool canRecord(int32_t frames, int32_t loopLength) const;
    // Whether the mutator can push a take after removing that many hidden
    // ones without allocating or freeing.
    bool canPushTake(int32_t hiddenTakes) const;
    bool hasFiles() const { return m_bHasFiles; }
    void setCacheByteLimit(int32_t bytes) { m_iCacheByteLimit = bytes; }

    // The take list. Readers on any thread; the changes only by the mutator.
    int32_t getTakeCount() const { return m_count.load(std::memory_order_acquire); }
    // 0 the newest; nullptr beyond the list. A take read on another thread
    // than the mutator stays valid while the reader counts as a list user
    // (ListUse).
    Take* getTake(int32_t newestIndex) const;
    // Mutator: removes the count newest takes for good (the worker recycles
    // them). mayWait: the caller is not the audio thread and may wait
    // for readers when the ring to the worker is full.
    void eraseNewest(int32_t count, bool mayWait = true);
    // Mutator: a new take at the front (from the spares when one is ready),
    // set up before readers can see it.
    Take* pushTake(bool reversed = false, bool cleared = false, double startTime = 0.0);
    // Takes until the first cleared one after skipping depth (the layers).
    int32_t countVisible(int32_t depth) const;
    // Counts the calling thread as a list user for its lifetime: takes and
    // slot tables it finds are not recycled or freed meanwhile. Never waits.
    class ListUse {
    public:
        explicit ListUse(const Loop& loop);
        ~ListUse();
        ListUse(const ListUse&) = delete;
        ListUse& operator=(const ListUse&) = delete;

    private:
        const Loop& m_loop;
        uint32_t m_nSide = 0;
    };
    // Mutator: a change of several steps (a take removed and another
    // pushed); a save that reads meanwhile reads again.
    class Change {
    public:
        explicit Change(Loop& loop);
        ~Change();
        Change(const Change&) = delete;
        Change& operator=(const Change&) = delete;

    private:
        Loop& m_loop;
    };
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
    // The slot table: its room and one atomic pointer per take, oldest first.
    struct Slots {
        explicit Slots(size_t room);
        size_t room;
        std::unique_ptr<std::atomic<Take*>[]> takes;
    };
    // The caller is the mutator or counts as a list user.
    Take* takeAt(int32_t oldestIndex) const;
    Found lookup(int32_t position, int32_t undoDepth, bool reverse) const;
    int32_t lengthAtDepth(int32_t undoDepth) const;
    int32_t referenceLength() const;
    void openSnippet(int32_t position);
    void closeSnippet(int32_t position);
    void readFrames(int32_t cacheIndex, int32_t frames, QZ::AB::AudioBlock& block, int32_t offset, bool flip,
                    bool fromFile);
    // Mutator: hands a removed take to the worker; off the audio thread,
    // when the ring is full, frees it once no list user is counted.
    void retire(Take* take, bool mayWait);
    // Mutator: adopts the bigger slot table the worker prepared, if any; off
    // the audio thread it makes room for at least `room` takes itself.
    void adoptSlots();
    void growSlots(size_t room);
    // Off the audio thread: until every list user that came before the call
    // has gone. Users count on one of two sides; a wait turns new users to
    // the other side and waits for the old one, so readers that keep coming
    // never hold it up.
    void waitForListUsers() const;
    // The worker: recycles or frees what the mutator retired once no list
    // user is counted, offers a slot table of twice the room once the list
    // is half full, and keeps kSpareTakes ready.
    void prepareRoom();
    void reclaim();
    void equaliseCaches();
    // Counts a save as a reader of recorded audio for its lifetime.
    class AudioRead;

    std::atomic<Slots*> m_pSlots{nullptr};
    std::atomic<int32_t> m_count{0};
    std::atomic<Slots*> m_pOfferedSlots{nullptr}; // worker → mutator
    std::atomic<Slots*> m_pRetiredSlots{nullptr}; // mutator → worker
    QZ::MEDIA::SpscRing<Take*> m_spares;          // worker → mutator
    QZ::MEDIA::SpscRing<Take*> m_retired;         // mutator → worker
    std::vector<Take*> m_reclaiming;              // under m_csWorker
    // Orders the threads that prefetch (the worker; tests and tools may
    // too): the worker's side of the rings is theirs in turn.
    QZ::GP::CriticalSection m_csWorker;
    mutable std::atomic<int32_t> m_aListUsers[2] = {0, 0};
    mutable std::atomic<uint32_t> m_nListSide{0};
    mutable QZ::GP::CriticalSection m_csListWait; // one wait at a time
    std::atomic<uint32_t> m_version{0}; // odd while a Change runs
    std::atomic<bool> m_bSnippetOpen{false};
    Cache m_caches[2];
    std::atomic<int32_t> m_iOpenStart{0};
    std::atomic<int32_t> m_iOpenEnd{0};
    std::atomic<int32_t> m_iOpenCachePosition{0};
    std::atomic<int32_t> m_iRecorded{0};
    std::atomic<int32_t> m_nAudioReaders{0}; // saves reading recorded audio
    std::atomic<uint32_t> m_nRoom{0};        // bumped by startOver
    std::atomic<bool> m_bOwnAudio{false};
    std::unique_ptr<QZ::GP::FileStream> m_pFiles[2]; // the loop's own files (init, startOver)
    int32_t m_iCacheByteLimit = kMaxCacheBytes;
    bool m_bHasFiles = false; // set at init, before the audio thread runs
};

} // namespace QZ::VANE::COMP
