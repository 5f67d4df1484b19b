// The bank manager's program-change thread: program changes and bank
// selects arrive on the audio thread (MIDI, controller actions), but loading
// a preset rebuilds the product's rack, so they are carried out here. It
// keeps one pending request, the latest wins.
//
// Posting is one atomic exchange of the packed (bank, preset) pair and one
// lock-free signal, so the audio thread neither waits nor allocates. The
// bank manager resolves -1 and checks the place on this thread, under the
// undo buffer's lock.
#pragma once

#include "gp/src/Common/HEvent_GP.h"
#include "gp/src/Common/ThreadGuard_GP.h"
#include "gp/src/Common/Thread_GP.h"

#include <atomic>
#include <cstdint>

namespace QZ::PM::MGR {

class BankManager;

class ProgramChangeThread : public QZ::GP::Thread {
public:
    // Creates the event and starts the thread, which idles until a bank
    // manager is set and a request arrives.
    ProgramChangeThread();
    // Stops the thread when it still runs, then destroys the event.
    ~ProgramChangeThread() override;

    // A request posted while none was set is carried out now.
    void setBankManager(BankManager* manager);
    BankManager* getBankManager() const { return m_pBankManager.load(std::memory_order_acquire); }
    bool hasBankManager() const { return getBankManager() != nullptr; }

    // Stores the pair, replacing a request not yet taken, and wakes the
    // thread. Any thread; lock-free.
    void addChange(int bank, int preset);
    // Takes the pending request, if any; the pending flag is cleared.
    bool takeChange(int& bank, int& preset);
    bool isPending() const { return m_uPending.load(std::memory_order_acquire) != kNone; }
    // Stops and joins the thread; a second call does nothing.
    void stop();

    void run() override;
    // Carries out pending requests while a bank manager is set; a request
    // that throws is logged (the first time) and the next one carried out.
    void runbody();
    const QZ::GP::ThreadGuard& getGuard() const { return m_aGuard; }

private:
    // No request: bank place INT32_MIN, which no caller posts.
    static constexpr uint64_t kNone = uint64_t{0x80000000u} << 32;

    QZ::GP::HEvent m_aEvent;
    std::atomic<uint64_t> m_uPending{kNone};
    std::atomic<BankManager*> m_pBankManager{nullptr};
    std::atomic<bool> m_bStop{false};
    bool m_bStopped = false; // stop() ran (owner's thread only)
    QZ::GP::ThreadGuard m_aGuard{"a program change"};
};

} // namespace QZ::PM::MGR
