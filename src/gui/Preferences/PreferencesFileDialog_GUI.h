// The file and folder dialogs of the preference pages: shown over the
// editor's main window without a loop of their own (the host keeps
// running); nothing (false) without an open window.
#pragma once

#include "gp/src/Files/FileTypeManager_GP.h"
#include "uia/src/Services/FileDialog_UIA.h"

#include <functional>
#include <string>

namespace QZ::VANE::DB {
class Database;
}

namespace QZ::VANE::GUI {

// What hears the chosen full name (folder actions: the folder).
using tChosenPath = std::function<void(const std::string&)>;

// Shows the dialog with the caption, starting in startFolder (may be empty)
// and, when type is valid, offering only that type. Once the user confirms,
// chosen hears the name; a cancel calls nothing. False when nothing could be
// shown (no open window, another chooser up).
bool openPreferencesFileDialog(QZ::VANE::DB::Database* database, const char* caption,
                               QZ::UIA::FileDialog::eFileAction action, QZ::GP::FileTypeHandle type,
                               const std::string& startFolder, tChosenPath chosen);

} // namespace QZ::VANE::GUI
