/*
 * Swaps an amount with the database, so one routine serves do, undo and redo without looking at
 * the direction.
 */
#include "src/database/SetModulationConnectionAction_DB.h"

namespace QZ::VANE::DB {

ModulationDatabase::SetModulationConnectionAction::SetModulationConnectionAction(ModulationDatabase* database,
                                                                                COMP::Modulator* modulator,
                                                                                COMP::ParameterBase* target,
                                                                                float amount)
    : m_pDatabase(database)
    , m_pModulator(modulator)
    , m_pTarget(target)
    , m_fAmount(amount)
{
    setName(amount != 0.0f ? "Set Modulation Connection" : "Remove Modulation Connection");
}

bool ModulationDatabase::SetModulationConnectionAction::traverseCommand(bool, eCommand)
{
    // Starts at 0, so a lookup that writes nothing leaves 0 to be stored. Changing 0.2 to 0.5
    // stores 0.2, and the next traversal applies 0.2 and stores 0.5.
    float before = 0.0f;
    m_pDatabase->findConnection(m_pModulator, m_pTarget, before);
    m_pDatabase->internalSetModulationConnection(m_pModulator, m_pTarget, m_fAmount);
    m_fAmount = before;
    return true;
}

bool ModulationDatabase::SetModulationConnectionAction::isPartOfSameSequence(const QZ::PM::UndoCommand* other) const
{
    // The ID must match before the cast below, which checks nothing itself. Comparing names keeps
    // a removal out of a run of sets.
    if (other == nullptr || other->getSequenceID() != kSequenceID || other->getName() != getName())
        return false;
    const auto* same = static_cast<const SetModulationConnectionAction*>(other);
    return same->m_pModulator == m_pModulator && same->m_pTarget == m_pTarget;
}

} // namespace QZ::VANE::DB
