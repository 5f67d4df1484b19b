// The file and folder dialogs of the preference pages: run modally over the
// editor's main window; nothing (false) without an open window.
#pragma once

#include "gp/src/Files/FileTypeManager_GP.h"
#include "uia/src/Services/FileDialog_UIA.h"

#include <string>

namespace QZ::VANE::DB {
class Database;
}

namespace QZ::VANE::GUI {

// Runs the dialog with the caption, starting in startFolder (may be empty)
// and, when type is valid, offering only that type. On confirmation the
// chosen full name (folder actions: the folder) goes to path and the
// answer is true; a cancel or no window answers false.
bool runPreferencesFileDialog(QZ::VANE::DB::Database* database, const char* caption,
                              QZ::UIA::FileDialog::eFileAction action, QZ::GP::FileTypeHandle type,
                              const std::string& startFolder, std::string& path);

} // namespace QZ::VANE::GUI
