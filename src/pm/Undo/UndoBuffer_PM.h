// The undo and redo history of one plug-in instance.
//
// Every undoable edit reaches the buffer as an UndoCommand, which the buffer
// performs and records; it takes recorded commands back and repeats them,
// groups the commands of one user action into a named transaction, and folds
// a run of like commands (a knob turned step by step) into one step that
// keeps only the first and the latest. The history is bounded by a number of
// entries and a memory budget; its own queue on the process's workers trims
// the oldest entries and destroys discarded commands away from the editing
// thread.
//
// Locking: every operation that reads or changes the stacks, the open
// transaction or the open sequence expects the caller to hold the buffer's
// recursive lock (lockCriticalSection, a rack blocker in a mode with the undo
// lock, or a TransactionHelper); reset, deInit, doAsyncWork and the
// destructor take it themselves. The undo lock is always taken before the
// rack's read/write lock.
#pragma once

#include "gp/src/Common/AtomicCounter_GP.h"
#include "gp/src/Common/CriticalSection_GP.h"
#include "gp/src/Common/ThreadPool_GP.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>

namespace QZ::PM {

class UndoCommand;
class UndoSubscriber;
class UndoTransaction;
class UndoUpdateTarget;

class UndoBuffer {
public:
    using CommandList = std::deque<UndoCommand*>;

    static constexpr int64_t kDefaultMaxMemory = 1048576; // bytes
    static constexpr int32_t kDefaultMaxNumUndos = 100000;

    UndoBuffer();
    // Lets the worker run its last pass (it empties the destroy queue) and
    // stops it, then drops the whole history under the lock.
    virtual ~UndoBuffer();
    UndoBuffer(const UndoBuffer&) = delete;
    UndoBuffer& operator=(const UndoBuffer&) = delete;

    // Each sends one update event to the update targets.
    virtual void onDo();
    virtual void onUnDo();
    virtual void onReDo();
    virtual void onAddCommand();

    // ---- configuration and state
    void setEnabled(bool enabled) { m_bEnabled = enabled; }
    bool getEnabled() const { return m_bEnabled; }
    void setThrowExceptions(bool throwExceptions) { m_bThrowExceptions = throwExceptions; }
    bool getThrowExceptions() const { return m_bThrowExceptions; }
    // Store the limit and wake the worker, which trims at its next run.
    void setMaxNumUndos(int32_t maxNumUndos);
    void setMaxMemoryConsumption(int64_t bytes);
    int32_t getMaxNumUndos() const { return m_iMaxNumUndos; }
    int64_t getMaxMemoryConsumption() const { return m_iMaxMemory; }
    void popOldUndos();
    int64_t getUsedMemory() const { return m_iUsedMemory.load(); }
    // Commands add their size when initialised and subtract it when
    // de-initialised; the total never falls below 0.
    void addUsedMemory(int64_t delta);
    bool isInAction() const { return m_aInAction.get() != 0; }
    void setIsInAction(bool inAction);
    bool isActive() const { return m_bActive; }

    bool canUndo() const { return !m_aUndoStack.empty(); }
    bool canRedo() const { return !m_aRedoStack.empty(); }
    // Only when the stack is not empty.
    UndoCommand* getUndoTop() const { return m_aUndoStack.front(); }
    UndoCommand* getRedoTop() const { return m_aRedoStack.front(); }
    // The name of the step that undo (redo) would take; empty when there is none.
    const std::string& getCurrentUndoName() const;
    const std::string& getCurrentRedoName() const;
    int32_t getNumUndos() const { return static_cast<int32_t>(m_aUndoStack.size()); }
    int32_t getNumRedos() const { return static_cast<int32_t>(m_aRedoStack.size()); }
    const CommandList& getUndoStack() const { return m_aUndoStack; }
    const CommandList& getRedoStack() const { return m_aRedoStack; }
    UndoTransaction* getCurrentTransaction() const { return m_pCurrentTransaction; }
    UndoTransaction* getCurrentSequence() const { return m_pCurrentSequence; }
    void updateSubscribersSavePoint() {}

    // ---- lock and notification
    void lockCriticalSection();
    // Leaves one level; when the depth returns to 0, sends event 11309 after
    // the lock has been left.
    void unlockCriticalSection();
    QZ::GP::CriticalSection& getCriticalSection() { return m_aLock; }
    bool isCriticalSectionLocked() const { return m_aLockDepth.get() != 0; }
    int32_t checkIfLocked() const { return m_aLockDepth.get(); }
    // Targets are not owned. Removing waits for a delivery in progress on
    // another thread, so a target may be deleted once it is removed.
    void addUpdateEventTarget(UndoUpdateTarget* target);
    void removeUpdateEventTarget(UndoUpdateTarget* target);
    void sendEvent(uint32_t id);

