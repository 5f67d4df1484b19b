// A command made of sub-commands: a named multi-step user action, or a
// sequence of like commands. The sub-commands are performed one by one as
// they arrive; the transaction undoes and redoes them together.
#pragma once

#include "src/pm/Undo/UndoCommand_PM.h"

#include <vector>

namespace QZ::PM {

class UndoTransaction : public UndoCommand {
public:
    UndoTransaction() = default;
    // Destroys the sub-commands (destroySubCommands).
    ~UndoTransaction() override;

    // 1 (undo) undoes the sub-commands, 2 (redo) redoes them; 0 (do) touches
    // nothing, the sub-commands were performed as they were added.
    bool traverseCommand(bool forward, eCommand what) override;
    bool implDeInit() override;

    // Takes ownership.
    void addSubCommand(UndoCommand* command);
    // Removes the last sub-command from the list without destroying it.
    UndoCommand* popLastInsertedSubCommand();
    // Only when there is at least one sub-command.
    UndoCommand* getFirstSubCommand() const { return m_aSubCommands.front(); }
    UndoCommand* getLastInsertedSubCommand() const { return m_aSubCommands.back(); }
    int32_t getNumSubCommands() const { return static_cast<int32_t>(m_aSubCommands.size()); }

    // From the last to the first; stops at the first failure with false.
    bool undoSubCommands();
    // From the first to the last; stops at the first failure with false.
    bool redoSubCommands();
    // From the last to the first; stops at the first failure with false.
    bool deInitSubCommands();
    // From the first to the last: de-initialises each sub-command that is not
    // yet, then deletes it; the list is emptied.
    void destroySubCommands();

private:
    std::vector<UndoCommand*> m_aSubCommands; // owned, in order of arrival
};

} // namespace QZ::PM
