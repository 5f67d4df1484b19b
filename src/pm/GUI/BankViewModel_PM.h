// What the preset browser's bank view does to the model, without a window:
// its marks, the clipboard commands, delete, rename, clean-up, saving the
// marked presets as a new bank, new preset, and the drops it receives. The
// editor's bank view (a cell grid) keeps one and forwards its commands; the
// search result view uses it too ("load source bank"). Each command is one
// named undo step.
#pragma once

#include <set>
#include <string>

namespace QZ::PM::MGR {
class Bank;
class BankManager;
class PresetCollection;
} // namespace QZ::PM::MGR

namespace QZ::PM::GUI {

class DragDropPreset;

class BankViewModel {
public:
    BankViewModel() = default;

    void setBankManager(MGR::BankManager* manager) { m_pManager = manager; }
    // The collection shown (the selected bank, or the search result).
    void setCollection(MGR::PresetCollection* collection);
    MGR::PresetCollection* getCollection() const { return m_pCollection; }
    void setReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
    bool isReadOnly() const { return m_bReadOnly; }

    // Marks: empty places are never marked.
    void markCell(int cell, bool marked);
    void clearMarks() { m_aMarked.clear(); }
    const std::set<int>& getMarks() const { return m_aMarked; }

    // Marked or selected presets, from the last cell down, as copies; the
    // clipboard is replaced when there is at least one.
    void copyToClipboard();
    // "cut": copies and empties them (a read-only view copies only).
    void cutToClipboard();
    // "insert clipboard": the clipboard's presets in replace mode at the
    // selected place, in their previous order.
    bool insertFromClipboard();
    // "delete presets": empties the marked or selected places.
    bool deleteCells();
    // "clean-up bank": moves the presets forward into empty places.
    void cleanUp();
    // "change preset name": the text followed by the name mark.
    bool renamePreset(int cell, const std::string& text);
    // "save selection as bank(s)": a new bank holding copies of the marked
    // or selected presets.
    MGR::Bank* saveSelectionAsBanks();
    // "new preset": the product's initial sound appended to the selected
    // bank and named "new preset".
    bool newPreset();
    // For a search result: selects the found preset's bank and the preset
    // in it, loading nothing.
    bool loadSourceBank(int index);

private:
    bool isTarget(int cell) const;
    MGR::Bank* getBank() const;

    MGR::BankManager* m_pManager = nullptr;
    MGR::PresetCollection* m_pCollection = nullptr;
    std::set<int> m_aMarked;
    bool m_bReadOnly = false;
};

} // namespace QZ::PM::GUI
