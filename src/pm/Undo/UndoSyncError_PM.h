// The undo buffer's exception: a command arrived while another command was
// being performed. Carries the display name of the command that arrived.
#pragma once

#include <string>
#include <utility>

namespace QZ::PM {

class UndoSyncError {
public:
    explicit UndoSyncError(std::string commandName) : m_aCommandName(std::move(commandName)) {}
    const std::string& getCommandName() const { return m_aCommandName; }

private:
    std::string m_aCommandName;
};

} // namespace QZ::PM
