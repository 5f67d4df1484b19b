// Counts the heap calls (every form of operator new and delete) that the
// calling thread makes while a HeapCallCounter lives on its stack, so a test
// can show that a real-time path neither allocates nor frees. The counting
// operators replace the global ones for the whole test program
// (HeapCallCounter.cpp); threads without a live counter pay one
// thread-local test per call.
#pragma once

namespace korvane_test {

class HeapCallCounter {
public:
    HeapCallCounter();
    ~HeapCallCounter();
    HeapCallCounter(const HeapCallCounter&) = delete;
    HeapCallCounter& operator=(const HeapCallCounter&) = delete;

    // The calls this thread made since the counter was made.
    long calls() const;

private:
    long m_lStart;
};

} // namespace korvane_test
