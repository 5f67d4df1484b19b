// An area of integer pixels made of rectangles, with union, difference and
// intersection: the invalid and opaque areas of the user interface.
//
// A region is either in rectangle form (no list: the bounds are the region,
// or it is empty when they are empty) or in list form: y-x banded
// rectangles, ordered by top then left, rectangles of one band sharing top
// and bottom and not overlapping, and no two touching bands with the same
// x-intervals (they are merged). Two-operand operations sweep both operands
// band by band. List items come from one pooled allocator shared by every
// region; init() prepares it.
#pragma once

#include "gp/src/Common/Rect_GP.h"
#include "gp/src/STLExt/ListItem_GP.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace QZ::GP {

namespace DA {
class RegularAllocator;
} // namespace DA

class Region {
public:
    using Item = DETAIL::ListItem<Rect>;

    // Visits the rectangles of a region in order: the bounds once for the
    // rectangle form (none when empty), the list items otherwise.
    class ConstIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Rect;
        using difference_type = std::ptrdiff_t;
        using pointer = const Rect*;
        using reference = const Rect&;

        const Rect& operator*() const { return m_pItem ? m_pItem->value : *m_pSingle; }
        const Rect* operator->() const { return &**this; }
        ConstIterator& operator++()
        {
            if (m_pItem)
                m_pItem = m_pItem->pNext;
            else
                m_pSingle = nullptr;
            return *this;
        }
        ConstIterator operator++(int)
        {
            ConstIterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const ConstIterator&) const = default;

    private:
        friend class Region;
        const Item* m_pItem = nullptr;
        const Rect* m_pSingle = nullptr;
    };

    // The item pool: the first init prepares it (elements of one item,
    // 8192 in the first packet), later ones count; the matching last deInit
    // frees it. Every region must have released its items by then.
    static bool init();
    static void deInit();
    static int32_t getInitCount() { return s_iInitCnt; }
    static DA::RegularAllocator& getHeap() { return s_heap; }

    Region() = default;
    explicit Region(const Rect& r);
    Region(const Region& other);
    Region(Region&& other) noexcept;
    Region& operator=(const Region& other);
    Region& operator=(Region&& other) noexcept;
    Region& operator=(const Rect& r);
    ~Region();

    // Releases every item; the region becomes empty.
    void clear();

    bool isEmpty() const { return !m_pHead && m_bounds.isEmpty(); }
    // Non-empty and at most one rectangle (no list, or one item).
    bool isRect() const { return !m_bounds.isEmpty() && m_pHead == m_pTail; }
    const Rect& getBounds() const { return m_bounds; }
    int32_t getCount() const { return m_count; }
    const Item* getHead() const { return m_pHead; }

    ConstIterator begin() const;
    ConstIterator end() const { return {}; }

    // out = a ∪ b, a − b, a ∩ b; out may be a or b.
    static void add(Region& out, const Region& a, const Region& b);
    static void sub(Region& out, const Region& a, const Region& b);
    static void intersect(Region& out, const Region& a, const Region& b);

    // 0: r lies wholly inside; 1: r does not meet the region (or either is
    // empty); 2: r lies partly inside.
    int32_t testRect(const Rect& r) const;
    bool contains(int32_t x, int32_t y) const;
    void moveBy(int32_t dx, int32_t dy);
    // Pixels covered.
    int32_t getArea() const;
    bool equals(const Region& other) const;
    // Makes destination equal to this region, reusing its items.
    void copyTo(Region& destination) const;
    // Takes over source's content; source becomes empty.
    void expropriate(Region& source);
    void swap(Region& other);
    void updateBounds();

    // Returns one item to the pool.
    static void implDeleteItem(Item* item);

private:
    using tOverlap = void (Region::*)(const Item*, const Item*, const Item*, const Item*, int32_t, int32_t);

    static Item* newItem(const Rect& r);
    void appendItem(const Rect& r);
    void deleteItem(Item* item);
    // Runs the band operation into this region, or into a temporary taken
    // over afterwards when this region is one of the operands.
    void runOperation(const Region& a, const Region& b, tOverlap overlap, bool append1, bool append2);
    void operation(const Region& a, const Region& b, tOverlap overlap, bool append1, bool append2);
    Item* coalesceAppended(Item* tailBefore, Item* previousBand);
    Item* coalesce(Item* previousBand, Item* currentBand);
    const Item* appendNonOverlapping(const Item* first, const Item* end, int32_t y1, int32_t y2);
    void intersectOverlapped(const Item* r1, const Item* r1End, const Item* r2, const Item* r2End, int32_t y1, int32_t y2);
    void unionOverlapped(const Item* r1, const Item* r1End, const Item* r2, const Item* r2End, int32_t y1, int32_t y2);
    void subtractOverlapped(const Item* r1, const Item* r1End, const Item* r2, const Item* r2End, int32_t y1, int32_t y2);

    Item* m_pHead = nullptr;
    Item* m_pTail = nullptr;
    int32_t m_count = 0;
    Rect m_bounds;

    static DA::RegularAllocator s_heap;
    static int32_t s_iInitCnt;
};

} // namespace QZ::GP
