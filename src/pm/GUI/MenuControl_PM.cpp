/*
 * Turns presses of the menu's buttons into actions on the browser form and the bank manager, and
 * sets the buttons back from the state of both. Presses arrive in onControlEvent, which ends most
 * actions with updateButtonValues; the form reaches the same refresh through invalidate. Timer
 * events drive the search lamp separately. The button IDs come from virtual getters that answer
 * kNone by default, so a derived class decides which buttons exist.
 */
#include "src/pm/GUI/MenuControl_PM.h"

#include "gp/src/Files/FileName_GP.h"
#include "src/pm/GUI/BankListControl_PM.h"
#include "src/pm/GUI/PresetManagerForm_PM.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/Bank_PM.h"
#include "src/pm/Undo/TransactionHelper_PM.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"

namespace QZ::PM::GUI {

void MenuControl::onInit(QZ::XGL::Form* form)
{
    BrowserSubForm::onInit(form);
    if (form != nullptr)
        form->addTimerListener(this, 1, 0);
}

bool MenuControl::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    if (event == QZ::UIA::eEvtTimer)
        flashSearchLamp();
    return BrowserSubForm::onEvent(event, data);
}

// From 0, ten calls raise the counter to 10; the eleventh resets it and acts. While a search runs
// the lamp flips on each acting tick; once the search has ended the next acting tick turns it off.
void MenuControl::flashSearchLamp()
{
    // Acts on every eleventh tick.
    if (m_iTicks <= kLampTicks - 1) {
        ++m_iTicks;
        return;
    }
    m_iTicks = 0;
    MGR::BankManager* manager = getBankManager();
    if (getSubControl(getSearchInProcessLamp()) == nullptr || manager == nullptr)
        return;
    const bool on = manager->getIsSearchInProcess() && getSwitchValue(getSearchInProcessLamp()) == 0;
    setSwitchValue(getSearchInProcessLamp(), on ? 1 : 0);
}

void MenuControl::invalidate(uint32_t aspects)
{
    updateButtonValues();
    BrowserSubForm::invalidate(aspects);
}

void MenuControl::updateButtonValues()
{
    PresetManagerForm* form = getPresetManagerForm();
    MGR::BankManager* manager = getBankManager();
    if (form == nullptr || manager == nullptr)
        return;
    // At most one of the four page switches is on, as each stands for one mode; in mode 1 all are
    // off.
    const uint32_t mode = form->getViewMode();
    setSwitchValue(getBankListID(), mode == 5);
    setSwitchValue(getShowPropertiesID(), mode == 2);
    setSwitchValue(getSearchID(), mode == 3);
    setSwitchValue(getShowLastSearchID(), mode == 4);
    MGR::PresetCollection* bank = manager->getSelectedBank();
    setSwitchValue(getBankLockID(), bank != nullptr && bank->isLocked());
    // A locked bank can be saved only if its collection was modified; a changed edit buffer counts
    // for an unlocked bank only. A hidden button keeps its enabled state.
    if (QZ::XGL::Control* save = getSubControl(getSaveBankID()); save != nullptr && save->isVisible())
        save->setEnable(bank != nullptr && ((!bank->isLocked() && manager->hasEditBufferChanged()) ||
                                            bank->wasCollectionModified()));
    if (QZ::XGL::Control* saveAs = getSubControl(getSaveBankAsID()); saveAs != nullptr && saveAs->isVisible())
        saveAs->setEnable(bank != nullptr);
}

// The form passes true here only for the mode that shows the bank list. Loading a bank is not in
// the list, so that button is left as it is.
void MenuControl::switchHiddenMenuButtons(bool on)
{
    for (uint32_t id : {getNewBankID(), getSaveBankID(), getSaveBankAsID(), getBankLockID()})
        if (QZ::XGL::Control* control = getSubControl(id))
            control->setEnable(on);
}

bool MenuControl::onControlEvent(uint32_t id, uint32_t event, QZ::XGL::ControlEventData*)
{
    // Without the kNone test, an event with that ID would match the first getter that was not
    // overridden.
    if (event != QZ::XGL::eCtlValueChanged || id == kNone)
        return false;
    PresetManagerForm* form = getPresetManagerForm();
    MGR::BankManager* manager = getBankManager();
    if (form == nullptr)
        return false;
    // Returns directly, so the press counts as handled only if the import reports a loaded bank.
    if (id == getLoadBankID())
        return form->hasShownWindow() && form->importChosenBankFile();
    if (id == getSearchID())
        form->setViewMode(3, true);
    else if (id == getShowPropertiesID())
        form->setViewMode(2, true);
    else if (id == getBankListID())
        form->setViewMode(5, true);
    else if (id == getShowLastSearchID())
        form->setViewMode(4, true);
    else if (id == getNewBankID()) {
        if (manager == nullptr)
            return false;
        MGR::Bank* bank = nullptr;
        {
            // The inner block ends the transaction before the views scroll and the name is asked
            // for, so the later naming is not part of it.
            QZ::PM::TransactionHelper transaction(manager, "append bank");
            bank = manager->appendBank();
            if (bank != nullptr)
                manager->selectBank(bank, true);
        }
        form->scrollToSelectedBank();
        form->updateBankViews();
        // The name comes later, from the chooser.
        if (bank != nullptr && form->hasShownWindow())
            bank->popupBankNameDialog([](MGR::Bank& named) {
                if (MGR::BankManager* banks = named.getBankManager())
                    banks->updateGUI();
            });
    } else if (id == getSaveBankAsID() || id == getSaveBankID() || id == getBankLockID()) {
        MGR::PresetCollection* bank = manager != nullptr ? manager->getSelectedBank() : nullptr;
        if (manager == nullptr)
            return false;
        // Only a collection that is a Bank can be saved under a new name; with another one
        // selected nothing happens, yet the press counts as handled. The bank is saved in the
        // callback, after it has been named. The callback captures nothing and finds the manager
        // through the bank.
        if (id == getSaveBankAsID()) {
            if (auto* file = dynamic_cast<MGR::Bank*>(bank))
                file->popupBankNameDialog([](MGR::Bank& named) {
                    named.save(true);
                    if (MGR::BankManager* banks = named.getBankManager())
                        banks->updateGUI();
                });
        } else if (id == getSaveBankID()) {
            if (bank != nullptr)
                bank->save(true);
            form->updateBankViews();
            manager->updateGUI();
        } else if (bank != nullptr) {
            if (bank->isLocked())
                bank->unlockBank();
            else
                bank->lockBank();
            form->updateBankViews();
        }
    } else {
        return false;
    }
    // Sets the switches from the real state after the press, also when the action changed nothing.
    updateButtonValues();
    return true;
}

} // namespace QZ::PM::GUI
