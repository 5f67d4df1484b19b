#include "src/gui/Preferences/PreferencesFileDialog_GUI.h"

#include "src/database/Database_DB.h"
#include "src/database/UIDatabaseBase_DB.h"

namespace QZ::VANE::GUI {

bool runPreferencesFileDialog(QZ::VANE::DB::Database* database, const char* caption,
                              QZ::UIA::FileDialog::eFileAction action, QZ::GP::FileTypeHandle type,
                              const std::string& startFolder, std::string& path)
{
    QZ::VANE::DB::UIDatabaseBase* ui = database ? database->getUIDatabase() : nullptr;
    if (ui == nullptr || !ui->hasOpenWindow())
        return false;
    QZ::UIA::FileDialog dialog;
    dialog.setCaption(caption);
    if (type)
        dialog.addTypeFilter(QZ::GP::FileTypeGroupHandle(type));
    QZ::GP::FileName start;
    if (!startFolder.empty() && start.trySetFull(startFolder))
        dialog.setInitialFileOrDirectory(start);
    if (!dialog.doModal(action, nullptr))
        return false;
    path = action == QZ::UIA::FileDialog::eChooseFolder ? dialog.getFileName().getPath() : dialog.getFileName().getFull();
    return true;
}

} // namespace QZ::VANE::GUI
