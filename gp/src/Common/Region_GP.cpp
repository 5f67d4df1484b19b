/*
 * Combines pixel areas by sweeping two sorted rectangle lists from top to bottom. add, sub and
 * intersect settle simple cases by copying and hand the rest to runOperation, which drives
 * operation. That cuts both operands into horizontal strips and lets one of three overlap methods
 * combine a strip where both have rectangles. Finished strips go to the list's tail and are merged
 * with the strip before where possible; updateBounds then derives the bounds, which the appending
 * steps leave alone. List items come from the shared s_heap under its lock, so init must come
 * before a region needs its first item.
 */
#include "gp/src/Common/Region_GP.h"

#include "gp/src/Common/RegularAllocatorDA_GP.h"

#include <algorithm>
#include <new>

namespace QZ::GP {

DA::RegularAllocator Region::s_heap;
int32_t Region::s_iInitCnt = 0;

namespace {

// Items per packet of the first pool packet.
constexpr int32_t kRegionFirstPacket = 8192;

// The first rectangle after r whose top differs from r's (null at the end).
const Region::Item* regionBandEnd(const Region::Item* r)
{
    const int32_t y1 = r->value.y1;
    do
        r = r->pNext;
    while (r && r->value.y1 == y1);
    return r;
}

} // namespace

bool Region::init()
{
    if (s_iInitCnt <= 0) {
        s_iInitCnt = 1;
        return s_heap.init(int32_t(sizeof(Item)), kRegionFirstPacket, 0, 0);
    }
    ++s_iInitCnt;
    return true;
}

void Region::deInit()
{
    if (s_iInitCnt <= 0)
        return;
    if (--s_iInitCnt == 0)
        s_heap.deInit();
}

// The lock is released by hand on both paths, because an exception from allocate would otherwise
// leave the pool locked for other regions. Constructing the item needs no lock, since its memory
// already belongs to this caller.
Region::Item* Region::newItem(const Rect& r)
{
    DA::CriticalSection& lock = s_heap.getLock();
    lock.enter();
    void* memory = nullptr;
    try {
        memory = s_heap.allocate();
    } catch (...) {
        lock.leave();
        throw;
    }
    lock.leave();
    return new (memory) Item{nullptr, nullptr, r};
}

void Region::implDeleteItem(Item* item)
{
    DA::CriticalSection& lock = s_heap.getLock();
    lock.enter();
    s_heap.deallocate(item);
    lock.leave();
}

// An empty rectangle of whatever shape is stored as Rect(), so that equals, which compares bounds
// first, finds empty regions alike.
Region::Region(const Rect& r)
    : m_bounds(r.isEmpty() ? Rect() : r)
{
}

Region::Region(const Region& other)
{
    other.copyTo(*this);
}

Region::Region(Region&& other) noexcept
{
    swap(other);
}

Region& Region::operator=(const Region& other)
{
    other.copyTo(*this);
    return *this;
}

Region& Region::operator=(Region&& other) noexcept
{
    expropriate(other);
    return *this;
}

Region& Region::operator=(const Rect& r)
{
    clear();
    if (!r.isEmpty())
        m_bounds = r;
    return *this;
}

Region::~Region()
{
    clear();
}

void Region::clear()
{
    for (Item* item = m_pHead; item;) {
        Item* next = item->pNext;
        implDeleteItem(item);
        item = next;
    }
    m_pHead = m_pTail = nullptr;
    m_count = 0;
    m_bounds = Rect();
}

// For the rectangle form the iterator points at m_bounds itself, so it must not outlive the region
// or a change to it.
Region::ConstIterator Region::begin() const
{
    ConstIterator it;
    if (m_pHead)
        it.m_pItem = m_pHead;
    else if (!m_bounds.isEmpty())
        it.m_pSingle = &m_bounds;
    return it;
}

// The item is obtained before any link changes, so an exception from the pool leaves the list as
// it was. The bounds are not touched; the caller must bring them up to date.
void Region::appendItem(const Rect& r)
{
    Item* item = newItem(r);
    item->pPrev = m_pTail;
    if (m_pTail)
        m_pTail->pNext = item;
    else
        m_pHead = item;
    m_pTail = item;
    ++m_count;
}

// Each assignment picks either the neighbour's link or the list's own end, so the first, last and
// sole item need no separate handling.
void Region::deleteItem(Item* item)
{
    (item->pPrev ? item->pPrev->pNext : m_pHead) = item->pNext;
    (item->pNext ? item->pNext->pPrev : m_pTail) = item->pPrev;
    implDeleteItem(item);
    --m_count;
}

// A plain copy is enough when one operand is empty or is a single rectangle enclosing the other's
// bounds. Otherwise both flags are true, since rows covered by one operand alone belong to a
// union.
void Region::add(Region& out, const Region& a, const Region& b)
{
    if (&a == &b || b.isEmpty())
        a.copyTo(out);
    else if (a.isEmpty())
        b.copyTo(out);
    else if (a.isRect() && a.m_bounds.encloses(b.m_bounds))
        a.copyTo(out);
    else if (b.isRect() && b.m_bounds.encloses(a.m_bounds))
        b.copyTo(out);
    else
        out.runOperation(a, b, &Region::unionOverlapped, true, true);
}

// Rows that only a covers are kept and rows that only b covers are dropped, hence true and false.
// Operands whose bounds do not overlap leave a unchanged.
void Region::sub(Region& out, const Region& a, const Region& b)
{
    if (a.isEmpty() || b.isEmpty() || !a.m_bounds.overlaps(b.m_bounds))
        a.copyTo(out);
    else
        out.runOperation(a, b, &Region::subtractOverlapped, true, false);
}

// Both flags are false because rows covered by one operand alone add nothing. The intersection of
// two rectangles may come out empty even then handled, as assigning an empty rectangle just clears
// out.
void Region::intersect(Region& out, const Region& a, const Region& b)
{
    if (a.isEmpty() || b.isEmpty() || !a.m_bounds.overlaps(b.m_bounds)) {
        out.clear();
    } else if (&a == &b) {
        b.copyTo(out);
    } else if (a.isRect() && b.isRect()) {
        out = a.m_bounds.intersection(b.m_bounds);
    } else if (a.isRect() && a.m_bounds.encloses(b.m_bounds)) {
        b.copyTo(out);
    } else if (b.isRect() && b.m_bounds.encloses(a.m_bounds)) {
        a.copyTo(out);
    } else {
        out.runOperation(a, b, &Region::intersectOverlapped, false, false);
    }
}

void Region::runOperation(const Region& a, const Region& b, tOverlap overlap, bool append1, bool append2)
{
    if (this == &a || this == &b) {
        Region result;
        result.operation(a, b, overlap, append1, append2);
        // The bounds of result are still empty here, so expropriate does not take it for a
        // rectangle and moves its list over by swapping. updateBounds below then fills in the
        // bounds.
        expropriate(result);
    } else {
        clear();
        try {
            operation(a, b, overlap, append1, append2);
        } catch (...) {
            updateBounds(); // keeps what was appended consistent
            throw;
        }
    }
    updateBounds();
}

// For the union of (0,0,10,10) and (5,5,15,15), rows 0 to 5 come from a alone as (0,0,10,5), rows
// 5 to 10 are combined into (0,5,15,10), and rows 10 to 15 are the rest of b, (5,10,15,15).
void Region::operation(const Region& a, const Region& b, tOverlap overlap, bool append1, bool append2)
{
    // An operand in rectangle form takes part as a list of one item.
    const Item singleA{nullptr, nullptr, a.m_bounds};
    const Item singleB{nullptr, nullptr, b.m_bounds};
    const Item* r1 = a.m_pHead ? a.m_pHead : &singleA;
    const Item* r2 = b.m_pHead ? b.m_pHead : &singleB;

    // Appends the rows top..bottom of the band at first (when not empty)
    // and merges them with the band before.
    Item* previousBand = nullptr;
    auto appendBand = [&](const Item* first, const Item* end, int32_t top, int32_t bottom) {
        if (top == bottom)
            return;
        Item* tailBefore = m_pTail;
        appendNonOverlapping(first, end, top, bottom);
        previousBand = coalesceAppended(tailBefore, previousBand);
    };

    // Rows above ybot are finished. A band only partly used by the previous round stays current,
    // and taking the maximum of its top and ybot keeps its finished rows from being appended
    // twice.
    int32_t ybot = std::min(r1->value.y1, r2->value.y1);
    while (r1 && r2) {
        const Item* r1End = regionBandEnd(r1);
        const Item* r2End = regionBandEnd(r2);
        int32_t ytop;
        if (r1->value.y1 < r2->value.y1) {
            if (append1)
                appendBand(r1, r1End, std::max(r1->value.y1, ybot), std::min(r1->value.y2, r2->value.y1));
            ytop = r2->value.y1;
        } else if (r2->value.y1 < r1->value.y1) {
            if (append2)
                appendBand(r2, r2End, std::max(r2->value.y1, ybot), std::min(r2->value.y2, r1->value.y1));
            ytop = r1->value.y1;
        } else {
            ytop = r1->value.y1;
        }
        ybot = std::min(r1->value.y2, r2->value.y2);
        if (ytop < ybot) {
            Item* tailBefore = m_pTail;
            (this->*overlap)(r1, r1End, r2, r2End, ytop, ybot);
            previousBand = coalesceAppended(tailBefore, previousBand);
        }
        // A band is left behind only when its bottom is reached; if both end at ybot, both
        // operands move on.
        if (r1->value.y2 == ybot)
            r1 = r1End;
        if (r2->value.y2 == ybot)
            r2 = r2End;
    }

    // The rest of one operand: its current band from where the sweep
    // stopped, then every further rectangle unchanged.
    const Item* rest = (r1 && append1) ? r1 : (r2 && append2) ? r2 : nullptr;
    if (!rest)
        return;
    const Item* restEnd = regionBandEnd(rest);
    appendBand(rest, restEnd, std::max(rest->value.y1, ybot), rest->value.y2);
    // These bands need no merging, because the operand's own list already has no mergeable
    // neighbours.
    for (const Item* r = restEnd; r; r = r->pNext)
        appendItem(r->value);
}

// Finds the strip just appended as whatever follows the old tail, or the head if the list was
// empty. When the overlap method produced nothing, the previous band stays the candidate for the
// next merge.
Region::Item* Region::coalesceAppended(Item* tailBefore, Item* previousBand)
{
    Item* newBand = tailBefore ? tailBefore->pNext : m_pHead;
    if (!newBand)
        return previousBand;
    if (!previousBand)
        return newBand;
    return coalesce(previousBand, newBand);
}

Region::Item* Region::coalesce(Item* previousBand, Item* currentBand)
{
    if (previousBand == currentBand)
        return previousBand;
    // Bands with a gap of rows between them must stay apart even if their x-intervals match.
    if (previousBand->value.y2 != currentBand->value.y1)
        return currentBand;
    const Item* p = previousBand;
    const Item* c = currentBand;
    while (p != currentBand && c && p->value.x1 == c->value.x1 && p->value.x2 == c->value.x2) {
        p = p->pNext;
        c = c->pNext;
    }
    // Both bands must run out together, otherwise one has more rectangles than the other. For
    // example, (0,0,10,5) followed by (0,5,10,10) passes and becomes (0,0,10,10).
    if (p != currentBand || c)
        return currentBand;
    // Same x-intervals: the previous band grows down, the current band (the
    // last items of the list) goes.
    const int32_t y2 = currentBand->value.y2;
    for (Item* q = previousBand; q != currentBand; q = q->pNext)
        q->value.y2 = y2;
    while (currentBand) {
        Item* next = currentBand->pNext;
        deleteItem(currentBand);
        currentBand = next;
    }
    return previousBand;
}

const Region::Item* Region::appendNonOverlapping(const Item* first, const Item* end, int32_t y1, int32_t y2)
{
    for (const Item* r = first; r != end; r = r->pNext)
        appendItem(Rect(r->value.x1, y1, r->value.x2, y2));
    return end;
}

// Steps through both bands from left to right, moving on from whichever rectangle ends first, as
// it cannot meet anything further right. Intervals 0-10 and 20-30 against 5-25 give 5-10 and
// 20-25.
void Region::intersectOverlapped(const Item* r1, const Item* r1End, const Item* r2, const Item* r2End, int32_t y1,
                                 int32_t y2)
{
    while (r1 != r1End && r2 != r2End) {
        const int32_t x1 = std::max(r1->value.x1, r2->value.x1);
        const int32_t x2 = std::min(r1->value.x2, r2->value.x2);
        if (x1 < x2)
            appendItem(Rect(x1, y1, x2, y2));
        if (r1->value.x2 == x2)
            r1 = r1->pNext;
        if (r2->value.x2 == x2)
            r2 = r2->pNext;
    }
}

// Grows one pending interval, cx1 to cx2, while the next rectangle overlaps it or touches it. At
// least one band must hold a rectangle, since the first take is unconditional.
void Region::unionOverlapped(const Item* r1, const Item* r1End, const Item* r2, const Item* r2End, int32_t y1,
                             int32_t y2)
{
    // The next rectangle in x1 order; on equal x1 the one from b.
    auto take = [&]() -> const Rect& {
        const Item*& from = (r1 != r1End && (r2 == r2End || r1->value.x1 < r2->value.x1)) ? r1 : r2;
        const Rect& r = from->value;
        from = from->pNext;
        return r;
    };
    const Rect& first = take();
    int32_t cx1 = first.x1;
    int32_t cx2 = first.x2;
    while (r1 != r1End || r2 != r2End) {
        const Rect& r = take();
        // The strict comparison joins touching intervals: 0-10 and 10-20 become 0-20, while 0-10
        // and 12-20 stay separate.
        if (r.x1 > cx2) {
            appendItem(Rect(cx1, y1, cx2, y2));
            cx1 = r.x1;
            cx2 = r.x2;
        } else {
            cx2 = std::max(cx2, r.x2);
        }
    }
    appendItem(Rect(cx1, y1, cx2, y2));
}

// x1 is the left edge of the part of the current minuend not yet decided. Taking 5-10 and 20-25
// from 0-30 appends 0-5, moves x1 to 10, appends 10-20, moves x1 to 25 and leaves 25-30 to the
// final loop.
void Region::subtractOverlapped(const Item* r1, const Item* r1End, const Item* r2, const Item* r2End, int32_t y1,
                                int32_t y2)
{
    int32_t x1 = r1->value.x1;
    // Moves to the next minuend rectangle.
    auto nextMinuend = [&]() {
        r1 = r1->pNext;
        if (r1 != r1End)
            x1 = r1->value.x1;
    };
    while (r1 != r1End && r2 != r2End) {
        if (r2->value.x2 <= x1) {
            r2 = r2->pNext;
        } else if (r2->value.x1 <= x1 || r2->value.x1 < r1->value.x2) {
            if (r2->value.x1 > x1)
                appendItem(Rect(x1, y1, r2->value.x1, y2));
            x1 = r2->value.x2;
            // When the subtrahend reaches past the minuend it is kept, because it may also cut
            // into the next one.
            if (x1 >= r1->value.x2)
                nextMinuend();
            else
                r2 = r2->pNext;
        } else {
            if (r1->value.x2 > x1)
                appendItem(Rect(x1, y1, r1->value.x2, y2));
            nextMinuend();
        }
    }
    // With no subtrahends left, what remains of the current minuend and the ones after it survives
    // whole.
    while (r1 != r1End) {
        appendItem(Rect(x1, y1, r1->value.x2, y2));
        nextMinuend();
    }
}

// Without a list the bounds are the region itself, so they are kept and only an empty rectangle is
// normalised.
void Region::updateBounds()
{
    if (!m_pHead) {
        if (m_bounds.isEmpty())
            m_bounds = Rect();
        return;
    }
    Rect b = m_pHead->value;
    for (const Item* r = m_pHead->pNext; r; r = r->pNext) {
        b.x1 = std::min(b.x1, r->value.x1);
        b.y1 = std::min(b.y1, r->value.y1);
        b.x2 = std::max(b.x2, r->value.x2);
        b.y2 = std::max(b.y2, r->value.y2);
    }
    m_bounds = b;
}

void Region::copyTo(Region& destination) const
{
    // The self check must come first: assigning a rectangle clears the target before reading its
    // argument, which would wipe the region's own bounds.
    if (&destination == this)
        return;
    // A list of one item is copied as a rectangle too, which spares the destination an item from
    // the pool.
    if (isRect()) {
        destination = m_bounds;
        return;
    }
    // Existing items are overwritten first, then missing ones are appended or surplus ones
    // returned to the pool.
    Item* d = destination.m_pHead;
    for (const Item* s = m_pHead; s; s = s->pNext) {
        if (d) {
            d->value = s->value;
            d = d->pNext;
        } else {
            destination.appendItem(s->value);
        }
    }
    while (d) {
        Item* next = d->pNext;
        destination.deleteItem(d);
        d = next;
    }
    destination.m_bounds = m_bounds;
}

void Region::expropriate(Region& source)
{
    if (&source == this)
        return;
    if (source.isRect()) {
        *this = source.m_bounds;
        source.clear();
        return;
    }
    // Clearing before the swap is what leaves source empty instead of holding this region's old
    // content.
    clear();
    swap(source);
}

void Region::swap(Region& other)
{
    std::swap(m_pHead, other.m_pHead);
    std::swap(m_pTail, other.m_pTail);
    std::swap(m_count, other.m_count);
    std::swap(m_bounds, other.m_bounds);
}

// Walks the bands with y as the first row of r not yet settled. partIn records that some of r was
// found covered and partOut that some was found uncovered; as soon as both would hold, the answer
// is 2.
int32_t Region::testRect(const Rect& r) const
{
    const Rect& b = m_bounds;
    if (b.isEmpty() || r.isEmpty() || !b.overlaps(r))
        return 1;
    if (isRect())
        return b.encloses(r) ? 0 : 2;

    bool partIn = false;
    bool partOut = false;
    int32_t y = r.y1;
    for (const Item* item = m_pHead; item; item = item->pNext) {
        const Rect& p = item->value;
        if (p.y2 <= y)
            continue;
        // Rows from y to the top of this band are uncovered. If the band starts below r and
        // nothing was met so far, r lies outside.
        if (p.y1 > y) {
            if (partIn)
                return 2;
            if (p.y1 >= r.y2)
                return 1;
            partOut = true;
            y = p.y1;
        }
        if (p.x2 <= r.x1)
            continue;
        if (p.x1 > r.x1) {
            if (partIn)
                return 2;
            partOut = true;
        }
        if (p.x1 < r.x2) {
            if (partOut)
                return 2;
            partIn = true;
        }
        // Leaving the loop here keeps y above the bottom of r, so the final test answers 2.
        if (p.x2 < r.x2)
            break; // the band leaves part of r uncovered
        y = p.y2;
        if (y >= r.y2)
            break;
    }
    if (!partIn)
        return 1;
    return y < r.y2 ? 2 : 0;
}

// Relies on the order of the list: bands ending at or above y are skipped, then the band is
// searched from left to right. Meeting a rectangle that starts below y or right of x proves the
// point is in a gap, so the search can stop early.
bool Region::contains(int32_t x, int32_t y) const
{
    if (isEmpty() || !m_bounds.contains(x, y))
        return false;
    if (isRect())
        return true;
    const Item* item = m_pHead;
    while (item && item->value.y2 <= y)
        item = item->pNext;
    for (; item; item = item->pNext) {
        if (y < item->value.y1 || x < item->value.x1)
            return false;
        if (x < item->value.x2)
            return true;
    }
    return false;
}

// Shifting every rectangle by the same amount keeps order and merging intact, so only the bounds
// have to move along.
void Region::moveBy(int32_t dx, int32_t dy)
{
    if (isEmpty())
        return;
    m_bounds.moveBy(dx, dy);
    for (Item* item = m_pHead; item; item = item->pNext)
        item->value.moveBy(dx, dy);
}

int32_t Region::getArea() const
{
    if (isRect())
        return m_bounds.getWidth() * m_bounds.getHeight();
    // The items do not overlap, so their areas simply add up: (0,0,10,5) and (0,5,15,10) give 50 +
    // 75 = 125.
    int32_t area = 0;
    for (const Item* item = m_pHead; item; item = item->pNext)
        area += item->value.getWidth() * item->value.getHeight();
    return area;
}

// Comparing rectangle by rectangle is enough because banding and merging give equal areas the same
// list. Both iterators must reach the end together, or one region has rectangles left over.
bool Region::equals(const Region& other) const
{
    if (!(m_bounds == other.m_bounds))
        return false;
    if (isRect() && other.isRect())
        return true;
    ConstIterator a = begin();
    ConstIterator b = other.begin();
    for (; a != end() && b != other.end(); ++a, ++b) {
        if (!(*a == *b))
            return false;
    }
    return a == end() && b == other.end();
}

} // namespace QZ::GP
