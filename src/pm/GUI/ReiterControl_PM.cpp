/*
 * Shows the selected bank's number and name and turns the tab's button events into calls on the
 * bank manager or the selected bank. The display reads the manager through the attached bank view,
 * so without setBankView() the fields are not written. Refresh and compare need only the manager,
 * append starts a drag, and the other buttons need both a bank and the form.
 */
#include "src/pm/GUI/ReiterControl_PM.h"

#include "src/pm/GUI/BankControl_PM.h"
#include "src/pm/GUI/BankViewModel_PM.h"
#include "src/pm/GUI/PresetManagerForm_PM.h"
#include "src/pm/GUI/SavePresetSwitch_PM.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/PresetCollection_PM.h"
#include "uia/src/Events/DragDropManager_UIA.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"

namespace QZ::PM::GUI {

void ReiterControl::onInit(QZ::XGL::Form* form)
{
    BrowserSubForm::onInit(form);
    // The append button reaches the bank manager through this pointer; without it, its
    // appendPreset() returns at once.
    if (auto* append = getSub<SavePresetSwitch>(getAppendID()))
        append->setPresetManagerForm(getPresetManagerForm());
}

void ReiterControl::invalidate(uint32_t aspects)
{
    MGR::BankManager* manager = m_pBankView != nullptr ? m_pBankView->getBankManager() : nullptr;
    if (getEmbeddedForm() != nullptr && manager != nullptr) {
        // Bank numbers count from 0 inside and from 1 on screen, so bank 0 shows as "1".
        setFieldText(getCurrentBankNumberID(), std::to_string(manager->getSelectedBankNumber() + 1));
        if (MGR::PresetCollection* bank = manager->getSelectedBank())
            setFieldText(getCurrentBankNameID(), bank->getName());
    }
    BrowserSubForm::invalidate(aspects);
}

bool ReiterControl::onControlEvent(uint32_t id, uint32_t event, QZ::XGL::ControlEventData*)
{
    if (event != QZ::XGL::eCtlValueChanged || id == kNone)
        return false;
    PresetManagerForm* form = getPresetManagerForm();
    MGR::BankManager* manager = getBankManager();
    MGR::PresetCollection* bank = getBank();
    if (id == getRefreshID()) {
        if (manager != nullptr)
            manager->refresh();
        return false;
    }
    if (id == getCompareID()) {
        if (manager != nullptr)
            manager->doCompare();
        return false;
    }
    if (id == getAppendID()) {
        auto* append = getSub<SavePresetSwitch>(getAppendID());
        if (append == nullptr || form == nullptr)
            return false;
        // Must come before the drag starts: it clears the "appended" flag, so that a plain click,
        // which ends the drag without a drop, still appends when the drag finishes.
        append->reset();
        QZ::UIA::DragDropManager::DragProcessDescr descr;
        descr.kind = 1;
        descr.format = form->getPresetDragDropHandle();
        descr.sourceWindow = form->getWindowBase();
        // The button is both source and data provider, and answers the drag events in its own
        // onEvent().
        descr.sourceTarget = append;
        descr.dataProvider = append;
        QZ::UIA::DragDropManager::startDragProcess(descr);
        return true;
    }
    if (bank == nullptr || form == nullptr)
        return false;
    if (id == getStoreID()) {
        bank->overwritePreset();
    } else if (id == getSortID()) {
        bank->defrag();
    } else if (id == getNewPresetID()) {
        BankViewModel model;
        model.setBankManager(manager);
        model.newPreset();
        form->updateBankViews();
        form->scrollToSelectedPreset();
        // Leaves early because this branch has already updated the views, which must happen before
        // scrolling to the selected preset.
        return true;
    } else if (id == getDeletePresetID()) {
        bank->emptyPreset(bank->getSelectedPresetNumber());
    } else {
        // An unknown ID returns here, before the views are updated.
        return false;
    }
    form->updateBankViews();
    return true;
}

} // namespace QZ::PM::GUI
