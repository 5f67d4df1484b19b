// The product's preset browser form (member form 32 of the editor's form
// manager): the product's control ids and font, a bottom border of 19, the
// split between the lists and the bank view kept as a share of the height
// (0.1 to 0.75), its background, and keys left to the host. It finds the
// instance's bank manager through the form manager's database and attaches
// itself as that manager's view; it lets go when the editor closes or the
// bank manager goes.
#pragma once

#include "src/pm/GUI/PresetManagerForm_PM.h"

namespace QZ::VANE::GUI {

class VanePresetManager : public QZ::PM::GUI::PresetManagerForm {
public:
    static constexpr int kBottomBorder = 19;
    static constexpr int kMinListGap = 150;
    static constexpr int kMinListHeight = 48;
    // A new browser shows a third of its height of list.
    static constexpr float kInitialRatio = 0.3f;

    VanePresetManager() { setSplitRatio(kInitialRatio); }

    static QZ::XGL::Form* create() { return new VanePresetManager(); }

    uint32_t getBankEditControlID() const override { return 2; }
    uint32_t getBankListViewID() const override { return 9; }
    uint32_t getSearchResultViewID() const override { return 10; }
    uint32_t getPresetPropertyPageID() const override { return 4; }
    uint32_t getPresetSearchPageID() const override { return 5; }
    uint32_t getMenuControlID() const override { return 1; }
    uint32_t getReiterControlID() const override { return 6; }
    uint32_t getResizeBarID() const override { return 8; }
    uint32_t getFontID() const override { return 4; }
    bool isPlugIn() const override { return true; }
    int getBottomBorder() const override { return kBottomBorder; }

    bool init() override;
    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    bool onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& update) override;
    void reArrange(int position) override;
    // A state read into the open browser: its view mode and its split ratio
    // decide; the split position stored beside them (a layout of the old
    // split) is not applied.
    void onStateRead() override;

    // Attaches to the bank manager of the form manager's database (or lets
    // go of one that is no longer there).
    void syncBankManager();

protected:
    // The bank manager of the database this form's container serves.
    virtual QZ::PM::MGR::BankManager* findBankManager() const;
};

} // namespace QZ::VANE::GUI
