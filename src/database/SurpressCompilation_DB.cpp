/*
 * Steps the rack's suppression up or down and reports a structure change once compiling is
 * possible.
 */
#include "src/database/SurpressCompilation_DB.h"

#include "src/database/Rack_DB.h"

namespace QZ::VANE::DB {

SurpressCompilation::SurpressCompilation(Rack* rack, bool suppress) : m_pRack(rack), m_bSuppress(suppress)
{
    setName("Suppress Compilation");
}

bool SurpressCompilation::traverseCommand(bool forward, eCommand)
{
    // Suppressing gives 1 forward and -1 on undo; lifting gives the reverse.
    m_pRack->changeRecompilationSuppression(m_bSuppress == forward ? 1 : -1);
    if (m_pRack->canCompile())
        m_pRack->onStructureChange(true);
    return true;
}

} // namespace QZ::VANE::DB
