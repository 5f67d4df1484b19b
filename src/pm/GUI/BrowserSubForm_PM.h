// The base of the preset browser's composite controls (pages, menu, bank
// tab): a sub-form control that embeds a skin form, listens to every
// control of it and reaches them by ids from virtual getters (-1: none).
#pragma once

#include "xgl/src/Controls/ControlListener_XGL.h"
#include "xgl/src/Controls/SubFormControl_XGL.h"

#include <string>
#include <vector>

namespace QZ::PM::MGR {
class BankManager;
class PresetCollection;
} // namespace QZ::PM::MGR

namespace QZ::PM::GUI {

class PresetManagerForm;

class BrowserSubForm : public QZ::XGL::SubFormControl, public QZ::XGL::ControlListener {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFF;

    void onInit(QZ::XGL::Form* form) override;

    PresetManagerForm* getPresetManagerForm() const;
    MGR::BankManager* getBankManager() const;
    // The bank manager's selected bank, or null.
    MGR::PresetCollection* getBank() const;
    // A control of the embedded form by id; null for kNone or a missing one.
    QZ::XGL::Control* getSubControl(uint32_t id) const;
    template <class T> T* getSub(uint32_t id) const { return dynamic_cast<T*>(getSubControl(id)); }

    // Button menus: entries replaced by "first" and the texts; the index of
    // the selected entry (-1 none) and its text ("none" for -1); the first
    // entry whose text matches (else entry 0).
    void fillMenu(uint32_t id, const std::string& first, const std::vector<std::string>& entries);
    bool getButtonMenuValue(uint32_t id, int& index, std::string& text) const;
    void setupButtonMenuValue(uint32_t id, const std::string& text);
    void setMenuIndex(uint32_t id, int index);
    void setFieldText(uint32_t id, const std::string& text);
    std::string getFieldText(uint32_t id) const;
    void setSwitchValue(uint32_t id, uint32_t value);
    uint32_t getSwitchValue(uint32_t id) const;
    void showSubControl(uint32_t id, bool shown);
    // The category entries of list 0, 1 or 2 of the bank manager.
    std::vector<std::string> categoryItems(int list) const;
};

} // namespace QZ::PM::GUI
