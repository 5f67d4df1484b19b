/*
 * Brackets a user action with the undo buffer's lock and, for a logging subscriber, a transaction.
 */
#include "src/pm/Undo/TransactionHelper_PM.h"

#include "src/pm/Undo/UndoBuffer_PM.h"
#include "src/pm/Undo/UndoSubscriber_PM.h"

namespace QZ::PM {

TransactionHelper::TransactionHelper(UndoSubscriber* subscriber, const char* name)
    : m_pSubscriber(subscriber), m_pBuffer(subscriber->getUndoBuffer())
{
    UndoBuffer* buffer = m_pBuffer;
    if (buffer == nullptr)
        return;
    buffer->lockCriticalSection();
    if (m_pSubscriber->getLogActionsIntoUndoBuffer()) {
        try {
            m_bOpened = buffer->enterTransaction(m_pSubscriber, name);
        } catch (...) {
            // A constructor that throws gets no destructor call, so the lock has to be released
            // here.
            buffer->unlockCriticalSection();
            throw;
        }
    }
}

TransactionHelper::~TransactionHelper()
{
    UndoBuffer* buffer = m_pBuffer;
    if (buffer == nullptr)
        return;
    if (m_bOpened)
        buffer->leaveTransaction();
    buffer->unlockCriticalSection();
}

void TransactionHelper::cancel()
{
    if (m_bOpened) {
        // This closes the outer transactions too, then undoes the whole entry; clearing the flag
        // keeps the destructor from leaving a transaction again.
        m_pBuffer->cancelTransaction();
        m_bOpened = false;
    }
}

} // namespace QZ::PM
