// The undoable emptying of the modulation matrix: every traversal exchanges
// the matrix with the one the command keeps, so the first empties it and
// undo brings every connection back.
#pragma once

#include "src/database/ModulationDatabase_DB.h"
#include "src/pm/Undo/UndoCommand_PM.h"

namespace QZ::VANE::DB {

class ModulationDatabase::ClearMatrixAction : public QZ::PM::UndoCommand {
public:
    explicit ClearMatrixAction(ModulationDatabase* database) : m_pDatabase(database) {}

    bool traverseCommand(bool forward, eCommand what) override;

private:
    ModulationDatabase* m_pDatabase;
    ModulationMatrix m_aMatrix;
};

} // namespace QZ::VANE::DB
