#include "src/components/LoopMachine/Cache_COMP.h"

#include "gp/src/Common/Stream_GP.h"

#include <algorithm>
#include <cstring>

namespace QZ::VANE::COMP {

using QZ::GP::CriticalSectionLocker;
using QZ::GP::IStorage;

namespace {
constexpr uint8_t kZeros[Cache::kRequestSize] = {};
} // namespace

Cache::Cache()
{
    m_pCachedBits.store(new std::atomic<uint32_t>[kInitialBitWords]());
    m_retiredBits.emplace_back(m_pCachedBits.load());
    m_nCachedBitsWords.store(kInitialBitWords);
    m_aFreeRequests.reserve(kQueueRoom);
    m_aPendingRequests.reserve(kQueueRoom);
    m_aMissedPages.reserve(kMissRoom);
    m_collRequests.reserve(size_t(kMaxRequests));
}

Cache::~Cache()
{
    m_csPages.deInit();
    m_csStream.deInit();
    m_csLRU.deInit();
}

void Cache::init(QZ::GP::Stream* stream)
{
    m_csPages.init();
    m_csStream.init();
    m_csLRU.init();
    m_pStream = stream;
    m_nPos.store(0);
    if (m_nNumPages != kNumPages) {
        m_pPageMemory.reset(new uint8_t[size_t(kNumPages) * kPageSize]);
        m_pEntries.reset(new Entry[kNumPages]);
        m_nNumPages = kNumPages;
    }
    {
        CriticalSectionLocker pages(m_csPages);
        for (const auto& [offset, entry] : m_mapPages)
            clearBit(offset);
        m_mapPages.clear();
    }
    CriticalSectionLocker lru(m_csLRU);
    m_pLRUHead = m_pLRUTail = nullptr;
    for (int32_t i = 0; i < kNumPages; ++i) {
        Entry& e = m_pEntries[i];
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
    CriticalSectionLocker streamLock(m_csStream);
    growPool(size_t(kInitialRequests));
}

void Cache::deInit()
{
    m_pStream = nullptr;
    m_csPages.deInit();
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

bool Cache::bitSet(int32_t pageOffset) const
{
    if (pageOffset < 0)
        return false;
    const int32_t index = pageOffset >> kPageShift;
    const int32_t word = index >> 5;
    if (word >= m_nCachedBitsWords.load(std::memory_order_acquire))
        return false;
    const std::atomic<uint32_t>* bits = m_pCachedBits.load(std::memory_order_acquire);
    return (bits[word].load(std::memory_order_relaxed) & (1u << (index & 31))) != 0;
}

bool Cache::isPageCached(int32_t pageOffset) const
{
    return bitSet(pageOffset);
}

void Cache::setBit(int32_t pageOffset)
{
    const int32_t index = pageOffset >> kPageShift;
    const int32_t word = index >> 5;
    const int32_t words = m_nCachedBitsWords.load(std::memory_order_relaxed);
    std::atomic<uint32_t>* bits = m_pCachedBits.load(std::memory_order_relaxed);
    if (word >= words) {
        auto grown = std::unique_ptr<std::atomic<uint32_t>[]>(new std::atomic<uint32_t>[size_t(word) + 1]());
        for (int32_t i = 0; i < words; ++i)
            grown[i].store(bits[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
        bits = grown.get();
        m_retiredBits.push_back(std::move(grown));
        // The map first, then its size: a reader that sees the new size sees
        // the new map; one that sees the old size stays inside either map.
        m_pCachedBits.store(bits, std::memory_order_release);
        m_nCachedBitsWords.store(word + 1, std::memory_order_release);
    }
    bits[word].fetch_or(1u << (index & 31), std::memory_order_relaxed);
}

void Cache::clearBit(int32_t pageOffset)
{
    const int32_t index = pageOffset >> kPageShift;
    const int32_t word = index >> 5;
    if (word >= m_nCachedBitsWords.load(std::memory_order_relaxed))
        return;
    m_pCachedBits.load(std::memory_order_relaxed)[word].fetch_and(~(1u << (index & 31)), std::memory_order_relaxed);
}

void Cache::updateCaches(int32_t position, const void* data, int32_t length)
{
    const auto* src = static_cast<const uint8_t*>(data);
    while (length > 0) {
        const int32_t page = pageOf(position);
        const int32_t inPage = position - page;
        const int32_t piece = std::min(length, kPageSize - inPage);
        if (bitSet(page)) {
            CriticalSectionLocker pages(m_csPages);
            auto it = m_mapPages.find(page);
            if (it != m_mapPages.end())
                std::memcpy(it->second->data + inPage, src, size_t(piece));
        }
        position += piece;
        src += piece;
        length -= piece;
    }
}

bool Cache::copyFromPage(int32_t position, uint8_t* out, int32_t count)
{
    const int32_t page = pageOf(position);
    if (!bitSet(page))
        return false;
    CriticalSectionLocker pages(m_csPages);
    auto it = m_mapPages.find(page);
    if (it == m_mapPages.end())
        return false; // evicted between the bit test and the look-up
    std::memcpy(out, it->second->data + (position - page), size_t(count));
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
    {
        CriticalSectionLocker lru(m_csLRU);
        slot = m_pLRUTail;
        if (slot == nullptr)
            return;
        unlink(slot);
    }
    if (slot->pageOffset >= 0) {
        CriticalSectionLocker pages(m_csPages);
        auto it = m_mapPages.find(slot->pageOffset);
        if (it != m_mapPages.end() && it->second == slot)
            m_mapPages.erase(it);
        clearBit(slot->pageOffset);
    }
    slot->pageOffset = pageOffset;
    {
        // The slot is in neither the map nor the list: nobody else reaches
        // it while the file is read into it. The stream stays held until the
        // page is published, so no write reaches the file in between
        // without also reaching the page.
        CriticalSectionLocker stream(m_csStream);
        const int64_t held = std::clamp<int64_t>(streamLength() - pageOffset, 0, kPageSize);
        int64_t got = 0;
        if (held > 0 && m_pStream->getStorage()->seek(pageOffset, IStorage::eFromBegin) == pageOffset)
            got = int64_t(m_pStream->readRaw(slot->data, uint64_t(held)));
        std::memset(slot->data + got, 0, size_t(kPageSize - got));
        CriticalSectionLocker pages(m_csPages);
        m_mapPages[pageOffset] = slot;
        setBit(pageOffset);
    }
    CriticalSectionLocker lru(m_csLRU);
    pushHead(slot);
}

void Cache::prefetch(int32_t position, int32_t length)
{
    if (m_nNumPages == 0)
        return;
    position = std::max(position, 0);
    int64_t page = pageOf(position);
    int64_t remaining = int64_t(position - page) + length;
    for (; remaining > 0 && page <= INT32_MAX - kPageSize + 1; page += kPageSize, remaining -= kPageSize) {
        const auto offset = int32_t(page);
        bool hit = false;
        if (bitSet(offset)) {
            CriticalSectionLocker pages(m_csPages);
            auto it = m_mapPages.find(offset);
            if (it != m_mapPages.end()) {
                hit = true;
                CriticalSectionLocker lru(m_csLRU);
                touch(it->second);
            }
        }
        if (!hit)
            loadPage(offset);
    }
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
}

} // namespace QZ::VANE::COMP
