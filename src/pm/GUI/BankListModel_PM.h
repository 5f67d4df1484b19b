// What the preset browser's bank list does to the model, without a window:
// drops of banks (reordering) and of presets (appended to the bank dropped
// on, a move unless the copy modifier is held), refreshing, removing a
// bank (bank files come in through the form's import). Each command is one
// named undo step.
#pragma once

namespace QZ::PM::MGR {
class Bank;
class BankManager;
} // namespace QZ::PM::MGR

namespace QZ::PM::GUI {

class DragDropPreset;

class BankListModel {
public:
    void setBankManager(MGR::BankManager* manager) { m_pManager = manager; }

    // "change bank order": mode 3 after the cell, 2 before it, 1 onto it
    // (only when that place is empty); the bank is then selected.
    void dropBank(MGR::Bank* bank, int cell, unsigned int mode);
    // "append presets": copies appended to the bank at cell (or the current
    // sound, for a payload that stands for it); the payload is marked taken
    // so that its source empties the dragged places when the drag ends.
    bool dropPresets(DragDropPreset& payload, int cell);
    // The end of a drag from a bank view: a taken payload's presets leave
    // their source unless copy is held; the payload is emptied in any case.
    static void dragFinished(DragDropPreset& payload, bool copy);
    void refresh();
    // "remove bank (delete from disk)".
    void removeBank(int cell);

private:
    MGR::BankManager* m_pManager = nullptr;
};

} // namespace QZ::PM::GUI
