#include "src/pm/Undo/UndoBuffer_PM.h"

#include "gp/src/Common/Assertion_GP.h"
#include "src/Tools/AutoCall_TOOLS.h"
#include "src/pm/Undo/UndoCommand_PM.h"
#include "src/pm/Undo/UndoSyncError_PM.h"
#include "src/pm/Undo/UndoTransaction_PM.h"
#include "src/pm/Undo/UndoUpdateTarget_PM.h"

#include <algorithm>
#include <vector>

namespace QZ::PM {

namespace {

// Raises the in-action counter for the rest of the scope, however it ends.
std::unique_ptr<QZ::VANE::TOOLS::AutoCallBase> inActionScope(UndoBuffer* buffer)
{
    return QZ::VANE::TOOLS::createAutoCall([buffer] { buffer->setIsInAction(true); },
                                           [buffer] { buffer->setIsInAction(false); });
}

} // namespace

UndoBuffer::UndoBuffer()
{
    m_aLock.init();
}

UndoBuffer::~UndoBuffer()
{
    m_aWorker.wake();
    m_aWorker.waitIdle();
    m_aWorker.stop();
    {
        // Targets may be gone already; nobody is told about the last reset.
        std::lock_guard<std::recursive_mutex> guard(m_aTargetsLock);
        m_aUpdateTargets.clear();
    }
    m_aLock.enter();
    endSequence();
    m_bActive = false;
    m_bEnabled = false;
    reset();
    // Whatever arrived in the destroy queue after the worker's last run.
    destroy(m_aDestroyQueue);
    m_aLock.leave();
    m_aLock.deInit();
}

void UndoBuffer::onDo()
{
    sendEvent(UndoUpdateTarget::eDone);
}

void UndoBuffer::onUnDo()
{
    sendEvent(UndoUpdateTarget::eUndone);
}

void UndoBuffer::onReDo()
{
    sendEvent(UndoUpdateTarget::eRedone);
}

void UndoBuffer::onAddCommand()
{
    sendEvent(UndoUpdateTarget::eCommandAdded);
}

// ------------------------------------------------------------ configuration

void UndoBuffer::setMaxNumUndos(int32_t maxNumUndos)
{
    m_iMaxNumUndos = maxNumUndos;
    m_aWorker.wake();
}

void UndoBuffer::setMaxMemoryConsumption(int64_t bytes)
{
    m_iMaxMemory = bytes;
    m_aWorker.wake();
}

void UndoBuffer::popOldUndos()
{
    m_aWorker.wake();
}

void UndoBuffer::addUsedMemory(int64_t delta)
{
    int64_t current = m_iUsedMemory.load();
    while (!m_iUsedMemory.compare_exchange_weak(current, std::max<int64_t>(0, current + delta))) {
    }
}

void UndoBuffer::setIsInAction(bool inAction)
{
    m_aInAction.fetchAndAdd(inAction ? 1 : -1);
}

const std::string& UndoBuffer::getCurrentUndoName() const
{
    static const std::string noName;
    return canUndo() ? getUndoTop()->getName() : noName;
}

const std::string& UndoBuffer::getCurrentRedoName() const
{
    static const std::string noName;
    return canRedo() ? getRedoTop()->getName() : noName;
}

// ---------------------------------------------------- lock and notification

void UndoBuffer::lockCriticalSection()
{
    m_aLock.enter();
    m_aLockDepth.increment();
}

void UndoBuffer::unlockCriticalSection()
{
    QZ_GP_DEBUG_ASSERT(m_aLock.isOwnedByCurrentThread(), "The undo buffer's lock is left by a thread that does not hold it");
    // The outermost level of the thread that holds the lock: no command can
    // be under way any more, so a reset asked for during one happens now.
    if (m_bResetPending && m_aLockDepth.get() == 1 && !isInAction())
        resetNow();
    const int32_t depth = m_aLockDepth.decrement();
    m_aLock.leave();
    if (depth == 0)
        sendEvent(UndoUpdateTarget::eLockReleased);
}

void UndoBuffer::addUpdateEventTarget(UndoUpdateTarget* target)
{
    std::lock_guard<std::recursive_mutex> guard(m_aTargetsLock);
    m_aUpdateTargets.insert(target);
}

void UndoBuffer::removeUpdateEventTarget(UndoUpdateTarget* target)
{
    // Waits for a delivery in progress on another thread (the worker sends
    // 11309), so the target may be deleted once this returns.
    std::lock_guard<std::recursive_mutex> guard(m_aTargetsLock);
    m_aUpdateTargets.erase(target);
}

void UndoBuffer::sendEvent(uint32_t id)
{
    std::lock_guard<std::recursive_mutex> guard(m_aTargetsLock);
    if (m_aUpdateTargets.empty())
        return;
    // A target may add or remove targets while it is told: walk a copy and
    // skip those removed meanwhile.
    const std::vector<UndoUpdateTarget*> targets(m_aUpdateTargets.begin(), m_aUpdateTargets.end());
    for (UndoUpdateTarget* target : targets)
        if (m_aUpdateTargets.count(target) != 0)
            target->sendEvent(id);
}

// ---------------------------------------------------- recording and performing

bool UndoBuffer::recording(bool log) const
{
    return !isInAction() && m_bActive && m_bEnabled && log;
}

void UndoBuffer::destroyAndRethrow(UndoCommand* command)
{
    destroy(command);
    throw;
}

bool UndoBuffer::doOwnedCommand(UndoCommand* command)
{
    try {
        return doCommand(command);
    } catch (...) {
        destroyAndRethrow(command);
    }
}

void UndoBuffer::dropEmptySequence()
{
    UndoTransaction* sequence = m_pCurrentSequence;
    endSequence();
    if (!sequence || sequence->getNumSubCommands() != 0)
        return;
    // It was recorded inside the open transaction or on the undo stack.
    if (m_pCurrentTransaction && m_pCurrentTransaction->getNumSubCommands() > 0 &&
        m_pCurrentTransaction->getLastInsertedSubCommand() == sequence)
        m_pCurrentTransaction->popLastInsertedSubCommand();
    else if (!m_aUndoStack.empty() && m_aUndoStack.front() == sequence)
        m_aUndoStack.pop_front();
    else
        return; // not where it was put: leave it to its owner
    destroy(sequence);
}

void UndoBuffer::removeFromUndoStack(UndoCommand* command)
{
    auto it = std::find(m_aUndoStack.begin(), m_aUndoStack.end(), command);
    if (it != m_aUndoStack.end())
        m_aUndoStack.erase(it);
}

bool UndoBuffer::addCommand(UndoCommand* command, bool log)
{
    if (!command)
        return false;
    if (!command->hasUndoBuffer())
        command->setUndoBuffer(this);

    if (recording(log)) {
        if (isSequenceEnd(command))
            endSequence();
        const bool startsSequence = isSequenceStart(command);
        if (startsSequence)
            startSequence(command);
        if (command->isPartOfSequence() && m_pCurrentSequence) {
            try {
                addToSequence(command);
            } catch (...) {
                // The sequence this command opened stays empty: no entry.
                if (startsSequence)
                    dropEmptySequence();
                throw;
            }
            return true;
        }
        if (m_pCurrentTransaction) {
            doOwnedCommand(command);
            m_pCurrentTransaction->addSubCommand(command);
            return true;
        }
        m_aUndoStack.push_front(command);
        m_aWorker.wake(); // trims once the caller has released the lock
        bool done = false;
        try {
            done = doCommand(command);
        } catch (...) {
            // Not left half-recorded: out of the history, then destroyed.
            removeFromUndoStack(command);
            destroyAndRethrow(command);
        }
        if (done) {
            flushRedo();
            onAddCommand();
            return true;
        }
        removeFromUndoStack(command);
        destroy(command);
        return false;
    }

    if (isInAction() && m_bEnabled && log) {
        // A command arrived while another one is being performed: it takes
        // effect but cannot be recorded in the right place.
        doOwnedCommand(command);
        std::string name = command->getName();
        destroy(command);
        if (m_bThrowExceptions)
            throw UndoSyncError(std::move(name));
        return false;
    }

    // Inactive, disabled or not logging: the command takes effect only.
    doOwnedCommand(command);
    destroy(command);
    return false;
}

bool UndoBuffer::doCommand(UndoCommand* command)
{
    auto scope = inActionScope(this);
    if (!command)
        return false;
    if (!command->init()) {
        command->deInit();
        return false;
    }
    if (command->doCommand()) {
        onDo();
        return true;
    }
    command->undoCommand();
    return false;
}

bool UndoBuffer::doCommand()
{
    auto scope = inActionScope(this);
    if (m_aUndoStack.empty())
        return false;
    if (m_aUndoStack.front()->doCommand()) {
        onDo();
        return true;
    }
    return false;
}

bool UndoBuffer::undoCommand()
{
    return stepHistory(true);
}

bool UndoBuffer::redoCommand()
{
    return stepHistory(false);
}

bool UndoBuffer::stepHistory(bool undo)
{
    endSequence();
    if (!m_bActive)
        return false;
    auto scope = inActionScope(this);
    CommandList& from = undo ? m_aUndoStack : m_aRedoStack;
    CommandList& to = undo ? m_aRedoStack : m_aUndoStack;
    if (from.empty())
        return false;
    UndoCommand* command = from.front();
    if (undo ? command->undoCommand() : command->redoCommand()) {
        exchangeCommand(to, from);
        if (undo)
            onUnDo();
        else
            onReDo();
        return true;
    }
    // A failed step is compensated by the opposite one; the stacks stay.
    if (undo)
        command->redoCommand();
    else
        command->undoCommand();
    return false;
}

void UndoBuffer::addToUndoStack(UndoCommand* command)
{
    m_aUndoStack.push_front(command);
}

void UndoBuffer::exchangeCommand(CommandList& to, CommandList& from)
{
    if (from.empty())
        return;
    to.push_front(from.front());
    from.pop_front();
}

void UndoBuffer::flushRedo()
{
    while (!m_aRedoStack.empty())
        exchangeCommand(m_aDestroyQueue, m_aRedoStack);
    m_aWorker.wake();
}

void UndoBuffer::destroy(UndoCommand* command)
{
    if (!command)
        return;
    if (!(command->getCommandState() & UndoCommand::eDeInitialised)) {
        const bool wasEnabled = m_bEnabled.exchange(false);
        try {
            command->deInit();
        } catch (...) {
            // A failing de-initialisation must not keep the command alive.
        }
        m_bEnabled = wasEnabled;
    }
    delete command;
}

void UndoBuffer::destroy(CommandList& commands)
{
    while (!commands.empty()) {
        UndoCommand* command = commands.front();
        commands.pop_front();
        destroy(command);
    }
}

void UndoBuffer::doAsyncWork()
{
    for (;;) {
        lockCriticalSection();
        destroy(m_aDestroyQueue);
        const bool overLimit = m_iUsedMemory.load() > m_iMaxMemory.load() ||
                               static_cast<int64_t>(m_aUndoStack.size()) > m_iMaxNumUndos.load();
        if (!overLimit || m_aUndoStack.size() <= 1) {
            unlockCriticalSection();
            return;
        }
        // The oldest entry goes; the newest is never trimmed.
        UndoCommand* oldest = m_aUndoStack.back();
        m_aUndoStack.pop_back();
        destroy(oldest);
        const bool more = m_aUndoStack.size() > 1;
        unlockCriticalSection();
        if (!more)
            return;
    }
}

void UndoBuffer::waitForWorker()
{
    QZ_GP_DEBUG_ASSERT(!m_aLock.isOwnedByCurrentThread(), "Waiting for the undo worker while holding its lock");
    m_aWorker.waitIdle();
}

void UndoBuffer::reset()
{
    lockCriticalSection();
    if (isInAction()) {
        // Asked for from inside a command that is being performed, undone or
        // redone (the handling of UndoSyncError does so): that command stands
        // in the history, and destroying it now would pull it from under its
        // own feet. The history goes when the lock's outermost level is left.
        m_bResetPending = true;
    } else {
        resetNow();
    }
    unlockCriticalSection();
}

void UndoBuffer::resetNow()
{
    m_bResetPending = false;
    endSequence();
    destroy(m_aRedoStack);
    destroy(m_aUndoStack);
    // The open transaction stood on the undo stack (directly or inside the
    // outermost one) and is gone with it.
    m_pCurrentTransaction = nullptr;
}

void UndoBuffer::deInit()
{
    lockCriticalSection();
    endSequence();
    m_bActive = false;
    m_bEnabled = false;
    reset();
    unlockCriticalSection();
}

// ------------------------------------------------------------ transactions

bool UndoBuffer::enterTransaction(UndoTransaction* transaction)
{
    endSequence();
    transaction->setParentTransaction(m_pCurrentTransaction);
    transaction->setUndoBuffer(this);
    if (isInAction() || !m_bActive || !m_bEnabled) {
        doOwnedCommand(transaction);
        destroy(transaction);
        return false;
    }
    if (m_pCurrentTransaction) {
        doOwnedCommand(transaction);
        m_pCurrentTransaction->addSubCommand(transaction);
    } else if (!addCommand(transaction, true)) {
        return false; // refused and destroyed
    }
    m_pCurrentTransaction = transaction;
    return true;
}

bool UndoBuffer::enterTransaction(UndoSubscriber* subscriber, const char* name)
{
    endSequence();
    auto* transaction = new UndoTransaction();
    transaction->setSubscriber(subscriber);
    // Nested transactions stay unnamed: the entry is named after the outermost.
    if (!m_pCurrentTransaction)
        transaction->setName(name);
    return enterTransaction(transaction);
}

bool UndoBuffer::leaveTransaction()
{
    endSequence();
    if (m_pCurrentTransaction && !isInAction() && m_bActive && m_bEnabled) {
        m_pCurrentTransaction = m_pCurrentTransaction->getParentTransaction();
        return true;
    }
    return false;
}

void UndoBuffer::cancelTransaction()
{
    endSequence();
    // Without an open transaction there is nothing to cancel; undoing would
    // take back (and throw away) the user's previous edit.
    const bool wasOpen = m_pCurrentTransaction != nullptr;
    while (leaveTransaction()) {
    }
    if (!wasOpen || m_pCurrentTransaction)
        return;
    if (undoCommand()) {
        UndoCommand* cancelled = m_aRedoStack.front();
        m_aRedoStack.pop_front();
        destroy(cancelled);
    }
}

// --------------------------------------------------------------- sequences

bool UndoBuffer::isSequenceStart(const UndoCommand* command) const
{
    return command->isPartOfSequence() && !m_pCurrentSequence;
}

bool UndoBuffer::isSequenceEnd(const UndoCommand* command) const
{
    if (!m_pCurrentSequence || command == m_pCurrentSequence)
        return false;
    if (!command->isPartOfSequence())
        return true;
    if (m_pCurrentSequence->getNumSubCommands() > 0 &&
        !m_pCurrentSequence->getFirstSubCommand()->isPartOfSameSequence(command))
        return true;
    return false;
}

void UndoBuffer::startSequence(UndoCommand* command)
{
    auto* sequence = new UndoTransaction();
    sequence->setSubscriber(command->getSubscriber());
    sequence->setUndoBuffer(this);
    sequence->setName(command->getName().c_str());
    m_pCurrentSequence = sequence;
    if (!addCommand(sequence, true))
        m_pCurrentSequence = nullptr; // refused and destroyed
}

void UndoBuffer::addToSequence(UndoCommand* command)
{
    doOwnedCommand(command);
    if (m_pCurrentSequence->getNumSubCommands() > 1)
        destroy(m_pCurrentSequence->popLastInsertedSubCommand());
    m_pCurrentSequence->addSubCommand(command);
}

} // namespace QZ::PM