    // ---- recording and performing
    // Hands a new command to the buffer, which owns it in every case (also
    // when this throws). Returns true when the command was recorded.
    // Throws UndoSyncError when a command arrives while another one is being
    // performed and exceptions are switched on.
    bool addCommand(UndoCommand* command, bool log);
    // Performs one command without recording it (init, then do).
    bool doCommand(UndoCommand* command);
    // Performs the undo stack's front command again.
    bool doCommand();
    bool undoCommand();
    bool redoCommand();
    void addToUndoStack(UndoCommand* command);
    static void exchangeCommand(CommandList& to, CommandList& from);
    void flushRedo();
    // De-initialises the command (with recording switched off) unless it is
    // already, then deletes it; exceptions of the de-initialisation are dropped.
    void destroy(UndoCommand* command);
    void destroy(CommandList& commands);
    // The worker's run: empties the destroy queue and trims to the limits.
    void doAsyncWork();
    // Drops the whole history and any open transaction. Asked for while a
    // command is being performed, undone or redone, it takes effect when the
    // lock's outermost level is left.
    void reset();
    bool isResetPending() const { return m_bResetPending; }
    // Inactive and disabled, history empty.
    void deInit();

    // Waits until the worker has served every request given so far. The
    // worker needs the lock: never call this while holding it.
    void waitForWorker();

    // ---- transactions
    bool enterTransaction(UndoTransaction* transaction);
    bool enterTransaction(UndoSubscriber* subscriber, const char* name);
    bool leaveTransaction();
    void cancelTransaction();

    // ---- sequences
    void startSequence(UndoCommand* command);
    void addToSequence(UndoCommand* command);
    bool isSequenceStart(const UndoCommand* command) const;
    bool isSequenceEnd(const UndoCommand* command) const;
    void endSequence() { m_pCurrentSequence = nullptr; }
    void endSequenceIf()
    {
        if (m_pCurrentSequence)
            m_pCurrentSequence = nullptr;
    }

private:
    bool recording(bool log) const;
    // Undo (true) or redo (false) of the front command of the stack.
    bool stepHistory(bool undo);
    // Destroys the command and passes the exception on: the buffer owns every
    // command handed to it, also when its performance throws.
    [[noreturn]] void destroyAndRethrow(UndoCommand* command);
    // doCommand for a command the buffer owns: when it throws, the command is
    // destroyed and the exception passed on.
    bool doOwnedCommand(UndoCommand* command);
    void removeFromUndoStack(UndoCommand* command);
    // Ends the open sequence and, when it holds nothing, takes it out of the
    // history again and destroys it.
    void dropEmptySequence();
    // reset's work; the caller holds the lock.
    void resetNow();

    QZ::GP::WorkQueue m_aWorker{"the undo buffer's trimming", [this] { doAsyncWork(); }};
    CommandList m_aDestroyQueue;
    CommandList m_aUndoStack; // front: newest
    CommandList m_aRedoStack; // front: undone last
    QZ::GP::AtomicCounter m_aInAction; // > 0 while a command is performed, undone or redone
    UndoTransaction* m_pCurrentTransaction = nullptr;
    UndoTransaction* m_pCurrentSequence = nullptr;
    std::atomic<int64_t> m_iUsedMemory{0};
    // Limits are read by the worker and may be set by a thread that does not
    // hold the lock.
    std::atomic<int64_t> m_iMaxMemory{kDefaultMaxMemory};
    std::atomic<int32_t> m_iMaxNumUndos{kDefaultMaxNumUndos};
    // Flags read by the worker while it destroys commands.
    std::atomic<bool> m_bActive{true};
    std::atomic<bool> m_bEnabled{false};
    std::set<UndoUpdateTarget*> m_aUpdateTargets;
    // Guards the targets on its own: 11309 is sent after the undo lock is left.
    std::recursive_mutex m_aTargetsLock;
    QZ::GP::CriticalSection m_aLock; // recursive
    QZ::GP::AtomicCounter m_aLockDepth; // entries not yet left, over all threads
    bool m_bThrowExceptions = false;
    bool m_bResetPending = false; // a reset waits for the command under way; under the lock
};

} // namespace QZ::PM
