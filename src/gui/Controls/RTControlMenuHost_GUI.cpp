/*
 * Finds the menu interface with a run-time cast; a null database or a UI part lacking it gives
 * null.
 */
#include "src/gui/Controls/RTControlMenuHost_GUI.h"

#include "src/database/Database_DB.h"
#include "src/database/UIDatabaseBase_DB.h"

namespace QZ::VANE::GUI {

RTControlMenuHost* RTControlMenuHost::of(QZ::VANE::DB::Database* database)
{
    return database ? dynamic_cast<RTControlMenuHost*>(database->getUIDatabase()) : nullptr;
}

} // namespace QZ::VANE::GUI
