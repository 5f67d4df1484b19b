#include "src/components/LoopMachine/Cache_COMP.h"

#include "gp/src/Common/Stream_GP.h"
#include "gp/src/Files/FileStorage_GP.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace QZ::VANE::COMP {

using QZ::GP::CriticalSectionLocker;
using QZ::GP::IStorage;

namespace {
constexpr uint8_t kZeros[Cache::kRequestSize] = {};
static_assert(Cache::kNumPages < 65535, "a slot's index + 1 fits the page table's entries");

// Page contents are copied with relaxed atomic accesses: a page user may
// copy from a page while another writes into it (the worker fills in what
// reached the file after the page was loaded). Whole words where both
// sides are aligned, which every sample copy is.
template <typename Word>
void copyAs(uint8_t* dst, const uint8_t* src, int32_t count, bool toPage)
{
    auto* d = reinterpret_cast<Word*>(dst);
    const auto* s = reinterpret_cast<const Word*>(src);
    for (int32_t i = 0; i < count / int32_t(sizeof(Word)); ++i) {
        if (toPage)
            std::atomic_ref<Word>(d[i]).store(s[i], std::memory_order_relaxed);
        else
            d[i] = std::atomic_ref<Word>(const_cast<Word&>(s[i])).load(std::memory_order_relaxed);
    }
}

void copyPage(uint8_t* dst, const uint8_t* src, int32_t count, bool toPage)
{
    const bool aligned = ((reinterpret_cast<uintptr_t>(dst) | reinterpret_cast<uintptr_t>(src) | uintptr_t(count)) & 3) == 0;
    if (aligned)
        copyAs<uint32_t>(dst, src, count, toPage);
    else
        copyAs<uint8_t>(dst, src, count, toPage);
}

int32_t tableIndex(int32_t pageOffset)
{
    return pageOffset >> Cache::kPageShift;
}

} // namespace

class Cache::PageUse {
public:
    explicit PageUse(const Cache& cache) : m_users(const_cast<std::atomic<int32_t>&>(cache.m_nPageUsers))
    {
        // Sequentially consistent with the loader's clearing of a table
        // entry: either the loader sees this user and waits, or this user
        // finds the entry cleared.
        m_users.fetch_add(1, std::memory_order_seq_cst);
    }
    ~PageUse() { m_users.fetch_sub(1, std::memory_order_release); }
    PageUse(const PageUse&) = delete;
    PageUse& operator=(const PageUse&) = delete;

private:
    std::atomic<int32_t>& m_users;
};

Cache::Cache()
{
    m_pPageTable.reset(new std::atomic<uint16_t>[size_t(kTablePages)]());
    m_aFreeRequests.reserve(kQueueRoom);
    m_aPendingRequests.reserve(kQueueRoom);
    m_aMissedPages.reserve(kMissRoom);
    m_collRequests.reserve(size_t(kMaxRequests));
}

Cache::~Cache()
{
    m_csStream.deInit();
    m_csLRU.deInit();
}

void Cache::init(QZ::GP::Stream* stream)
{
    m_csStream.init();
    m_csLRU.init();
    if (m_nNumPages != kNumPages) {
        m_pPageMemory.reset(new uint8_t[size_t(kNumPages) * kPageSize]);
        m_pEntries.reset(new Entry[kNumPages]);
        m_nNumPages = kNumPages;
    }
    startOver(stream);
}

void Cache::startOver(QZ::GP::Stream* stream)
{
    CriticalSectionLocker streamLock(m_csStream);
    m_pStream = stream;
    m_nPos.store(0);
    {
        CriticalSectionLocker lru(m_csLRU);
        m_pLRUHead = m_pLRUTail = nullptr;
        for (int32_t i = 0; i < kNumPages; ++i) {
            Entry& e = m_pEntries[i];
            if (e.pageOffset >= 0)
                m_pPageTable[tableIndex(e.pageOffset)].store(0, std::memory_order_seq_cst);
            e.data = m_pPageMemory.get() + size_t(i) * kPageSize;
            std::memset(e.data, 0, kPageSize);
            e.pageOffset = -1;
            e.next = e.prev = nullptr;
            // Appended at the tail: memory order is also the order of reuse.
            e.prev = m_pLRUTail;
            if (m_pLRUTail)
                m_pLRUTail->next = &e;
            else
                m_pLRUHead = &e;
            m_pLRUTail = &e;
        }
    }
    Pending pending;
    while (m_aPendingRequests.pop(pending))
        if (pending.request != nullptr)
            m_aFreeRequests.push(pending.request);
    int32_t missed = 0;
    while (m_aMissedPages.pop(missed)) {
    }
    m_nLostBytes.store(0);
    m_bWriteFailed.store(false);
    m_nLostUnqueued = 0;
    growPool(size_t(kInitialRequests));
}

