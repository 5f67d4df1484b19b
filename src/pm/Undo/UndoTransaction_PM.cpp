/*
 * Makes a list of owned sub-commands act as one command. Undo and de-initialisation walk the list
 * backwards, redo walks it forwards. De-initialising leaves the sub-commands in the list;
 * destroySubCommands, which the destructor calls, deletes them.
 */
#include "src/pm/Undo/UndoTransaction_PM.h"

namespace QZ::PM {

UndoTransaction::~UndoTransaction()
{
    destroySubCommands();
}

bool UndoTransaction::traverseCommand(bool, eCommand what)
{
    switch (what) {
    case eUndo:
        return undoSubCommands();
    case eRedo:
        return redoSubCommands();
    default:
        return true;
    }
}

bool UndoTransaction::implDeInit()
{
    return deInitSubCommands();
}

void UndoTransaction::addSubCommand(UndoCommand* command)
{
    m_aSubCommands.push_back(command);
}

UndoCommand* UndoTransaction::popLastInsertedSubCommand()
{
    if (m_aSubCommands.empty())
        return nullptr;
    UndoCommand* last = m_aSubCommands.back();
    m_aSubCommands.pop_back();
    return last;
}

bool UndoTransaction::undoSubCommands()
{
    // Later edits may build on earlier ones. With A, B, C, a failure in B leaves C undone and A
    // untouched.
    for (auto it = m_aSubCommands.rbegin(); it != m_aSubCommands.rend(); ++it)
        if (!(*it)->undoCommand())
            return false;
    return true;
}

bool UndoTransaction::redoSubCommands()
{
    for (UndoCommand* command : m_aSubCommands)
        if (!command->redoCommand())
            return false;
    return true;
}

bool UndoTransaction::deInitSubCommands()
{
    // A sub-command whose deInit returned false already carries the bit, so a second call skips it
    // and goes on.
    for (auto it = m_aSubCommands.rbegin(); it != m_aSubCommands.rend(); ++it)
        if (!((*it)->getCommandState() & eDeInitialised) && !(*it)->deInit())
            return false;
    return true;
}

void UndoTransaction::destroySubCommands()
{
    std::vector<UndoCommand*> commands;
    // Emptied before any deletion, so a further call finds nothing to delete twice.
    commands.swap(m_aSubCommands);
    for (UndoCommand* command : commands) {
        try {
            if (!(command->getCommandState() & eDeInitialised))
                command->deInit();
        } catch (...) {
            // A failing de-initialisation must not keep the others alive.
        }
        delete command;
    }
}

} // namespace QZ::PM
