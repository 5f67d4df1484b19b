/*
 * Puts hint texts on the sub-controls of the browser's menu, bank tab and search page, and
 * switches the menu's bank buttons with the view mode. Sub-controls are found through the ID
 * getters that the classes override, so changing an ID in the header moves its hint along.
 */
#include "src/gui/Browser/VaneBrowserControls_GUI.h"

#include "src/gui/Controls/HintSwitch_GUI.h"
#include "xgl/src/Forms/Form_XGL.h"

namespace QZ::VANE::GUI {

namespace {

// Two lookups are needed because HintTextBase over different bases gives unrelated types. An ID
// that yields neither type is passed over silently and gets no hint.
template <class Owner>
void setBrowserHint(Owner& owner, uint32_t id, const char* text)
{
    if (auto* hinted = owner.template getSub<HintTextBase<QZ::XGL::SwitchControl>>(id))
        hinted->setHintText(text);
    else if (auto* append = owner.template getSub<VaneSavePresetSwitch>(id))
        append->setHintText(text);
}

} // namespace

void VaneMenuControl::onInit(QZ::XGL::Form* form)
{
    // The base goes first, so its own set-up of the sub-controls is done before they are looked
    // up.
    MenuControl::onInit(form);
    setBrowserHint(*this, getNewBankID(), "Create new Bank");
    setBrowserHint(*this, getLoadBankID(), "Load Bank");
    setBrowserHint(*this, getSaveBankID(), "Save Preset and Bank");
    setBrowserHint(*this, getSaveBankAsID(), "Save Bank as");
    setBrowserHint(*this, getBankListID(), "Manage Banks");
    setBrowserHint(*this, getSearchID(), "Open Search Page");
    setBrowserHint(*this, getShowLastSearchID(), "Show current Search Result");
    setBrowserHint(*this, getShowPropertiesID(), "Open Properties Page");
    setBrowserHint(*this, getBankLockID(), "Protect current Bank of changes");
}

void VaneMenuControl::onViewModeChanged(uint32_t mode)
{
    // Mode 5 shows controls 7, 8, 9 and 10; another mode hides all four. Load (15) and the page
    // buttons are not touched.
    for (uint32_t id : {getNewBankID(), getSaveBankID(), getSaveBankAsID(), getBankLockID()})
        showSubControl(id, mode == 5);
    updateButtonValues();
}

void VaneReiterControl::onInit(QZ::XGL::Form* form)
{
    ReiterControl::onInit(form);
    setBrowserHint(*this, getAppendID(), "Click or Drag'n Drop here to append Presets");
    setBrowserHint(*this, getNewPresetID(), "Create a new empty Preset");
    setBrowserHint(*this, getDeletePresetID(), "Delete Presets");
    setBrowserHint(*this, getCompareID(), "Click to compare your changes to the original preset");
}

void VanePresSearchPage::onInit(QZ::XGL::Form* form)
{
    PresetSearchPage::onInit(form);
    setBrowserHint(*this, getCancelID(), "Reset Search Page");
    setBrowserHint(*this, getSearchID(), "Go !");
}

} // namespace QZ::VANE::GUI
