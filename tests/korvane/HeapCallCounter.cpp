// The test program's global operator new and delete: plain malloc and free,
// with aligned forms through posix_memalign, each counted on the calling
// thread while one of its HeapCallCounters lives. Every form is replaced, so
// that a block is always freed by the family that allocated it.
#include "HeapCallCounter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// Counters alive on this thread. It is a number and not a flag so that counters can nest: when an
// inner one ends, the outer one still counts.
thread_local int t_iCounters = 0;
// This total is never reset; each counter subtracts the total it started with. Both variables
// start from constants, so touching them inside operator new runs no initialiser that could
// allocate.
thread_local long t_lCalls = 0;

void count()
{
    if (t_iCounters > 0)
        ++t_lCalls;
}

// malloc(0) may return null, which orThrow would take for a failure, so a size of 0 asks for one
// byte. The call is counted even if malloc fails.
void* allocate(std::size_t size) noexcept
{
    count();
    return std::malloc(size != 0 ? size : 1);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) noexcept
{
    count();
    void* block = nullptr;
    // posix_memalign refuses alignments below the size of a pointer. With 8-byte pointers, a
    // requested alignment of 4 becomes 8.
    const std::size_t align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    return posix_memalign(&block, align, size != 0 ? size : 1) == 0 ? block : nullptr;
}

// Serves plain and aligned blocks alike, because free accepts memory from posix_memalign too.
// Deleting null is not counted.
void release(void* block) noexcept
{
    if (block == nullptr)
        return;
    count();
    std::free(block);
}

void* orThrow(void* block)
{
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

} // namespace

namespace korvane_test {

// With a total of 5 at the start, one new and one delete raise it to 7, and calls() returns 2.
HeapCallCounter::HeapCallCounter() : m_lStart(t_lCalls)
{
    ++t_iCounters;
}

// The count is thread-local, so a counter has to end on the thread that made it.
HeapCallCounter::~HeapCallCounter()
{
    --t_iCounters;
}

long HeapCallCounter::calls() const
{
    return t_lCalls - m_lStart;
}

} // namespace korvane_test

void* operator new(std::size_t size) { return orThrow(allocate(size)); }
void* operator new[](std::size_t size) { return orThrow(allocate(size)); }
// The nothrow forms hand a failure back as null, where the plain forms go through orThrow and
// throw std::bad_alloc.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return orThrow(allocateAligned(size, alignment)); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return orThrow(allocateAligned(size, alignment)); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned(size, alignment);
}

void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
// The size and alignment arguments are ignored, since free needs only the pointer.
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { release(block); }
