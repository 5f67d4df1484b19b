#include "src/pm/Manager/ProgramChangeThread_PM.h"

#include "src/pm/Manager/BankManager_PM.h"

namespace QZ::PM::MGR {

namespace {

uint64_t packProgramChange(int bank, int preset)
{
    return (uint64_t{static_cast<uint32_t>(bank)} << 32) | static_cast<uint32_t>(preset);
}

// Marks the worker as the bank manager's for one pass: the view's refreshes
// wait for the user interface's thread meanwhile.
class WorkerMark {
public:
    WorkerMark() { BankManager::markWorkerThread(true); }
    ~WorkerMark() { BankManager::markWorkerThread(false); }
    WorkerMark(const WorkerMark&) = delete;
    WorkerMark& operator=(const WorkerMark&) = delete;
};

} // namespace

void ProgramChangeThread::setBankManager(BankManager* manager)
{
    m_pBankManager.store(manager, std::memory_order_release);
    if (manager != nullptr && isPending())
        m_aQueue.wake();
}

void ProgramChangeThread::addChange(int bank, int preset)
{
    m_uPending.exchange(packProgramChange(bank, preset), std::memory_order_acq_rel);
    m_aQueue.wake();
}

bool ProgramChangeThread::takeChange(int& bank, int& preset)
{
    const uint64_t pair = m_uPending.exchange(kNone, std::memory_order_acq_rel);
    if (pair == kNone)
        return false;
    bank = static_cast<int32_t>(static_cast<uint32_t>(pair >> 32));
    preset = static_cast<int32_t>(static_cast<uint32_t>(pair));
    return true;
}

void ProgramChangeThread::stop()
{
    m_bStop.store(true, std::memory_order_release);
    m_aQueue.stop();
}

void ProgramChangeThread::runbody()
{
    const WorkerMark mark;
    while (!m_bStop.load(std::memory_order_acquire)) {
        BankManager* manager = getBankManager();
        int bank = -1;
        int preset = -1;
        if (manager == nullptr || !takeChange(bank, preset))
            return;
        // A request that fails is over (counted as done); the next one is
        // carried out as usual.
        m_aGuard.run([&] { manager->carryOutProgramChange(bank, preset); });
    }
}

} // namespace QZ::PM::MGR