void Cache::deInit()
{
    m_pStream = nullptr;
    m_csStream.deInit();
    m_csLRU.deInit();
}

void Cache::growPool(size_t total)
{
    // The vector's room was reserved for kMaxRequests and the free ring
    // holds every request: neither reallocates.
    total = std::min(total, size_t(kMaxRequests));
    while (m_collRequests.size() < total) {
        auto request = std::make_unique<WriteRequest>();
        request->data.reset(new uint8_t[size_t(kRequestSize)]);
        request->capacity = kRequestSize;
        m_aFreeRequests.push(request.get());
        m_collRequests.push_back(std::move(request));
    }
}

size_t Cache::getRequestCount() const
{
    CriticalSectionLocker stream(const_cast<QZ::GP::CriticalSection&>(m_csStream));
    return m_collRequests.size();
}

Cache::WriteRequest* Cache::takeFreeRequest(bool mayWait)
{
    WriteRequest* r = nullptr;
    while (!m_aFreeRequests.pop(r)) {
        if (!mayWait)
            return nullptr;
        // Every request is queued: write some of them out on this thread.
        writeBatch();
    }
    return r;
}

void Cache::queueLost(int32_t bytes)
{
    m_nLostBytes.fetch_add(bytes, std::memory_order_acq_rel);
    m_nLostUnqueued += bytes;
    // A marker keeps the place of the lost bytes in the file; the ring
    // always keeps room for every request, so markers never crowd one out.
    // Without room the next request carries them.
    if (m_aPendingRequests.size() < kQueueRoom - uint32_t(kMaxRequests) &&
        m_aPendingRequests.push(Pending{nullptr, m_nLostUnqueued}))
        m_nLostUnqueued = 0;
}

void Cache::write(const void* data, int32_t length, bool mayWait)
{
    const bool wait = mayWait || m_bMayWait.load(std::memory_order_relaxed);
    const int32_t start = m_nPos.load(std::memory_order_relaxed);
    const auto* src = static_cast<const uint8_t*>(data);
    int32_t done = 0;
    do {
        const int32_t piece = std::min(std::max(length - done, 0), kRequestSize);
        WriteRequest* r = takeFreeRequest(wait);
        if (r == nullptr) {
            if (piece > 0)
                queueLost(piece);
        } else {
            if (piece > 0)
                std::memcpy(r->data.get(), src + done, size_t(piece));
            r->length = piece;
            updateCaches(start + done, src + done, piece);
            m_aPendingRequests.push(Pending{r, m_nLostUnqueued});
            m_nLostUnqueued = 0;
        }
        done += piece;
    } while (done < length);
    m_nPos.store(start + std::max(length, 0), std::memory_order_release);
}

Cache::Entry* Cache::cachedEntry(int32_t pageOffset) const
{
    if (pageOffset < 0)
        return nullptr;
    const uint16_t slot = m_pPageTable[tableIndex(pageOffset)].load(std::memory_order_seq_cst);
    return slot == 0 ? nullptr : &m_pEntries[slot - 1];
}

bool Cache::isPageCached(int32_t pageOffset) const
{
    return cachedEntry(pageOffset) != nullptr;
}

