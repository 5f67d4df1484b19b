// Runs one named user action as one undo step: holds the undo buffer's lock
// for the whole action and keeps a transaction open in it, closed before the
// lock is released.
#pragma once

namespace QZ::PM {

class UndoBuffer;
class UndoSubscriber;

class TransactionHelper {
public:
    // Takes the lock of the subscriber's undo buffer, then, when the
    // subscriber logs into the buffer, opens a transaction with that name.
    // A subscriber without undo buffer gets neither lock nor transaction.
    TransactionHelper(UndoSubscriber* subscriber, const char* name);
    // Leaves the transaction it opened (if any, and not cancelled), then
    // releases the lock.
    ~TransactionHelper();
    TransactionHelper(const TransactionHelper&) = delete;
    TransactionHelper& operator=(const TransactionHelper&) = delete;

    // Takes back everything done so far in the action; the transaction leaves
    // the history. The destructor still releases the lock.
    void cancel();

private:
    UndoSubscriber* m_pSubscriber;
    UndoBuffer* m_pBuffer; // the one locked, kept for the release
    // Whether this helper opened a transaction: only then does it leave one,
    // so that a refused opening (recording off) never closes an outer
    // helper's transaction.
    bool m_bOpened = false;
};

} // namespace QZ::PM
