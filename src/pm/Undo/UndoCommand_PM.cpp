/*
 * Drives a command through its life: each public step runs one overridable hook, then notes the
 * outcome in the state bits, the done flag or the buffer's memory total. The default hooks accept
 * everything and change nothing. When a hook throws, the rest of its step is skipped.
 */
#include "src/pm/Undo/UndoCommand_PM.h"

#include "src/pm/Undo/UndoBuffer_PM.h"

#include <algorithm>

namespace QZ::PM {

UndoCommand::~UndoCommand() = default;

bool UndoCommand::traverseCommand(bool, eCommand)
{
    return true;
}

bool UndoCommand::implInit()
{
    return true;
}

bool UndoCommand::implDeInit()
{
    return true;
}

bool UndoCommand::isPartOfSequence() const
{
    return false;
}

bool UndoCommand::isPartOfSameSequence(const UndoCommand*) const
{
    return false;
}

int32_t UndoCommand::getSequenceID() const
{
    return -1;
}

int64_t UndoCommand::getUsedMemory() const
{
    return kPlainCommandMemory;
}

bool UndoCommand::init()
{
    const bool result = implInit();
    m_iCommandState |= eInitialised;
    // The zero check keeps a repeated init from counting twice: a plain command adds 28, and
    // deInit takes 28 back.
    if (m_pUndoBuffer && m_iAccountedMemory == 0) {
        m_iAccountedMemory = std::max<int64_t>(0, getUsedMemory());
        m_pUndoBuffer->addUsedMemory(m_iAccountedMemory);
    }
    return result;
}

bool UndoCommand::deInit()
{
    const bool result = implDeInit();
    m_iCommandState |= eDeInitialised;
    // Only what init added is taken back: a command that was never
    // initialised (its init threw) must not lower the others' total.
    if (m_pUndoBuffer && m_iAccountedMemory != 0) {
        m_pUndoBuffer->addUsedMemory(-m_iAccountedMemory);
        m_iAccountedMemory = 0;
    }
    return result;
}

bool UndoCommand::doCommand()
{
    const bool result = traverseCommand(true, eDo);
    m_iCommandState |= ePerformed;
    m_bDone = true;
    return result;
}

bool UndoCommand::undoCommand()
{
    const bool result = traverseCommand(false, eUndo);
    // Bits accumulate: after init, do and undo the state is 0x0F, and a redo leaves it so; m_bDone
    // tells which way the last step went.
    m_iCommandState |= eTakenBack;
    m_bDone = false;
    return result;
}

bool UndoCommand::redoCommand()
{
    const bool result = traverseCommand(true, eRedo);
    m_iCommandState |= ePerformed;
    m_bDone = true;
    return result;
}

} // namespace QZ::PM
