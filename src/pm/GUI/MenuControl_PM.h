// The row of buttons above the browser: new, load, save and save-as bank,
// bank protection, bank list, search page, last search result, property
// page, and a lamp that blinks while a search runs (it acts on every
// eleventh timer tick).
#pragma once

#include "src/pm/GUI/BrowserSubForm_PM.h"

namespace QZ::PM::GUI {

class MenuControl : public BrowserSubForm {
public:
    static constexpr int kLampTicks = 10;

    static const char* getClassID() { return "MenuControl"; }
    static QZ::XGL::Control* createControl() { return new MenuControl(); }

    virtual uint32_t getNewBankID() const { return kNone; }
    virtual uint32_t getLoadBankID() const { return kNone; }
    virtual uint32_t getSaveBankID() const { return kNone; }
    virtual uint32_t getSaveBankAsID() const { return kNone; }
    virtual uint32_t getBankListID() const { return kNone; }
    virtual uint32_t getSearchID() const { return kNone; }
    virtual uint32_t getShowLastSearchID() const { return kNone; }
    virtual uint32_t getShowPropertiesID() const { return kNone; }
    virtual uint32_t getBankLockID() const { return kNone; }
    virtual uint32_t getSearchInProcessLamp() const { return kNone; }

    void onInit(QZ::XGL::Form* form) override;
    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    bool onControlEvent(uint32_t id, uint32_t event, QZ::XGL::ControlEventData* data) override;
    void invalidate(uint32_t aspects) override;

    void updateButtonValues();
    void switchHiddenMenuButtons(bool on);
    void flashSearchLamp();

private:
    int m_iTicks = 0;
};

} // namespace QZ::PM::GUI