void Cache::waitForPageUsers() const
{
    while (m_nPageUsers.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
}

void Cache::updateCaches(int32_t position, const void* data, int32_t length)
{
    const auto* src = static_cast<const uint8_t*>(data);
    while (length > 0) {
        const int32_t page = pageOf(position);
        const int32_t inPage = position - page;
        const int32_t piece = std::min(length, kPageSize - inPage);
        {
            const PageUse use(*this);
            if (Entry* entry = cachedEntry(page))
                copyPage(entry->data + inPage, src, piece, true);
        }
        position += piece;
        src += piece;
        length -= piece;
    }
}

bool Cache::copyFromPage(int32_t position, uint8_t* out, int32_t count)
{
    const int32_t page = pageOf(position);
    const PageUse use(*this);
    Entry* entry = cachedEntry(page);
    if (entry == nullptr)
        return false;
    copyPage(out, entry->data + (position - page), count, false);
    return true;
}

void Cache::read(int32_t position, void* buffer, int32_t length)
{
    auto* out = static_cast<uint8_t*>(buffer);
    while (length > 0) {
        const int32_t page = pageOf(position);
        const int32_t piece = std::min(length, kPageSize - (position - page));
        if (!copyFromPage(position, out, piece)) {
            std::memset(out, 0, size_t(piece));
            m_aMissedPages.push(page); // dropped when the ring is full
        }
        position += piece;
        out += piece;
        length -= piece;
    }
}

int64_t Cache::streamLength()
{
    IStorage* storage = m_pStream ? m_pStream->getStorage() : nullptr;
    if (storage == nullptr || !storage->isOpen())
        return -1;
    return storage->seek(0, IStorage::eFromEnd);
}

void Cache::readThrough(int32_t position, void* buffer, int32_t length)
{
    auto* out = static_cast<uint8_t*>(buffer);
    while (length > 0) {
        const int32_t page = pageOf(position);
        const int32_t piece = std::min(length, kPageSize - (position - page));
        if (!copyFromPage(position, out, piece)) {
            CriticalSectionLocker stream(m_csStream);
            const int64_t held = std::clamp<int64_t>(streamLength() - position, 0, piece);
            int64_t got = 0;
            if (held > 0 && m_pStream->getStorage()->seek(position, IStorage::eFromBegin) == position)
                got = int64_t(m_pStream->readRaw(out, uint64_t(held)));
            // Bytes the file does not hold (yet) read as zeros.
            std::memset(out + got, 0, size_t(piece - got));
        }
        position += piece;
        out += piece;
        length -= piece;
    }
}

void Cache::unlink(Entry* entry)
{
    if (entry->prev)
        entry->prev->next = entry->next;
    else
        m_pLRUHead = entry->next;
    if (entry->next)
        entry->next->prev = entry->prev;
    else
        m_pLRUTail = entry->prev;
    entry->next = entry->prev = nullptr;
}

void Cache::pushHead(Entry* entry)
{
    entry->prev = nullptr;
    entry->next = m_pLRUHead;
    if (m_pLRUHead)
        m_pLRUHead->prev = entry;
    else
        m_pLRUTail = entry;
    m_pLRUHead = entry;
}

void Cache::touch(Entry* entry)
{
    if (entry == m_pLRUHead)
        return;
    unlink(entry);
    pushHead(entry);
}

void Cache::loadPage(int32_t pageOffset)
{
    Entry* slot = nullptr;
    int32_t previous = -1;
    {
        CriticalSectionLocker lru(m_csLRU);
        slot = m_pLRUTail;
        if (slot == nullptr)
            return;
        unlink(slot);
        previous = slot->pageOffset;
        slot->pageOffset = pageOffset;
    }
    const auto slotId = uint16_t(slot - m_pEntries.get() + 1);
    if (previous >= 0) {
        // Another loader may have published the page in a slot of its own
        // since: only this slot's entry is cleared.
        uint16_t expected = slotId;
        m_pPageTable[tableIndex(previous)].compare_exchange_strong(expected, 0, std::memory_order_seq_cst);
    }
    // A page user that found the slot before its entry was cleared may still
    // copy from it.
    waitForPageUsers();
    {
        // The slot is in neither the table nor the list: nobody else reaches
        // it while the file is read into it. The stream stays held until the
        // page is published, so no write reaches the file in between
        // without also reaching the page.
        CriticalSectionLocker stream(m_csStream);
        const int64_t held = std::clamp<int64_t>(streamLength() - pageOffset, 0, kPageSize);
        int64_t got = 0;
        if (held > 0 && m_pStream->getStorage()->seek(pageOffset, IStorage::eFromBegin) == pageOffset)
            got = int64_t(m_pStream->readRaw(slot->data, uint64_t(held)));
        std::memset(slot->data + got, 0, size_t(kPageSize - got));
        m_pPageTable[tableIndex(pageOffset)].store(slotId, std::memory_order_seq_cst);
    }
    CriticalSectionLocker lru(m_csLRU);
    pushHead(slot);
}

bool Cache::touchIfCached(int32_t pageOffset)
{
    Entry* entry = cachedEntry(pageOffset);
    if (entry == nullptr)
        return false;
    CriticalSectionLocker lru(m_csLRU);
    // A loader may have taken the slot since the look-up: it is out of the
    // list, or holds another page.
    if (entry->pageOffset != pageOffset || (entry->prev == nullptr && entry != m_pLRUHead))
        return false;
    touch(entry);
    return true;
}

void Cache::prefetch(int32_t position, int32_t length)
{
    if (m_nNumPages == 0)
        return;
    position = std::max(position, 0);
    int64_t page = pageOf(position);
    int64_t remaining = int64_t(position - page) + length;
    for (; remaining > 0 && page <= INT32_MAX - kPageSize + 1; page += kPageSize, remaining -= kPageSize)
        if (!touchIfCached(int32_t(page)))
            loadPage(int32_t(page));
}

void Cache::prefetchMissed()
{
    int32_t page = 0;
    while (m_aMissedPages.pop(page))
        prefetch(page, 1);
}

bool Cache::append(const void* data, int32_t length)
{
    if (m_bWriteFailed.load(std::memory_order_relaxed))
        return false;
    if (m_pStream->writeRaw(data, uint64_t(length)) == uint64_t(length))
        return true;
    // A full or failing disk: the file ends inside this write, so nothing
    // after it may be appended (it would land at the wrong place).
    m_bWriteFailed.store(true, std::memory_order_release);
    return false;
}

void Cache::writeOut(const Pending& pending)
{
    const int64_t end = streamLength();
    if (end < 0)
        return;
    const WriteRequest* r = pending.request;
    const int32_t length = r != nullptr ? std::max(r->length, 0) : 0;
    bool ok = true;
    for (int32_t zeros = pending.zerosBefore; ok && zeros > 0; zeros -= kRequestSize)
        ok = append(kZeros, std::min(zeros, kRequestSize));
    if (length == 0)
        return;
    if (!ok || !append(r->data.get(), length)) {
        m_nLostBytes.fetch_add(length, std::memory_order_acq_rel);
        return;
    }
    const int64_t at = end + pending.zerosBefore;
    if (at <= INT32_MAX - length)
        updateCaches(int32_t(at), r->data.get(), length);
}

void Cache::doAsyncWriting()
{
    // Half the pool queued: the file lags behind the writer. Grow the pool
    // here, off the audio thread, before it runs dry.
    const bool lagging = size_t(getPendingCount()) * 2 >= getRequestCount();
    writeBatch();
    if (lagging) {
        CriticalSectionLocker stream(m_csStream);
        growPool(m_collRequests.size() * 2);
    }
}

void Cache::writeBatch()
{
    const uint32_t waiting = m_aPendingRequests.size();
    const uint32_t batch = waiting < 12 ? 5 : waiting / 2;
    for (uint32_t i = 0; i < batch; ++i) {
        // Popping under the stream lock keeps the queue order on the file
        // when two threads write (the worker and a loader or waiting writer).
        CriticalSectionLocker stream(m_csStream);
        Pending pending;
        if (!m_aPendingRequests.pop(pending))
            break;
        writeOut(pending);
        if (pending.request != nullptr)
            m_aFreeRequests.push(pending.request);
    }
}

void Cache::flush()
{
    while (m_aPendingRequests.size() != 0)
        doAsyncWriting();
    CriticalSectionLocker stream(m_csStream);
    if (auto* file = m_pStream != nullptr ? dynamic_cast<QZ::GP::FileStorage*>(m_pStream->getStorage()) : nullptr)
        file->flush();
}

} // namespace QZ::VANE::COMP
