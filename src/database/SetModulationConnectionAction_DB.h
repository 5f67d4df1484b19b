// The undoable change of one modulation connection. Every traversal (do,
// undo, redo) applies the stored amount and keeps the amount it replaced, so
// undo brings back the earlier state, the absence of the connection included.
// Consecutive changes of the same connection with the same name form one
// undo step (dragging an amount control undoes at once).
#pragma once

#include "src/database/ModulationDatabase_DB.h"
#include "src/pm/Undo/UndoCommand_PM.h"

namespace QZ::VANE::DB {

class ModulationDatabase::SetModulationConnectionAction : public QZ::PM::UndoCommand {
public:
    static constexpr int32_t kSequenceID = 18005;

    // Named "Set Modulation Connection", or "Remove Modulation Connection"
    // for an amount of 0.
    SetModulationConnectionAction(ModulationDatabase* database, COMP::Modulator* modulator,
                                  COMP::ParameterBase* target, float amount);

    bool traverseCommand(bool forward, eCommand what) override;
    bool isPartOfSequence() const override { return true; }
    bool isPartOfSameSequence(const QZ::PM::UndoCommand* other) const override;
    int32_t getSequenceID() const override { return kSequenceID; }

private:
    ModulationDatabase* m_pDatabase;
    COMP::Modulator* m_pModulator;
    COMP::ParameterBase* m_pTarget;
    float m_fAmount;
};

} // namespace QZ::VANE::DB
