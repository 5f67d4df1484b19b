#include "src/pm/Manager/ProgramChangeThread_PM.h"

#include "src/pm/Manager/BankManager_PM.h"

namespace QZ::PM::MGR {

namespace {

uint64_t packProgramChange(int bank, int preset)
{
    return (uint64_t{static_cast<uint32_t>(bank)} << 32) | static_cast<uint32_t>(preset);
}

} // namespace

ProgramChangeThread::ProgramChangeThread()
{
    m_aEvent.create();
    startThread(eNormalPriority);
}

ProgramChangeThread::~ProgramChangeThread()
{
    stop();
    m_aEvent.destroy();
}

void ProgramChangeThread::setBankManager(BankManager* manager)
{
    m_pBankManager.store(manager, std::memory_order_release);
    if (manager != nullptr && isPending())
        m_aEvent.signal();
}

void ProgramChangeThread::addChange(int bank, int preset)
{
    m_uPending.exchange(packProgramChange(bank, preset), std::memory_order_acq_rel);
    m_aEvent.signal();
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
    if (m_bStopped)
        return;
    m_bStopped = true;
    m_bStop.store(true, std::memory_order_release);
    m_aEvent.signal();
    joinThread();
}

void ProgramChangeThread::run()
{
    BankManager::markWorkerThread();
    while (!m_bStop.load(std::memory_order_acquire)) {
        m_aEvent.wait();
        runbody();
    }
}

void ProgramChangeThread::runbody()
{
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
