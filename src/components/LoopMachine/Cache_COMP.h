// One channel of a loop machine loop, kept in a raw 32-bit float file behind
// a page cache and a write-behind queue.
//
// The audio thread appends (write) and plays back (read); neither touches
// the file. write copies into a request from a pool made beforehand and into
// any cached page it covers; read copies from cached pages and gives zeros
// for a page that is not cached, queueing that page for the worker. The loop
// machine's worker loads the pages that playback will reach (prefetch),
// appends the queued requests to the file in order (doAsyncWriting) and
// grows the pool ahead of need up to kMaxRequests. Saving reads through to
// the file (readThrough) and loading feeds data with write and flush.
//
// When the pool is empty a real-time write loses its bytes: they are
// counted (getLostBytes), the file keeps their place as zeros (lost bytes
// after the last queued request may instead be missing at the file's end,
// which reads as zeros as well) and the pages show zeros for them. A writer that may wait (loading, or the audio
// thread while the host renders offline, see setMayWait) writes the queue
// out itself instead and loses nothing.
//
// The free and pending requests and the missed pages pass between the
// writer and the worker through lock-free rings.
//
// The pages: a fixed table, one atomic entry per page a 32-bit position can
// reach, holds the slot that caches that page (0: not cached). Readers and
// writers of page contents (the audio thread's read and write, readThrough,
// the worker's write-out) take no lock: they count themselves in
// m_nPageUsers while they look a page up and copy, and copy with relaxed
// atomic word accesses. A page load takes the least recently used slot,
// clears its table entry, waits until no page user is counted (so nobody
// still copies from the slot it found before), fills the slot and
// publishes it in the table.
//
// Locks (never taken by the audio thread unless it may wait, see
// setMayWait), in nesting order: m_csStream (the file: every seek with its
// transfer, a page load with its publication, a batch of writes with the
// pops that order it, every return of a request to the free ring, the
// pool's growth), m_csLRU (the least-recently-used list and the slots'
// page offsets).
#pragma once

#include "media/src/Services/SpscRing_MEDIA.h"
#include "gp/src/Common/CriticalSection_GP.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace QZ::GP {
class Stream;
}

namespace QZ::VANE::COMP {

class Cache {
public:
    static constexpr int32_t kPageShift = 13;
    static constexpr int32_t kPageSize = 1 << kPageShift; // 8192 bytes, 2048 frames
    static constexpr int32_t kNumPages = 256;
    static constexpr int32_t kRequestSize = 4096;
    static constexpr int32_t kInitialRequests = 20;
    // The pool's limit (4 MiB of requests): the worker doubles the pool
    // whenever half of it waits to be written, up to this.
    static constexpr int32_t kMaxRequests = 1024;
    // Pages a 32-bit position can reach: the size of the page table.
    static constexpr int32_t kTablePages = 1 << (31 - kPageShift);
    // Room of the rings, set at construction: every request fits in either
    // ring, and the pending ring keeps room for as many runs of lost bytes.
    static constexpr uint32_t kQueueRoom = 2 * kMaxRequests;
    static constexpr uint32_t kMissRoom = 64;

    struct Entry {
        Entry* next = nullptr; // toward the tail
        Entry* prev = nullptr; // toward the head
        int32_t pageOffset = -1; // under m_csLRU
        uint8_t* data = nullptr;
    };

    struct WriteRequest {
        int32_t length = 0;
        std::unique_ptr<uint8_t[]> data;
        int32_t capacity = 0;
    };

    // A queued piece: zerosBefore bytes that were lost, then the request's
    // bytes (none without a request).
    struct Pending {
        WriteRequest* request = nullptr;
        int32_t zerosBefore = 0;
    };

    Cache();
    virtual ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // Binds the cache to a stream (not owned), write position 0, the pages
    // emptied, at least 20 free requests of 4096 bytes.
    void init(QZ::GP::Stream* stream);
    // The same on an initialised cache: a new stream, position 0, the pages
    // emptied and every queued request dropped. Nobody may read, write or
    // prefetch meanwhile (the loop machine is held, its worker and savers
    // kept out).
    void startOver(QZ::GP::Stream* stream);
    // Forgets the stream and shuts the locks down; memory stays until
    // destruction.
    void deInit();

