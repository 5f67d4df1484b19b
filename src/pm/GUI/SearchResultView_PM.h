// The presets the bank manager's last search found, as the bank view
// pointed at the search result: each cell "name (bank)", "no presets
// found" for an empty result, and "load source bank", which selects the
// found preset's bank and the preset in it without loading. The form makes
// it read-only: it browses, copies and drags presets out. While the search
// thread fills the result the view reads nothing of it and shows no cells.
#pragma once

#include "src/pm/GUI/BankControl_PM.h"
#include "src/pm/Manager/SearchResult_PM.h"

#include <atomic>

namespace QZ::PM::GUI {

class SearchResultView : public BankControl {
public:
    static constexpr int kLoadSourceBank = 15;

    static const char* getClassID() { return "SearchResultView"; }
    static QZ::XGL::Control* createControl() { return new SearchResultView(); }
    static void doRegister();

    MGR::PresetCollection* getPresetCollection() const override;
    int getLayout() const override { return eLayoutColumns; }
    int getNumCells() const override;
    int getSelectedCellNumber() const override;
    void getCellText(int cell, std::string& text) const override;
    void fillContextMenu(QZ::XGL::PopupMenu& menu, const QZ::GP::Point& p) override;
    bool onContextMenuCommand(int index, const char* text, int id, const QZ::GP::Point& p) override;
    bool onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& region) override;
    using BankControl::onDraw;

    // What the search thread tells when the result changed: only a flag,
    // taken on the view's next tick.
    MGR::SearchUpdateTarget* getSearchUpdateTarget() { return &m_aUpdate; }
    bool onTimer(int ticks) override;

protected:
    // Whether the search thread is filling the result now.
    bool isSearching() const;

private:
    class UpdateFlag : public MGR::SearchUpdateTarget {
    public:
        void invalidate(int) override { m_bDirty.store(true, std::memory_order_release); }
        bool take() { return m_bDirty.exchange(false, std::memory_order_acq_rel); }

    private:
        std::atomic<bool> m_bDirty{false};
    };
    UpdateFlag m_aUpdate;
};

} // namespace QZ::PM::GUI
