/*
 * Ignores the direction, since exchanging the same two matrices again undoes itself.
 */
#include "src/database/ClearMatrixAction_DB.h"

namespace QZ::VANE::DB {

bool ModulationDatabase::ClearMatrixAction::traverseCommand(bool, eCommand)
{
    m_pDatabase->swapMatrix(m_aMatrix);
    return true;
}

} // namespace QZ::VANE::DB
