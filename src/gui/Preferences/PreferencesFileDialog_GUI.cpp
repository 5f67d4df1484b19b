/*
 * Passes a dialog request on to the UI database, whose askForName takes over the callback.
 */
#include "src/gui/Preferences/PreferencesFileDialog_GUI.h"

#include "src/database/Database_DB.h"
#include "src/database/UIDatabaseKV_DB.h"

namespace QZ::VANE::GUI {

bool openPreferencesFileDialog(QZ::VANE::DB::Database* database, const char* caption,
                               QZ::UIA::FileDialog::eFileAction action, QZ::GP::FileTypeHandle type,
                               const std::string& startFolder, tChosenPath chosen)
{
    // A null database or another kind of UI database ends as null here, so the result is false and
    // chosen is never called.
    auto* ui = dynamic_cast<QZ::VANE::DB::UIDatabaseKV*>(database ? database->getUIDatabase() : nullptr);
    return ui != nullptr && ui->askForName(action, caption, type, startFolder, std::move(chosen));
}

} // namespace QZ::VANE::GUI
