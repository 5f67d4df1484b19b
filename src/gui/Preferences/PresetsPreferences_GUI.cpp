/*
 * Shows the two preset folders in labels and lets the user pick others. A click reaches
 * onControlEvent, which asks for a folder through selectDirectory. The rest of the work sits in
 * the lambda passed along: it runs once the user has confirmed, stores the folder, makes the
 * affected database object start over and refreshes the labels through updateButtonStates.
 */
#include "src/gui/Preferences/PresetsPreferences_GUI.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"

#include "gp/src/Common/Registry_GP.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/LocalPresetsDB_DB.h"
#include "src/gui/Preferences/PreferenceValues_GUI.h"
#include "src/gui/Preferences/PreferencesFileDialog_GUI.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Undo/UndoBuffer_PM.h"
#include "xgl/src/Controls/TextPanelControl_XGL.h"

namespace QZ::VANE::GUI {


PresetsPreferences::~PresetsPreferences() { removeAllControls(); }

bool PresetsPreferences::init()
{
    if (!isInitialized()) {
        if (!QZ::XGL::Form::init())
            return false;
        for (uint32_t id : {eChooseBankFolder, eChooseComponentFolder})
            if (QZ::XGL::Control* control = getControl(id))
                control->addEventListener(this);
    }
    updateButtonStates();
    return true;
}

void PresetsPreferences::updateButtonStates()
{
    QZ::VANE::DB::Database* database = getDatabasePtr();
    QZ::PM::MGR::BankManager* banks = database ? database->getBankManager() : nullptr;
    // The bank manager also supplies the preference key of its folder; without it neither label is
    // touched.
    if (banks == nullptr)
        return;
    // The folder in use, whether the user chose it or it is the user's own
    // bank folder (the preference until the banks are loaded).
    if (auto* label = dynamic_cast<QZ::XGL::TextPanelControl*>(getControl(eBankFolder)))
        label->setText(banks->getBankDirectory().isEmpty() ? readStringPreference(banks->getRegistryKeyPresetManagerDirectory())
                                                          : banks->getBankDirectory().getFull());
    if (auto* label = dynamic_cast<QZ::XGL::TextPanelControl*>(getControl(eComponentFolder)))
        label->setText(readStringPreference(kComponentPresetsKey));
}

void PresetsPreferences::setVisible(bool visible)
{
    // Refreshed before the base class shows the page, so it does not appear with old folder names.
    updateButtonStates();
    QZ::XGL::Form::setVisible(visible);
}

void PresetsPreferences::invalidate(uint32_t aspects)
{
    updateButtonStates();
    QZ::XGL::Form::invalidate(aspects);
}

// Fills the labels that init had to leave alone if no database was set by then.
void PresetsPreferences::onDatabaseSet() { updateButtonStates(); }

bool PresetsPreferences::selectDirectory(const char* caption, tChosenPath chosen)
{
    return openPreferencesFileDialog(getDatabasePtr(), caption, QZ::UIA::FileDialog::eChooseFolder,
                                     QZ::GP::FileTypeHandle(), "", std::move(chosen));
}

void PresetsPreferences::chooseBankFolder()
{
    // Checked before asking, so that no dialog opens whose answer could not be used.
    if (getDatabasePtr() == nullptr || getDatabasePtr()->getBankManager() == nullptr)
        return;
    selectDirectory("Select preset banks directory", [this](const std::string& folder) {
        // Looked up again because the host keeps running while the dialog is open, and the
        // database or its bank manager may be gone by the time the user confirms.
        QZ::VANE::DB::Database* database = getDatabasePtr();
        QZ::PM::MGR::BankManager* banks = database ? database->getBankManager() : nullptr;
        if (banks == nullptr)
            return;
        // loadDefaultDirectory below takes no folder argument, so the new folder has to be in the
        // store before that call.
        writeStringPreference(banks->getRegistryKeyPresetManagerDirectory(), folder);
        // The history names presets of the banks that are about to go.
        if (QZ::PM::UndoBuffer* undo = database->getUndoBuffer()) {
            // The buffer is locked just for the reset and released before the banks load, so the
            // reload does not run under this lock.
            undo->lockCriticalSection();
            undo->reset();
            undo->unlockCriticalSection();
        }
        banks->loadDefaultDirectory();
        // Needed in addition to the refresh in onControlEvent, which does not wait for the user's
        // choice.
        updateButtonStates();
    });
}

void PresetsPreferences::chooseComponentFolder()
{
    if (getDatabasePtr() == nullptr)
        return;
    selectDirectory("Select component templates directory", [this](const std::string& folder) {
        QZ::VANE::DB::Database* database = getDatabasePtr();
        if (database == nullptr)
            return;
        // Stored before the reset, so that presets read afterwards can come from the new folder.
        writeStringPreference(kComponentPresetsKey, folder);
        if (QZ::VANE::DB::ComponentsDatabase* components = database->getComponentsDatabase())
            components->getLocalPresetsDB()->reset();
        updateButtonStates();
    });
}

bool PresetsPreferences::onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData*)
{
    if (event != QZ::XGL::eCtlValueChanged)
        return false;
    if (controlID == eChooseBankFolder)
        chooseBankFolder();
    else if (controlID == eChooseComponentFolder)
        chooseComponentFolder();
    updateButtonStates();
    return true;
}

} // namespace QZ::VANE::GUI
