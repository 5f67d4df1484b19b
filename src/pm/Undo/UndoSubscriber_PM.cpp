#include "src/pm/Undo/UndoSubscriber_PM.h"

#include "src/pm/Undo/UndoBuffer_PM.h"
#include "src/pm/Undo/UndoTransaction_PM.h"

#include <memory>

namespace QZ::PM {

UndoSubscriber::~UndoSubscriber() = default;

bool UndoSubscriber::addUndoCommand(UndoCommand* command)
{
    UndoBuffer* buffer = getUndoBuffer();
    command->setSubscriber(this);
    if (buffer == nullptr) {
        // Nothing to record into: the edit takes effect and the command goes,
        // as in a buffer that is switched off.
        std::unique_ptr<UndoCommand> owned(command);
        if (owned->init())
            owned->doCommand();
        owned->deInit();
        return false;
    }
    return buffer->addCommand(command, m_bLogActionsIntoUndoBuffer);
}

void UndoSubscriber::recordUndoCommand(UndoCommand* command)
{
    try {
        addUndoCommand(command);
    } catch (...) {
        if (UndoBuffer* buffer = getUndoBuffer())
            buffer->reset();
    }
}

bool UndoSubscriber::startUndoTransaction(const char* name)
{
    if (!m_bLogActionsIntoUndoBuffer)
        return false;
    return getUndoBuffer()->enterTransaction(this, name);
}

bool UndoSubscriber::startUndoTransaction(UndoTransaction* transaction, const char* name)
{
    if (!m_bLogActionsIntoUndoBuffer) {
        // Handed over like every command: with logging off it has nothing to
        // do and nobody else would free it.
        delete transaction;
        return false;
    }
    transaction->setName(name);
    return getUndoBuffer()->enterTransaction(transaction);
}

bool UndoSubscriber::endUndoTransaction()
{
    if (!m_bLogActionsIntoUndoBuffer)
        return false;
    return getUndoBuffer()->leaveTransaction();
}

void UndoSubscriber::cancelUndoTransaction()
{
    if (m_bLogActionsIntoUndoBuffer)
        getUndoBuffer()->cancelTransaction();
}

void UndoSubscriber::setSavePoint()
{
    UndoBuffer* buffer = getUndoBuffer();
    m_pSavePoint = buffer->canUndo() ? buffer->getUndoTop() : nullptr;
}

void UndoSubscriber::checkSavePoint()
{
    UndoBuffer* buffer = getUndoBuffer();
    if (buffer->canUndo() && buffer->getUndoTop()->getSubscriber() == this)
        m_bAtSavedPoint = buffer->getUndoTop() == m_pSavePoint;
}

} // namespace QZ::PM