    // Appends length bytes at the logical end (one writing thread at a
    // time). Data longer than a request is split over several requests.
    // Returns at once without allocating, locking or waiting unless mayWait
    // (or setMayWait) allows waiting for the file when the pool is empty;
    // otherwise bytes that find no free request are lost (getLostBytes).
    void write(const void* data, int32_t length, bool mayWait = false);
    // While set, the audio thread's writes wait instead of losing bytes (the
    // host renders offline; its reads then wait for the worker, see
    // LoopMachine::setOffline).
    void setMayWait(bool mayWait) { m_bMayWait.store(mayWait, std::memory_order_relaxed); }
    // Bytes lost since init because the pool was empty or the file refused
    // them.
    int64_t getLostBytes() const { return m_nLostBytes.load(std::memory_order_acquire); }
    // Whether a write to the file failed (a full disk) since init: nothing
    // more reaches the file, and recording into it must stop.
    bool hasWriteFailed() const { return m_bWriteFailed.load(std::memory_order_acquire); }
    // Total bytes queued by write since init.
    int32_t getPos() const { return m_nPos.load(std::memory_order_acquire); }

    // Audio-thread read: cached pages only. A piece whose page is not cached
    // reads as zeros and its page is queued for the worker.
    void read(int32_t position, void* buffer, int32_t length);
    // Read for saving: cached pages, else the file; bytes the file does not
    // hold yet read as zeros.
    void readThrough(int32_t position, void* buffer, int32_t length);

    // Worker: makes the pages covering the range present.
    void prefetch(int32_t position, int32_t length);
    // Worker: loads the pages the audio thread found missing.
    void prefetchMissed();
    // Worker: writes a batch of queued requests (5, or half the queue when
    // 12 or more wait) and doubles the pool when half of it was queued.
    void doAsyncWriting();
    // Writes every queued request (saving, loading) and, over a file, out
    // of the C library's buffer. Never on the audio thread.
    void flush();

    // Copies bytes into the cached pages that cover the range (no lock).
    void updateCaches(int32_t position, const void* data, int32_t length);

    // Inspection.
    bool isPageCached(int32_t pageOffset) const;
    uint32_t getPendingCount() const { return m_aPendingRequests.size(); }
    uint32_t getFreeCount() const { return m_aFreeRequests.size(); }
    size_t getRequestCount() const;

private:
    static int32_t pageOf(int32_t position) { return position & ~(kPageSize - 1); }
    // The slot caching the page, or nullptr; only while counted in
    // m_nPageUsers may its contents be copied.
    Entry* cachedEntry(int32_t pageOffset) const;
    // Counts the calling thread as a page user for its lifetime.
    class PageUse;
    // Until no page user is counted (off the audio thread).
    void waitForPageUsers() const;
    // Under m_csStream: adds requests to the pool up to total (at most
    // kMaxRequests).
    void growPool(size_t total);
    WriteRequest* takeFreeRequest(bool mayWait);
    void queueLost(int32_t bytes);
    // Writes a batch of queued pieces (5, or half the queue when 12 or more
    // wait), allocating nothing.
    void writeBatch();
    // Under m_csStream: appends to the file; false (and nothing appended
    // from then on) once a write fell short.
    bool append(const void* data, int32_t length);
    // Under m_csStream: writes one queued piece to the file.
    void writeOut(const Pending& pending);
    int64_t streamLength(); // under m_csStream; -1 without a storage
    void loadPage(int32_t pageOffset);
    // Moves the page's slot to the head of the list; false when it is not
    // cached.
    bool touchIfCached(int32_t pageOffset);
    void touch(Entry* entry); // under m_csLRU
    void unlink(Entry* entry); // under m_csLRU
    void pushHead(Entry* entry); // under m_csLRU
    bool copyFromPage(int32_t position, uint8_t* out, int32_t count);

    // Per page: the index + 1 of the slot caching it, 0 when not cached.
    std::unique_ptr<std::atomic<uint16_t>[]> m_pPageTable;
    std::atomic<int32_t> m_nPageUsers{0};
    Entry* m_pLRUTail = nullptr;
    Entry* m_pLRUHead = nullptr;
    std::unique_ptr<uint8_t[]> m_pPageMemory;
    int32_t m_nNumPages = 0;
    std::unique_ptr<Entry[]> m_pEntries;
    QZ::GP::Stream* m_pStream = nullptr;
    QZ::MEDIA::SpscRing<WriteRequest*> m_aFreeRequests;
    QZ::MEDIA::SpscRing<Pending> m_aPendingRequests;
    QZ::MEDIA::SpscRing<int32_t> m_aMissedPages;
    std::vector<std::unique_ptr<WriteRequest>> m_collRequests; // the pool; under m_csStream
    std::atomic<int32_t> m_nPos{0};
    std::atomic<bool> m_bMayWait{false};
    std::atomic<int64_t> m_nLostBytes{0};
    std::atomic<bool> m_bWriteFailed{false};
    int32_t m_nLostUnqueued = 0; // the writer's: lost bytes the pending ring had no room for
    QZ::GP::CriticalSection m_csStream;
    QZ::GP::CriticalSection m_csLRU;
};

} // namespace QZ::VANE::COMP
