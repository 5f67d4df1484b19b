/*
 * Holds a loop as a list of takes, each a set of snippets that point into two audio caches, one
 * per channel. Recording appends audio first and adds a snippet when a stretch ends; playback asks
 * lookup for the newest visible take that covers a position. Readers enter through ListUse, and
 * removed takes go through a ring to the worker, which recycles them once earlier readers are
 * gone. Changes of several steps run inside a Change, so that getVisible can copy a consistent
 * list for save. load appends a record's audio and then publishes its takes together.
 */
#include "src/components/LoopMachine/Loop_COMP.h"

#include "src/components/Framework/ChunkBlockBool_COMP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/StreamHeader_DB.h"

#include "ab/src/AudioBlock_AB.h"
#include "gp/src/Common/Stream_GP.h"
#include "gp/src/Files/FileName_GP.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <thread>

namespace QZ::VANE::COMP {

using QZ::VANE::DB::ChunkBlockError;
using QZ::VANE::DB::ChunkBlockRead;
using QZ::VANE::DB::ChunkBlockWrite;

namespace {

constexpr char kRecordName[] = "loopmachine loop";
constexpr int32_t kRecordVersion = 1;
constexpr int32_t kPieceBytes = 8192;

} // namespace

// Replaces the array and lets the old one go at once, so it suits takes no reader can reach.
// canRecord asks for free capacity first, which keeps a running recording from getting here.
void Loop::Snippets::reserve(size_t room)
{
    if (room <= m_capacity)
        return;
    auto items = std::make_unique<Snippet[]>(room);
    std::copy(begin(), end(), items.get());
    m_items = std::move(items);
    m_capacity = room;
}

void Loop::Snippets::push_back(const Snippet& snippet)
{
    const size_t n = size();
    if (n == m_capacity)
        reserve(std::max(2 * m_capacity, kSnippetRoom));
    m_items[n] = snippet;
    // The snippet is in place before the count that admits it, so a reader that loads the new
    // count finds it whole.
    m_count.store(int32_t(n + 1), std::memory_order_release);
}

void Loop::Take::reset()
{
    snippets.clear();
    cleared = false;
    reversed = false;
    peak.store(0.0f, std::memory_order_relaxed);
    startTime = 0.0;
}

Loop::Slots::Slots(size_t room) : room(room), takes(std::make_unique<std::atomic<Take*>[]>(room)) {}

// Two counters let a wait end while new readers keep coming: after a turn they count on the other
// side and the old side drains. A thread must not call waitForListUsers while it holds one of
// these, as it would wait for itself.
Loop::ListUse::ListUse(const Loop& loop) : m_loop(loop)
{
    // Counted on the side in force once counted: a user that raced a turn
    // counts again on the new side, before it reads anything.
    for (;;) {
        m_nSide = m_loop.m_nListSide.load(std::memory_order_seq_cst) & 1;
        m_loop.m_aListUsers[m_nSide].fetch_add(1, std::memory_order_seq_cst);
        if ((m_loop.m_nListSide.load(std::memory_order_seq_cst) & 1) == m_nSide)
            return;
        m_loop.m_aListUsers[m_nSide].fetch_sub(1, std::memory_order_seq_cst);
    }
}

Loop::ListUse::~ListUse()
{
    m_loop.m_aListUsers[m_nSide].fetch_sub(1, std::memory_order_seq_cst);
}

// The version is odd from here to the destructor, which is how getVisible recognises a list in the
// middle of a change. Two overlapping changes would make it even too early, so they must not
// overlap.
Loop::Change::Change(Loop& loop) : m_loop(loop)
{
    m_loop.m_version.fetch_add(1, std::memory_order_seq_cst);
}

Loop::Change::~Change()
{
    m_loop.m_version.fetch_add(1, std::memory_order_seq_cst);
}

Loop::Loop() : m_pSlots(new Slots(kTakeRoom))
{
    m_spares.reserve(2 * kSpareTakes);
    m_retired.reserve(kRetireRoom);
}

// Takes are raw pointers, owned by the place that holds them: the table, the spares, the retired
// ring or the reclaim list. Readers and the worker must have finished, as nothing here waits for
// them.
Loop::~Loop()
{
    for (int32_t i = 0; i < getTakeCount(); ++i)
        delete takeAt(i);
    Take* take = nullptr;
    while (m_spares.pop(take))
        delete take;
    while (m_retired.pop(take))
        delete take;
    for (Take* t : m_reclaiming)
        delete t;
    delete m_pOfferedSlots.load();
    delete m_pRetiredSlots.load();
    delete m_pSlots.load();
    m_csWorker.deInit();
    m_csListWait.deInit();
}

void Loop::init(const QZ::GP::FileName& file1, const QZ::GP::FileName& file2)
{
    const QZ::GP::FileName* names[2] = {&file1, &file2};
    for (int c = 0; c < 2; ++c) {
        m_pFiles[c] = std::make_unique<QZ::GP::FileStream>();
        m_pFiles[c]->open(*names[c], QZ::GP::IStorage::eReadWrite);
    }
    initStreams(m_pFiles[0].get(), m_pFiles[1].get());
}

void Loop::initStreams(QZ::GP::Stream* stream1, QZ::GP::Stream* stream2)
{
    // A refused open leaves the storage in its error state, not closed.
    auto usable = [](QZ::GP::Stream* stream) {
        return stream != nullptr && stream->getStorage() != nullptr && stream->getStorage()->isOpen() &&
               stream->getStorage()->isOk();
    };
    m_bHasFiles = usable(stream1) && usable(stream2);
    m_caches[0].init(stream1);
    m_caches[1].init(stream2);
    m_csWorker.init();
    m_csListWait.init();
    QZ::GP::CriticalSectionLocker worker(m_csWorker);
    prepareRoom();
}

void Loop::setMayWait(bool mayWait)
{
    for (Cache& cache : m_caches)
        cache.setMayWait(mayWait);
}

int64_t Loop::getLostBytes() const
{
    return m_caches[0].getLostBytes() + m_caches[1].getLostBytes();
}

void Loop::flush()
{
    for (Cache& cache : m_caches)
        cache.flush();
}

void Loop::deInit()
{
    m_caches[0].deInit();
    m_caches[1].deInit();
    for (auto& file : m_pFiles)
        if (file != nullptr)
            file->close();
}

QZ::GP::FileName Loop::getFileName(int channel) const
{
    return m_pFiles[channel] != nullptr ? m_pFiles[channel]->getFileStorage().getFileName() : QZ::GP::FileName();
}

// Covers a longer time than a ListUse: save holds it from before the list is copied until the last
// audio is written, and startOver does not swap the files before the count has reached 0.
class Loop::AudioRead {
public:
    explicit AudioRead(const Loop& loop) : m_readers(const_cast<std::atomic<int32_t>&>(loop.m_nAudioReaders))
    {
        m_readers.fetch_add(1, std::memory_order_seq_cst);
    }
    ~AudioRead() { m_readers.fetch_sub(1, std::memory_order_seq_cst); }
    AudioRead(const AudioRead&) = delete;
    AudioRead& operator=(const AudioRead&) = delete;

private:
    std::atomic<int32_t>& m_readers;
};

// Both new files are opened before anything changes, so a false return leaves the takes and caches
// as they were. The calling thread must hold neither a ListUse nor an AudioRead, since both are
// waited for.
bool Loop::startOver(const QZ::GP::FileName& file1, const QZ::GP::FileName& file2)
{
    std::unique_ptr<QZ::GP::FileStream> fresh[2];
    const QZ::GP::FileName* names[2] = {&file1, &file2};
    for (int c = 0; c < 2; ++c) {
        fresh[c] = std::make_unique<QZ::GP::FileStream>();
        if (!fresh[c]->open(*names[c], QZ::GP::IStorage::eReadWrite))
            return false;
    }
    {
        const Change change(*this);
        eraseNewest(getTakeCount());
        m_bSnippetOpen.store(false, std::memory_order_release);
        m_recording.store(false, std::memory_order_release);
        m_forcedLength.store(-1, std::memory_order_release);
        m_appliedUndoDepth.store(0, std::memory_order_release);
        m_requestedUndoDepth.store(0, std::memory_order_release);
        m_previousUndoDepth.store(0, std::memory_order_release);
        // getVisible copies this number, so a list taken earlier can be told apart: its cache
        // positions refer to the old files.
        m_nRoom.fetch_add(1, std::memory_order_acq_rel);
    }
    // Readers that found the takes before they went, and saves that copied
    // them, may still read the old files' audio.
    waitForListUsers();
    while (m_nAudioReaders.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
    const QZ::GP::CriticalSectionLocker worker(m_csWorker);
    for (int c = 0; c < 2; ++c) {
        m_caches[c].startOver(fresh[c].get());
        if (m_pFiles[c] != nullptr)
            m_pFiles[c]->close();
        m_pFiles[c] = std::move(fresh[c]);
    }
    m_bHasFiles = true;
    m_bOwnAudio.store(false, std::memory_order_release);
    return true;
}

// The index is checked against the same table it is then used on, because a bigger table may take
// over between two loads. The pointer stays good only while the caller holds a ListUse or is the
// one changing the list.
Loop::Take* Loop::takeAt(int32_t oldestIndex) const
{
    const Slots* slots = m_pSlots.load(std::memory_order_acquire);
    return oldestIndex < 0 || size_t(oldestIndex) >= slots->room
               ? nullptr
               : slots->takes[size_t(oldestIndex)].load(std::memory_order_acquire);
}

// Index 0 is the newest take: with three takes, 0 gives slot 2, 2 gives slot 0 and 3 gives null.
Loop::Take* Loop::getTake(int32_t newestIndex) const
{
    return newestIndex < 0 ? nullptr : takeAt(getTakeCount() - 1 - newestIndex);
}

// A depth skips that many of the newest takes, and a cleared take hides itself and everything
// older. For the takes A, cleared, B, C, depth 0 counts 2 and depth 1 counts 1.
int32_t Loop::countVisible(int32_t depth) const
{
    int32_t count = 0;
    for (int32_t i = getTakeCount() - 1 - depth; i >= 0; --i) {
        const Take* take = takeAt(i);
        if (take == nullptr || take->cleared)
            break;
        ++count;
    }
    return count;
}

// Turns the sides and waits until the old one is empty. What is to be freed must be out of reach
// before the call. The section admits one waiter at a time, since a second turn would send new
// users back to the side the first still waits on.
void Loop::waitForListUsers() const
{
    // Users counted after the turn read the list as it is now, without what
    // the caller removed before it.
    QZ::GP::CriticalSectionLocker one(m_csListWait);
    const uint32_t old = m_nListSide.fetch_add(1, std::memory_order_seq_cst) & 1;
    while (m_aListUsers[old].load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
}

void Loop::reclaim()
{
    Take* take = nullptr;
    while (m_retired.pop(take))
        m_reclaiming.push_back(take);
    Slots* slots = m_pRetiredSlots.load(std::memory_order_acquire);
    if (m_reclaiming.empty() && slots == nullptr)
        return;
    // A reader that found them before they were removed may still read them.
    waitForListUsers();
    for (Take* t : m_reclaiming) {
        t->reset();
        t->snippets.reserve(kSnippetRoom);
        if (m_spares.size() >= 2 * kSpareTakes || !m_spares.push(t))
            delete t;
    }
    m_reclaiming.clear();
    if (slots != nullptr) {
        m_pRetiredSlots.store(nullptr, std::memory_order_release);
        delete slots;
    }
}

void Loop::prepareRoom()
{
    // Has to run before the ListUse below: waiting for list users while being one would never end.
    reclaim();
    {
        // A table twice as big once the list is half full; the mutator
        // adopts it at its next new take. One at a time: the next is offered
        // once the table it replaced is freed.
        const ListUse use(*this);
        const int32_t count = getTakeCount();
        const size_t room = m_pSlots.load(std::memory_order_acquire)->room;
        if (size_t(count) * 2 > room && m_pOfferedSlots.load(std::memory_order_acquire) == nullptr &&
            m_pRetiredSlots.load(std::memory_order_acquire) == nullptr)
            m_pOfferedSlots.store(new Slots(2 * room), std::memory_order_release);
    }
    while (m_spares.size() < kSpareTakes) {
        auto* take = new Take;
        take->snippets.reserve(kSnippetRoom);
        if (!m_spares.push(take)) {
            delete take;
            break;
        }
    }
}

// The copies can be relaxed because the store of the table pointer publishes them. The old table
// goes to the worker instead of being deleted here, as readers may still be in it.
void Loop::adoptSlots()
{
    Slots* offered = m_pOfferedSlots.exchange(nullptr, std::memory_order_acq_rel);
    if (offered == nullptr)
        return;
    Slots* current = m_pSlots.load(std::memory_order_relaxed);
    if (offered->room <= current->room) {
        m_pRetiredSlots.store(offered, std::memory_order_release); // outgrown meanwhile
        return;
    }
    const int32_t count = getTakeCount();
    for (int32_t i = 0; i < count; ++i)
        offered->takes[size_t(i)].store(current->takes[size_t(i)].load(std::memory_order_relaxed),
                                        std::memory_order_relaxed);
    m_pSlots.store(offered, std::memory_order_seq_cst);
    m_pRetiredSlots.store(current, std::memory_order_release);
}

// Allocates and waits for readers, so it has no place on the audio thread. The room must be at
// least the current count, since the takes are copied without a check.
void Loop::growSlots(size_t room)
{
    auto* bigger = new Slots(room);
    Slots* current = m_pSlots.load(std::memory_order_relaxed);
    const int32_t count = getTakeCount();
    for (int32_t i = 0; i < count; ++i)
        bigger->takes[size_t(i)].store(current->takes[size_t(i)].load(std::memory_order_relaxed),
                                       std::memory_order_relaxed);
    m_pSlots.store(bigger, std::memory_order_seq_cst);
    waitForListUsers();
    delete current;
}

// The take must already be out of the list: it is reset or deleted only after a wait for users,
// and that wait does not cover readers who find it later.
void Loop::retire(Take* take, bool mayWait)
{
    if (m_retired.push(take))
        return;
    // Only off the audio thread: canRecord keeps room in the ring for the
    // takes a recording's start removes.
    if (mayWait) {
        waitForListUsers();
        delete take;
    }
}

Loop::Take* Loop::pushTake(bool reversed, bool cleared, double startTime)
{
    adoptSlots();
    Take* take = nullptr;
    if (!m_spares.pop(take)) {
        take = new Take; // off the audio thread: canRecord asks for a spare
        take->snippets.reserve(kSnippetRoom);
    }
    take->reset();
    take->reversed = reversed;
    take->cleared = cleared;
    take->startTime = startTime;
    const int32_t count = getTakeCount();
    if (size_t(count) >= m_pSlots.load(std::memory_order_relaxed)->room)
        growSlots(2 * size_t(count)); // off the audio thread, as above
    // Slot first, count second: readers start from the count, so a take comes within reach only
    // when its fields and its slot are ready.
    m_pSlots.load(std::memory_order_relaxed)->takes[size_t(count)].store(take, std::memory_order_release);
    m_count.store(count + 1, std::memory_order_seq_cst);
    return take;
}

void Loop::eraseNewest(int32_t count, bool mayWait)
{
    for (; count > 0 && getTakeCount() > 0; --count) {
        const int32_t last = getTakeCount() - 1;
        Take* take = takeAt(last);
        // The count drops before the take is retired, so readers that arrive later cannot reach
        // it. The pointer left in the slot is overwritten when the list grows again.
        m_count.store(last, std::memory_order_seq_cst);
        retire(take, mayWait);
    }
}

// Searches from the newest visible take down, later snippets first, for one that covers the
// position, which must not be negative. A snippet repeats every loopLength frames, and those
// passed on the way narrow the run to where a newer one takes over. At 2300, a snippet 0 to 999 of
// length 1000 has its period start at 2000 and ends the run at 3000, after 700 frames; a newer
// snippet at 500 to 599 with the same length cuts it to 200.
Loop::Found Loop::lookup(int32_t position, int32_t undoDepth, bool reverse) const
{
    Found f;
    int64_t forward = INT32_MAX;
    int64_t backward = -1;
    const int64_t p = position;
    for (int32_t i = getTakeCount() - 1 - undoDepth; i >= 0; --i) {
        const Take* take = takeAt(i);
        if (take == nullptr || take->cleared)
            break;
        const size_t snippets = take->snippets.size();
        for (size_t j = snippets; j-- > 0;) {
            const Snippet* s = &take->snippets[j];
            if (s->loopLength <= 0)
                continue;
            const int64_t m = p % s->loopLength;
            const int64_t base = p - m;
            if (m < s->start)
                forward = std::min(forward, base + s->start);
            if (s->end < m)
                backward = std::max(backward, base + s->end);
            if (s->start <= m && m <= s->end) {
                forward = std::min(forward, base + s->end + 1);
                backward = std::max(backward, base + s->start - 1);
                f.found = true;
                f.run = int32_t(reverse ? p - backward : forward - p);
                f.flip = take->reversed != reverse;
                // A reversed take was recorded with the position falling, so its first cached
                // frame belongs to its end: for 100 to 199, position 199 has offset 0 and position
                // 100 has offset 99. Played in reverse it reads the cache forwards, hence a flip
                // only when the two directions differ.
                const int64_t offset = take->reversed ? s->end - m : m - s->start;
                f.cacheIndex = int32_t(s->cachePosition + offset);
                f.forwardLimit = forward;
                f.backwardLimit = backward;
                return f;
            }
        }
    }
    // With nothing found, the limits tell how far the silence reaches; INT32_MAX and -1 mean that
    // no snippet was met on that side.
    f.forwardLimit = forward;
    f.backwardLimit = backward;
    return f;
}

// Uses the base length of the newest visible take that has one and, while a snippet is open,
// extends it by whole multiples to cover the recorded frames. With a base of 1000, an open start
// of 800 and 700 frames recorded, the target is 1500 and the length 2000.
int32_t Loop::lengthAtDepth(int32_t undoDepth) const
{
    const bool open = isSnippetOpen();
    const int32_t count = getTakeCount();
    for (int32_t i = count - 1 - undoDepth; i >= 0; --i) {
        const Take* take = takeAt(i);
        if (take == nullptr || take->cleared)
            break;
        const int64_t base = take->baseLength();
        if (base <= 0)
            continue; // no snippets, or no usable length to refer to
        int64_t length = base;
        const Take* newest = takeAt(count - 1);
        if (open && newest != nullptr) {
            // The open snippet belongs to the newest take, which tells the
            // direction it runs in.
            const int64_t target = newest->reversed
                                       ? m_iOpenStart.load(std::memory_order_acquire)
                                       : int64_t(m_iOpenStart.load(std::memory_order_acquire)) + getRecordedFrames();
            if (length < target)
                length += ((target - length + base - 1) / base) * base;
        }
        return int32_t(std::min<int64_t>(length, INT32_MAX));
    }
    return open ? getRecordedFrames() : 0;
}

int32_t Loop::getBaseLength(int32_t undoDepth) const
{
    const ListUse use(*this);
    for (int32_t i = getTakeCount() - 1 - undoDepth; i >= 0; --i) {
        const Take* take = takeAt(i);
        if (take == nullptr || take->cleared)
            break;
        if (take->baseLength() > 0)
            return take->baseLength();
    }
    return 0;
}

int32_t Loop::getCurrentLoopLength(int32_t undoDepth) const
{
    const ListUse use(*this);
    return lengthAtDepth(undoDepth);
}

void Loop::openSnippet(int32_t position)
{
    // The flag goes last, with release, so a thread that sees the snippet open also sees these
    // values. Cache positions count frames while getPos counts bytes; cache 0 speaks for both, as
    // they are kept at one length.
    m_iOpenStart.store(position, std::memory_order_relaxed);
    m_iOpenEnd.store(0, std::memory_order_relaxed);
    m_iRecorded.store(0, std::memory_order_relaxed);
    m_iOpenCachePosition.store(m_caches[0].getPos() / 4, std::memory_order_relaxed);
    m_bSnippetOpen.store(true, std::memory_order_release);
}

void Loop::startSnippet(int32_t position)
{
    openSnippet(position);
}

bool Loop::canRecord(int32_t frames, int32_t loopLength) const
{
    if (!m_bHasFiles || m_caches[0].hasWriteFailed() || m_caches[1].hasWriteFailed())
        return false;
    if (int64_t(m_caches[0].getPos()) + int64_t(frames) * 4 > int64_t(m_iCacheByteLimit))
        return false;
    // A block can pass the loop's end several times, and each pass adds a snippet: 1024 frames
    // over a loop of 100 can wrap 11 times, so 11 are counted and 2 more kept in reserve.
    const size_t snippets = (loopLength > 0 ? size_t(frames / loopLength) + 1 : 1) + 2;
    if (m_recording.load(std::memory_order_acquire)) {
        const Take* newest = getTake(0);
        return newest != nullptr && newest->snippets.capacity() - newest->snippets.size() >= snippets;
    }
    return snippets <= kSnippetRoom && canPushTake(m_appliedUndoDepth.load(std::memory_order_acquire));
}

bool Loop::canPushTake(int32_t hiddenTakes) const
{
    // The hidden takes go to the worker when the new take is pushed; the
    // new take comes from the spares, into the table or the one offered.
    const auto count = size_t(getTakeCount());
    const size_t hidden = std::min(size_t(std::max(hiddenTakes, 0)), count);
    const Slots* offered = m_pOfferedSlots.load(std::memory_order_acquire);
    const size_t room = std::max(m_pSlots.load(std::memory_order_acquire)->room, offered ? offered->room : 0);
    return count - hidden < room && m_retired.room() - m_retired.size() >= hidden && !m_spares.empty();
}

void Loop::doRecord(const QZ::AB::ConstAudioBlock& block)
{
    const auto frames = int32_t(block.getFrameCount());
    const uint32_t channels = block.getNumChannels();
    if (channels == 0)
        return;
    float peak = 0.0f;
    for (uint32_t c = 0; c < channels; ++c)
        for (int32_t i = 0; i < frames; ++i)
            peak = std::max(peak, std::fabs(block.getChannel(c)[i]));
    if (Take* newest = getTake(0)) {
        std::atomic<float>& takePeak = newest->peak;
        if (peak > takePeak.load(std::memory_order_relaxed))
            takePeak.store(peak, std::memory_order_relaxed);
    }
    for (uint32_t c = 0; c < 2; ++c)
        m_caches[c].write(block.getChannel(std::min(c, channels - 1)), frames * 4);
    // Counted after the write, so the length others derive from it does not run ahead of the audio
    // in the caches.
    m_iRecorded.fetch_add(frames, std::memory_order_acq_rel);
}

// With two or more visible takes the one below the newest gives the measure; a single take refers
// to its own earlier snippets.
int32_t Loop::referenceLength() const
{
    const int32_t visible = countVisible(0);
    if (visible >= 2)
        return getTake(1)->baseLength();
    return visible == 1 ? getTake(0)->baseLength() : 0;
}

void Loop::closeSnippet(int32_t position)
{
    if (!m_bSnippetOpen.exchange(false, std::memory_order_acq_rel))
        return;
    m_iOpenEnd.store(position, std::memory_order_relaxed);
    Take* newest = getTake(0);
    if (newest == nullptr)
        return;
    const int32_t openStart = m_iOpenStart.load(std::memory_order_relaxed);
    // The far end of the snippet: the stop position forwards, the open
    // start in reverse (where a reverse multiply has grown the loop).
    const int64_t p = std::max(openStart, position);
    int64_t length = p;
    // The first snippet of the only visible take defines the loop, so its own far end is its
    // length.
    if (!(countVisible(0) == 1 && newest->snippets.empty())) {
        // Lengths of 0 or less never serve as a reference (a damaged record):
        // the snippet then repeats with its own end.
        const int64_t r = referenceLength();
        if (r > 0)
            length = p <= r ? r : p + r - p % r;
    }
    // The end is the last frame included. Forwards from 200 to 700 and in reverse from 700 to 200
    // both give 200 to 699.
    const int32_t start = std::min(openStart, position);
    const int32_t end = std::max(openStart, position) - 1;
    if (end < start)
        return; // nothing was recorded: a snippet of 0 frames is never kept
    // A forced length serves one snippet and is then reset to -1; an empty snippet returns above
    // without using it up.
    const int32_t forced = m_forcedLength.load(std::memory_order_acquire);
    if (forced != -1) {
        length = forced;
        m_forcedLength.store(-1, std::memory_order_release);
    }
    if (length <= 0 || length > INT32_MAX)
        return;
    newest->snippets.push_back({start, end, m_iOpenCachePosition.load(std::memory_order_relaxed), int32_t(length)});
}

void Loop::endSnippet(int32_t position)
{
    closeSnippet(position);
}

// A snippet is a single rising range of positions and cannot cross the loop's end, so a recording
// that runs past it is cut in two: forwards it closes at the length and reopens at 0, in reverse
// it closes at 0 and reopens at the length.
void Loop::onLoopEnd(int32_t loopLength)
{
    if (!m_recording.load(std::memory_order_acquire))
        return;
    if (const Take* newest = getTake(0); newest != nullptr && newest->reversed) {
        closeSnippet(0);
        openSnippet(loopLength);
    } else {
        closeSnippet(loopLength);
        openSnippet(0);
    }
}

void Loop::onStopRecord(int32_t position)
{
    closeSnippet(position);
    m_recording.store(false, std::memory_order_release);
}

void Loop::readFrames(int32_t cacheIndex, int32_t frames, QZ::AB::AudioBlock& block, int32_t offset, bool flip,
                      bool fromFile)
{
    // A flipped read covers the frames up to and including cacheIndex: index 300 and 100 frames
    // load 201 to 300, which the reversal then turns round. The caches address bytes, hence the
    // factor 4.
    const int32_t first = flip ? cacheIndex - frames + 1 : cacheIndex;
    for (uint32_t c = 0; c < 2; ++c) {
        float* out = block.getChannel(c) + offset;
        if (fromFile)
            m_caches[c].readThrough(first * 4, out, frames * 4);
        else
            m_caches[c].read(first * 4, out, frames * 4);
        if (flip)
            std::reverse(out, out + frames);
    }
}

float Loop::getVisiblePeak(int32_t undoDepth) const
{
    const ListUse use(*this);
    float peak = 0.0f;
    for (int32_t i = getTakeCount() - 1 - undoDepth; i >= 0; --i) {
        const Take* take = takeAt(i);
        if (take == nullptr || take->cleared)
            break;
        peak = std::max(peak, take->peak.load(std::memory_order_relaxed));
    }
    return peak;
}

// Fills the block in stretches, each ending at a snippet's edge, the loop's end or the block's
// end. The length is read once, so that all stretches wrap at the same place. Frames of an open
// snippet already count towards the length, but lookup finds them only once it is closed.
void Loop::doPlayback(int32_t position, QZ::AB::AudioBlock& block, int32_t undoDepth, bool reverse, bool fromFile)
{
    const ListUse use(*this);
    const auto frames = int32_t(block.getFrameCount());
    const int32_t length = lengthAtDepth(undoDepth);
    int64_t p = position;
    if (length > 0)
        p = ((p % length) + length) % length;
    int32_t done = 0;
    while (done < frames) {
        const Found f = lookup(int32_t(p), undoDepth, reverse);
        int64_t n = 0;
        if (f.found) {
            n = std::min<int64_t>(f.run, frames - done);
            // A stretch stops at the loop's edge, so a single correction afterwards is enough to
            // wrap p. In reverse, p itself is included: from 3 there are 4 frames down to 0.
            if (length > 0)
                n = std::min<int64_t>(n, reverse ? p + 1 : length - p);
        } else if (length > 0) {
            // Silence up to the next snippet (or the loop's end).
            n = reverse ? p - f.backwardLimit : std::min<int64_t>(f.forwardLimit, length) - p;
            n = std::clamp<int64_t>(n, 0, frames - done);
        }
        // Covers an empty loop as well, and keeps the while loop from running on without progress.
        if (n <= 0) {
            for (uint32_t c = 0; c < 2; ++c)
                std::fill(block.getChannel(c) + done, block.getChannel(c) + frames, 0.0f);
            return;
        }
        if (f.found) {
            readFrames(f.cacheIndex, int32_t(n), block, done, f.flip, fromFile);
        } else {
            for (uint32_t c = 0; c < 2; ++c)
                std::fill_n(block.getChannel(c) + done, n, 0.0f);
        }
        done += int32_t(n);
        if (reverse) {
            p -= n;
            if (p < 0)
                p += length;
        } else {
            p += n;
            if (p >= length)
                p -= length;
        }
    }
}

void Loop::prefetch(int32_t position, int32_t range)
{
    // Held for the whole pass, so startOver cannot swap the files under it and reclaim has
    // m_reclaiming to itself.
    QZ::GP::CriticalSectionLocker worker(m_csWorker);
    const int32_t depth = m_requestedUndoDepth.load(std::memory_order_acquire);
    const int32_t length = getCurrentLoopLength(depth);
    struct Interval {
        int64_t from, to;
    };
    Interval intervals[3];
    int count = 0;
    const int64_t p = position, r = range, l = length;
    // The window reaches range frames to either side and is split where it crosses the loop's
    // edge: position 50, range 100 and length 1000 give 950 to 1000 and 0 to 150. A window as long
    // as the loop or longer becomes the whole loop.
    if (2 * r < l) {
        if (p - r < 0)
            intervals[count++] = {p - r + l, l};
        if (p + r > l)
            intervals[count++] = {0, p + r - l};
        intervals[count++] = {std::max<int64_t>(p - r, 0), std::min<int64_t>(p + r, l)};
    } else if (l >= 1) {
        intervals[count++] = {0, l};
    }
    for (int i = 0; i < count; ++i) {
        int64_t q = intervals[i].from;
        while (q < intervals[i].to) {
            Found f;
            {
                // Held for the lookup alone, so that loading audio does not keep waitForListUsers
                // waiting.
                const ListUse use(*this);
                f = lookup(int32_t(q), depth, false);
            }
            if (!f.found) {
                if (f.forwardLimit <= q || f.forwardLimit >= intervals[i].to)
                    break;
                q = f.forwardLimit;
                continue;
            }
            const int64_t n = std::min<int64_t>(f.run, intervals[i].to - q);
            if (n <= 0)
                break;
            // The caches only grow, so a run found under the lock stays
            // valid to load after it is released.
            const int64_t first = f.flip ? f.cacheIndex - n + 1 : f.cacheIndex;
            for (Cache& cache : m_caches)
                cache.prefetch(int32_t(first * 4), int32_t(n * 4));
            q += n;
        }
    }
    if (m_recording.load(std::memory_order_acquire) && isSnippetOpen()) {
        const int32_t written = m_caches[0].getPos();
        // The frames of an open snippet cannot be found by the lookups above, so the newest audio
        // is addressed by its place in the cache.
        const int32_t from = std::max(written - range * 4, 0);
        for (Cache& cache : m_caches)
            cache.prefetch(from, written - from);
        int32_t visible = 0;
        {
            const ListUse use(*this);
            visible = countVisible(depth);
        }
        if (visible == 1) {
            const int32_t begin = m_iOpenCachePosition.load(std::memory_order_acquire);
            for (Cache& cache : m_caches)
                cache.prefetch(begin * 4, range * 4);
        }
    }
    for (Cache& cache : m_caches) {
        cache.prefetchMissed();
        cache.doAsyncWriting();
    }
    prepareRoom();
}

bool Loop::Visible::hasAudio() const
{
    return std::any_of(takes.begin(), takes.end(), [](const SavedTake& take) { return !take.snippets.empty(); });
}

// A copy counts only if the version was even before it and unchanged after it; otherwise it is
// made again. The ListUse keeps the takes alive across the retries. A thread inside a Change must
// not call this, as the version would stay odd.
Loop::Visible Loop::getVisible() const
{
    Visible visible;
    // Only the list is copied, and copied again when a change of several
    // steps ran meanwhile.
    const ListUse use(*this);
    for (;;) {
        const uint32_t version = m_version.load(std::memory_order_seq_cst);
        if (version % 2 == 0) {
            visible.takes.clear();
            visible.room = m_nRoom.load(std::memory_order_acquire);
            const int32_t depth = m_appliedUndoDepth.load(std::memory_order_acquire);
            for (int32_t i = getTakeCount() - 1 - depth; i >= 0; --i) {
                const Take* take = takeAt(i);
                if (take == nullptr || take->cleared)
                    break;
                visible.takes.push_back({take->reversed, take->snippets});
            }
            if (m_version.load(std::memory_order_seq_cst) == version)
                break;
        }
        std::this_thread::yield();
    }
    std::reverse(visible.takes.begin(), visible.takes.end()); // oldest first
    return visible;
}

// Writes a header, a block with the flags and snippets of each take, and one block per channel
// with the audio of the snippets in that same order. Cache positions are not stored, as readRecord
// rebuilds them from the order. A failed write throws ChunkBlockError and leaves written
// untouched.
void Loop::save(QZ::GP::Stream& stream, Visible* written)
{
    // Recorded audio is only ever appended, so it is read after the list
    // was copied, and the audio thread never waits for a save; a start over
    // waits until the save has read it.
    const AudioRead reading(*this);
    const Visible visible = getVisible();
    const std::vector<Visible::SavedTake>& takes = visible.takes;
    flush();

    QZ::VANE::DB::StreamHeaderWriter header(&stream, kRecordName, kRecordVersion);
    if (!stream.isOk())
        throw ChunkBlockError();
    {
        ChunkBlockWrite takesBlock(&stream, 1);
        takesBlock << int32_t(takes.size());
        for (const Visible::SavedTake& take : takes) {
            BoolChunkBlockWrite takeBlock(&stream, 1);
            // The cleared flag is false throughout, since getVisible stops at a cleared take.
            takeBlock.writeBool(false);
            takeBlock.writeBool(take.reversed);
            takeBlock << int32_t(take.snippets.size());
            for (const Snippet& s : take.snippets) {
                ChunkBlockWrite snippetBlock(&stream, 1);
                snippetBlock << s.start << s.end << s.loopLength;
                snippetBlock.endBlockWrite();
            }
            takeBlock.endBlockWrite();
        }
        takesBlock.endBlockWrite();
    }
    std::vector<uint8_t> buffer(kPieceBytes);
    for (Cache& cache : m_caches) {
        ChunkBlockWrite channel(&stream, 1);
        for (const Visible::SavedTake& take : takes) {
            for (const Snippet& s : take.snippets) {
                int64_t position = int64_t(s.cachePosition) * 4;
                // The end is included, hence the + 1: a snippet 0 to 4799 is 19200 bytes and goes
                // out in pieces of 8192, 8192 and 2816.
                int64_t left = (int64_t(s.end) - s.start + 1) * 4;
                while (left > 0) {
                    const auto piece = int32_t(std::min<int64_t>(left, kPieceBytes));
                    cache.readThrough(int32_t(position), buffer.data(), piece);
                    if (stream.writeRaw(buffer.data(), uint64_t(piece)) != uint64_t(piece) || !stream.isOk())
                        throw ChunkBlockError();
                    position += piece;
                    left -= piece;
                }
            }
        }
        channel.endBlockWrite();
    }
    if (written != nullptr)
        *written = visible;
}

// One cache position serves both channels, so the shorter cache is filled with zeros up to the
// longer. A difference of 12000 bytes takes a piece of 8192 and one of 3808.
void Loop::equaliseCaches()
{
    const std::vector<uint8_t> zeros(kPieceBytes, 0);
    for (;;) {
        const int32_t a = m_caches[0].getPos(), b = m_caches[1].getPos();
        if (a == b)
            break;
        Cache& shorter = a < b ? m_caches[0] : m_caches[1];
        shorter.write(zeros.data(), std::min(std::abs(a - b), kPieceBytes), true);
    }
    flush();
}

// The first step only reads, the second appends audio that no visible snippet points to, and the
// third publishes the takes. An exception in the first two therefore leaves the visible takes as
// they were.
void Loop::load(QZ::GP::Stream& stream)
{
    LoadedRecord record = readRecord(stream);
    loadAudio(stream, record);
    adoptRecord(std::move(record));
}

Loop::LoadedRecord Loop::readRecord(QZ::GP::Stream& stream)
{
    // Throws before anything changes when the header does not match.
    QZ::VANE::DB::StreamHeaderReader header(&stream, kRecordName, kRecordVersion);

    // The record is read into a list of its own, which replaces the
    // visible takes only once the whole record has been read; its cache
    // positions count from the first frame of its audio.
    LoadedRecord record;
    int64_t& total = record.frames;
    {
        ChunkBlockRead takesBlock(&stream);
        int32_t takeCount = 0;
        takesBlock >> takeCount;
        if (takeCount < 0)
            throw ChunkBlockError();
        for (int32_t i = 0; i < takeCount; ++i) {
            BoolChunkBlockRead takeBlock(&stream);
            auto take = std::make_unique<Take>();
            int32_t snippetCount = 0;
            takeBlock.readBool(take->cleared);
            takeBlock.readBool(take->reversed);
            takeBlock >> snippetCount;
            if (snippetCount < 0)
                throw ChunkBlockError();
            for (int32_t j = 0; j < snippetCount; ++j) {
                ChunkBlockRead snippetBlock(&stream);
                Snippet s;
                const bool whole = (snippetBlock >> s.start) && (snippetBlock >> s.end) && (snippetBlock >> s.loopLength);
                snippetBlock.endBlockRead();
                if (!whole || s.start < 0 || s.end < s.start || s.loopLength <= 0)
                    throw ChunkBlockError();
                // Positions follow from the order in which save wrote the audio: snippets 0 to 999
                // and 0 to 499 get 0 and 1000, and the total becomes 1500.
                s.cachePosition = int32_t(total);
                total += int64_t(s.end) - s.start + 1;
                if (total * 4 > m_iCacheByteLimit)
                    throw ChunkBlockError();
                take->snippets.push_back(s);
            }
            takeBlock.endBlockRead();
            record.takes.push_back(std::move(take));
        }
        takesBlock.endBlockRead();
    }

    // Both channel blocks are checked before any audio goes to the caches,
    // so a damaged record leaves them as they were.
    QZ::GP::IStorage* storage = stream.getStorage();
    for (int64_t& at : record.audioAt) {
        ChunkBlockRead channel(&stream);
        at = storage->getPos();
        if (channel.getEndPos() - at < total * 4)
            throw ChunkBlockError(); // the block does not hold the audio its snippets claim
        channel.endBlockRead();
    }
    return record;
}

void Loop::loadAudio(QZ::GP::Stream& stream, LoadedRecord& record)
{
    // Both channels are appended from this frame. Nothing else may write to the caches until both
    // are done, or the positions derived from base would no longer fit. With 5000 frames already
    // there, relative position 1000 becomes 6000.
    const int64_t base = m_caches[0].getPos() / 4;
    if ((base + record.frames) * 4 > m_iCacheByteLimit)
        throw ChunkBlockError(); // no room left for it
    QZ::GP::IStorage* storage = stream.getStorage();
    const int64_t behind = storage->getPos();
    std::vector<uint8_t> buffer(kPieceBytes);
    try {
        for (int c = 0; c < 2; ++c) {
            if (storage->seek(record.audioAt[c], QZ::GP::IStorage::eFromBegin) != record.audioAt[c])
                throw ChunkBlockError();
            for (int64_t left = record.frames * 4; left > 0;) {
                const auto piece = int32_t(std::min<int64_t>(left, kPieceBytes));
                if (stream.readRaw(buffer.data(), uint64_t(piece)) != uint64_t(piece))
                    throw ChunkBlockError();
                m_caches[c].write(buffer.data(), piece, true);
                m_caches[c].flush();
                left -= piece;
            }
        }
    } catch (...) {
        // A failing storage: the audio appended so far stays unreferenced,
        // and both caches keep one length so one position serves both.
        equaliseCaches();
        throw;
    }
    storage->seek(behind, QZ::GP::IStorage::eFromBegin);
    // Nobody sees the record's takes yet: their snippets move to where the
    // audio went.
    for (const auto& take : record.takes) {
        const std::vector<Snippet> read = take->snippets;
        take->snippets.clear();
        for (Snippet snippet : read) {
            snippet.cachePosition += int32_t(base);
            take->snippets.push_back(snippet);
        }
    }
}

void Loop::adoptRecord(LoadedRecord&& record)
{
    const Change change(*this);
    // The hidden takes are removed, then a cleared take hides the former loop without removing it.
    // After loading 3 takes, an undo depth of 4 passes them and the cleared take and reaches the
    // former loop again.
    eraseNewest(m_appliedUndoDepth.load(std::memory_order_acquire));
    pushTake(false, true);
    adoptSlots();
    const auto count = size_t(getTakeCount());
    // Room is made before any take leaves the record, so an allocation that throws leaves them
    // owned there. 70 takes against a room of 64 are rounded up to 128, and the new table gets
    // 256.
    if (count + record.takes.size() > m_pSlots.load(std::memory_order_relaxed)->room)
        growSlots(std::bit_ceil(count + record.takes.size()) * 2);
    Slots* slots = m_pSlots.load(std::memory_order_relaxed);
    for (size_t i = 0; i < record.takes.size(); ++i)
        slots->takes[count + i].store(record.takes[i].release(), std::memory_order_release);
    // A single store of the count brings all the loaded takes into reach together.
    m_count.store(int32_t(count + record.takes.size()), std::memory_order_seq_cst);
    m_appliedUndoDepth.store(0, std::memory_order_release);
    m_requestedUndoDepth.store(0, std::memory_order_release);
    m_previousUndoDepth.store(0, std::memory_order_release);
}

} // namespace QZ::VANE::COMP
