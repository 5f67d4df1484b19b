// The bank manager's program changes: they arrive on the audio thread (MIDI,
// controller actions), but loading a preset rebuilds the product's rack, so
// they are carried out by the manager's own queue on the process's workers
// (the program-change thread of old). It keeps one pending request, the
// latest wins.
//
// Posting is one atomic exchange of the packed (bank, preset) pair and one
// lock-free wake of the queue, so the audio thread neither waits nor
// allocates. The bank manager resolves -1 and checks the place on the
// worker, under the undo buffer's lock.
#pragma once

#include "gp/src/Common/ThreadGuard_GP.h"
#include "gp/src/Common/ThreadPool_GP.h"

#include <atomic>
#include <cstdint>

namespace QZ::PM::MGR {

class BankManager;

class ProgramChangeThread {
public:
    // Idles until a bank manager is set and a request arrives.
    ProgramChangeThread() = default;
    // Stops the queue when it still runs.
    ~ProgramChangeThread() { stop(); }
    ProgramChangeThread(const ProgramChangeThread&) = delete;
    ProgramChangeThread& operator=(const ProgramChangeThread&) = delete;

    // A request posted while none was set is carried out now.
    void setBankManager(BankManager* manager);
    BankManager* getBankManager() const { return m_pBankManager.load(std::memory_order_acquire); }
    bool hasBankManager() const { return getBankManager() != nullptr; }

    // Stores the pair, replacing a request not yet taken, and wakes the
    // queue. Any thread; lock-free.
    void addChange(int bank, int preset);
    // Takes the pending request, if any; the pending flag is cleared.
    bool takeChange(int& bank, int& preset);
    bool isPending() const { return m_uPending.load(std::memory_order_acquire) != kNone; }
    // A request pending or being carried out. Any thread. A request is
    // stored before its wake, and the pass that takes it ends after it is
    // counted done, so a reader that finds nothing pending finds the
    // queue's pass still to end, or the request's count moved.
    bool isWorking() const { return isPending() || m_aQueue.hasWorkPending(); }
    // Waits for a change in progress and carries out no further one; a
    // second call does nothing.
    void stop();

    // The queue's pass: carries out pending requests while a bank manager
    // is set; a request that throws is logged (the first time) and the next
    // one carried out.
    void runbody();
    const QZ::GP::ThreadGuard& getGuard() const { return m_aGuard; }

private:
    // No request: bank place INT32_MIN, which no caller posts.
    static constexpr uint64_t kNone = uint64_t{0x80000000u} << 32;

    std::atomic<uint64_t> m_uPending{kNone};
    std::atomic<BankManager*> m_pBankManager{nullptr};
    std::atomic<bool> m_bStop{false};
    QZ::GP::ThreadGuard m_aGuard{"a program change"};
    QZ::GP::WorkQueue m_aQueue{"the program changes", [this] { runbody(); }};
};

} // namespace QZ::PM::MGR
