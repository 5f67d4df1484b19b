/*
 * Finds the menu host behind a database, or null when its UI database does not implement the
 * interface.
 */
#include "src/gui/Assignment/ModulatorMenuHost_GUI.h"

#include "src/database/Database_DB.h"
#include "src/database/UIDatabaseBase_DB.h"

namespace QZ::VANE::GUI {

ModulatorMenuHost* ModulatorMenuHost::of(QZ::VANE::DB::Database* database)
{
    return database ? dynamic_cast<ModulatorMenuHost*>(database->getUIDatabase()) : nullptr;
}

} // namespace QZ::VANE::GUI
