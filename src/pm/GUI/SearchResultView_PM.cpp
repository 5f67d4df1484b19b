/*
 * Shows the bank manager's search result through the inherited bank view and adds a command that
 * goes from a found preset to its source bank. Cell count, selection, cell text and that command
 * check isSearching before they touch the result, because another thread may be filling it. News
 * from that thread arrives as an atomic flag, which the timer turns into a repaint.
 */
#include "src/pm/GUI/SearchResultView_PM.h"

#include "gp/src/Common/Region_GP.h"
#include "src/pm/GUI/PictureClip_PM.h"
#include "src/pm/GUI/PresetManagerForm_PM.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/Bank_PM.h"
#include "src/pm/Manager/Preset_PM.h"
#include "src/pm/Manager/SearchResult_PM.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/PopupMenu_XGL.h"
#include "xgl/src/Fonts/Font_XGL.h"

namespace QZ::PM::GUI {

void SearchResultView::doRegister() { QZ::XGL::Control::addControlClass(getClassID(), &createControl); }

bool SearchResultView::onTimer(int ticks)
{
    // Taking the flag also clears it, so several changes between two ticks cost one repaint, and a
    // change that comes after the exchange is kept for the next tick.
    if (m_aUpdate.take())
        invalidate(0);
    return BankControl::onTimer(ticks);
}

bool SearchResultView::isSearching() const
{
    return getBankManager() != nullptr && getBankManager()->getIsSearchInProcess();
}

MGR::PresetCollection* SearchResultView::getPresetCollection() const
{
    return getBankManager() != nullptr ? getBankManager()->getSearchResult() : nullptr;
}

int SearchResultView::getNumCells() const { return isSearching() ? 0 : BankControl::getNumCells(); }

int SearchResultView::getSelectedCellNumber() const
{
    return isSearching() ? -1 : BankControl::getSelectedCellNumber();
}

void SearchResultView::getCellText(int cell, std::string& text) const
{
    auto* result = static_cast<MGR::SearchResult*>(getPresetCollection());
    MGR::Preset* preset = result != nullptr && !isSearching() ? result->getPreset(cell) : nullptr;
    if (preset == nullptr)
        return;
    text = preset->getName();
    // A hit without a source bank keeps its bare name; "Pad" from the bank "Soft" reads "Pad
    // (Soft)".
    if (MGR::Bank* bank = result->getSourceBank(cell))
        text += " (" + bank->getName() + ")";
}

void SearchResultView::fillContextMenu(QZ::XGL::PopupMenu& menu, const QZ::GP::Point& p)
{
    menu.addEntry("load source bank", "load source bank", kLoadSourceBank);
    BankControl::fillContextMenu(menu, p);
}

bool SearchResultView::onContextMenuCommand(int index, const char* text, int id, const QZ::GP::Point& p)
{
    if (id != kLoadSourceBank)
        return BankControl::onContextMenuCommand(index, text, id, p);
    // The id is this view's own, so every exit from here returns true, even when nothing could be
    // selected.
    if (isSearching())
        return true;
    auto* result = static_cast<MGR::SearchResult*>(getPresetCollection());
    const int selected = getSelectedCellNumber();
    MGR::Bank* bank = result != nullptr ? result->getSourceBank(selected) : nullptr;
    if (bank == nullptr)
        return true;
    getBankManager()->selectBank(bank, false);
    MGR::Preset* preset = result->getSourcePreset(selected);
    const int place = preset != nullptr ? bank->findPreset(preset) : -1;
    // When the source preset is no longer found, the bank stays selected and its preset selection
    // is left alone.
    if (place < 0)
        return true;
    bank->selectPreset(place, false);
    if (PresetManagerForm* form = getPresetManagerForm())
        if (ExplorerControl* editor = form->getBankEditor())
            editor->scrollToCell(place);
    return true;
}

bool SearchResultView::onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& region)
{
    DNDExplorerControl::onDraw(picture, region);
    QZ::XGL::Font* font = getFont(-1);
    if (getNumCells() != 0 || font == nullptr)
        return true;
    PictureClip state(picture);
    state.clipTo(getWorkArea());
    drawCellBackground(0, picture);
    QZ::GP::Rect r;
    getCellRect(0, r);
    const char* text = "no presets found";
    // Centres the text: 80 wide in a cell of 200 gives an indent of 60 and leaves 140 to draw in.
    const int indent = (r.getWidth() - font->getStringWidth(text, -1)) / 2;
    font->draw(picture, r.x1 + indent, r.y1 + 1, r.getWidth() - indent, r.getHeight() - 1, text);
    return true;
}

} // namespace QZ::PM::GUI
