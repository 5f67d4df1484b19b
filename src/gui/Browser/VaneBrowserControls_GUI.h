// The product's ids, tooltips and colours of the preset browser's small
// controls: the menu (VaneMenuControl), the bank tab (VaneReiterControl),
// the resize bar (VaneResizeBar), the property and search pages
// (VanePresPropPage, VanePresSearchPage) and the append button with its
// tooltip (VaneSavePresetSwitch).
#pragma once

#include "src/gui/Controls/HintTextBase_GUI.h"
#include "src/pm/GUI/MenuControl_PM.h"
#include "src/pm/GUI/PresetPropertyPage_PM.h"
#include "src/pm/GUI/PresetSearchPage_PM.h"
#include "src/pm/GUI/ReiterControl_PM.h"
#include "src/pm/GUI/ResizeBar_PM.h"
#include "src/pm/GUI/SavePresetSwitch_PM.h"

namespace QZ::VANE::GUI {

// HintTextBase wraps SavePresetSwitch here, not SwitchControl, which is why setBrowserHint has to
// ask for this class separately.
class VaneSavePresetSwitch : public HintTextBase<QZ::PM::GUI::SavePresetSwitch> {
public:
    static const char* getClassID() { return "VaneSavePresetSwitch"; }
    static QZ::XGL::Control* createControl() { return new VaneSavePresetSwitch(); }
};

// Tells the inherited menu which sub-control plays which role, and adds the hints and the
// switching by view mode. The reaction to the mode is not an override:
// VanePresetManager::reArrange finds this class by dynamic_cast and calls it, so a menu of another
// class keeps its buttons as they are.
class VaneMenuControl : public QZ::PM::GUI::MenuControl {
public:
    static const char* getClassID() { return "VaneMenuControl"; }
    static QZ::XGL::Control* createControl() { return new VaneMenuControl(); }

    // The numbers must differ within this menu, but they are looked up on the menu itself, so
    // other controls use them again: 7 is new bank here and the bank name in VaneReiterControl.
    uint32_t getNewBankID() const override { return 7; }
    uint32_t getLoadBankID() const override { return 15; }
    uint32_t getSaveBankID() const override { return 8; }
    uint32_t getSaveBankAsID() const override { return 9; }
    uint32_t getBankListID() const override { return 3; }
    uint32_t getSearchID() const override { return 2; }
    uint32_t getShowLastSearchID() const override { return 4; }
    uint32_t getShowPropertiesID() const override { return 5; }
    uint32_t getBankLockID() const override { return 10; }
    uint32_t getSearchInProcessLamp() const override { return 6; }

    void onInit(QZ::XGL::Form* form) override;
    // The bank buttons (new, save, save as, protect) are shown only with
    // the bank list.
    void onViewModeChanged(uint32_t mode);
};

// Supplies the IDs 3 to 8 for the inherited bank tab. The four buttons among them get hints in
// onInit; the bank's name and number get none.
class VaneReiterControl : public QZ::PM::GUI::ReiterControl {
public:
    static const char* getClassID() { return "VaneReiterControl"; }
    static QZ::XGL::Control* createControl() { return new VaneReiterControl(); }

    uint32_t getCurrentBankNameID() const override { return 7; }
    uint32_t getCurrentBankNumberID() const override { return 6; }
    uint32_t getAppendID() const override { return 4; }
    uint32_t getNewPresetID() const override { return 3; }
    uint32_t getDeletePresetID() const override { return 5; }
    uint32_t getCompareID() const override { return 8; }

    void onInit(QZ::XGL::Form* form) override;
};

// Adds no behaviour to the inherited bar; it only gives it a class name and create function for
// registration.
class VaneResizeBar : public QZ::PM::GUI::ResizeBar {
public:
    static const char* getClassID() { return "VaneResizeBar"; }
    static QZ::XGL::Control* createControl() { return new VaneResizeBar(); }
};

// Maps the fields of the inherited property page to control IDs. The search page has a mapping of
// its own that agrees only in part: name, categories and favourite are the same, but the author is
// 26 here and 15 there, and 17 is the last change here and the bank there.
class VanePresPropPage : public QZ::PM::GUI::PresetPropertyPage {
public:
    static const char* getClassID() { return "VanePresPropPage"; }
    static QZ::XGL::Control* createControl() { return new VanePresPropPage(); }

    uint32_t getNameID() const override { return 11; }
    uint32_t getCat1ID() const override { return 12; }
    // The second category is 14 and the third 13, out of numeric order; VanePresSearchPage has the
    // same order.
    uint32_t getCat2ID() const override { return 14; }
    uint32_t getCat3ID() const override { return 13; }
    uint32_t getAuthorID() const override { return 26; }
    uint32_t getIsFavouriteID() const override { return 2; }
    uint32_t getLastChangeID() const override { return 17; }
    uint32_t getInfoID() const override { return 18; }

protected:
    // The top byte is the opacity, so FF makes the scroll bar fully opaque, unlike the translucent
    // list colours.
    uint32_t getInfoScrollbarColor() const override { return 0xFFDD9156; }
};

// Maps the search criteria and the two buttons to control IDs; onInit then uses getCancelID and
// getSearchID to find the buttons for their hints.
class VanePresSearchPage : public QZ::PM::GUI::PresetSearchPage {
public:
    static const char* getClassID() { return "VanePresSearchPage"; }
    static QZ::XGL::Control* createControl() { return new VanePresSearchPage(); }

    uint32_t getCancelID() const override { return 10; }
    uint32_t getSearchID() const override { return 9; }
    uint32_t getNameID() const override { return 11; }
    uint32_t getCat1ID() const override { return 12; }
    uint32_t getCat2ID() const override { return 14; }
    uint32_t getCat3ID() const override { return 13; }
    uint32_t getAuthorID() const override { return 15; }
    uint32_t getIsFavouriteID() const override { return 2; }
    uint32_t getBankID() const override { return 17; }
    uint32_t getDateCriteriaID() const override { return 20; }
    uint32_t getDateDayID() const override { return 21; }
    uint32_t getDateMonthID() const override { return 22; }
    uint32_t getDateYearID() const override { return 23; }
    uint32_t getQuickSearchID() const override { return 49; }

    void onInit(QZ::XGL::Form* form) override;
};

} // namespace QZ::VANE::GUI
