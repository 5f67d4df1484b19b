// The bank tab above the bank view: the selected bank's number and name
// and the preset buttons (new preset, append, delete, compare; store, sort
// and refresh where a skin has them).
#pragma once

#include "src/pm/GUI/BrowserSubForm_PM.h"

namespace QZ::PM::GUI {

class BankControl;

class ReiterControl : public BrowserSubForm {
public:
    static const char* getClassID() { return "ReiterControl"; }
    static QZ::XGL::Control* createControl() { return new ReiterControl(); }

    virtual uint32_t getCurrentBankNameID() const { return kNone; }
    virtual uint32_t getCurrentBankNumberID() const { return kNone; }
    virtual uint32_t getStoreID() const { return kNone; }
    virtual uint32_t getAppendID() const { return kNone; }
    virtual uint32_t getSortID() const { return kNone; }
    virtual uint32_t getRefreshID() const { return kNone; }
    virtual uint32_t getNewPresetID() const { return kNone; }
    virtual uint32_t getDeletePresetID() const { return kNone; }
    virtual uint32_t getCompareID() const { return kNone; }

    void onInit(QZ::XGL::Form* form) override;
    void invalidate(uint32_t aspects) override;
    bool onControlEvent(uint32_t id, uint32_t event, QZ::XGL::ControlEventData* data) override;

    void setBankView(BankControl* view) { m_pBankView = view; }
    BankControl* getBankView() const { return m_pBankView; }

private:
    BankControl* m_pBankView = nullptr;
};

} // namespace QZ::PM::GUI
