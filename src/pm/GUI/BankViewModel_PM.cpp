/*
 * Runs the edit commands of a bank view on one collection. Most of them act on the target cells,
 * which are the marked ones plus the selected one, as isTarget decides. Marks are plain cell
 * numbers, so they are dropped when the collection is set and after a cut, paste or delete.
 * Commands that change presets open a named transaction or go through runAsking, whose operation
 * must be able to run more than once.
 */
#include "src/pm/GUI/BankViewModel_PM.h"

#include "src/pm/GUI/DragDropPreset_PM.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/Bank_PM.h"
#include "src/pm/Manager/PresetClipboard_PM.h"
#include "src/pm/Manager/Preset_PM.h"
#include "src/pm/Manager/SearchResult_PM.h"
#include "src/pm/Manager/Synth_PM.h"
#include "src/pm/Undo/TransactionHelper_PM.h"

#include <vector>

#include <memory>
#include <vector>

namespace QZ::PM::GUI {

void BankViewModel::setCollection(MGR::PresetCollection* collection)
{
    // Marks belong to the collection they were made in, so they must be set again after this call,
    // even if the collection is the same.
    m_pCollection = collection;
    m_aMarked.clear();
}

MGR::Bank* BankViewModel::getBank() const
{
    // The static_cast relies on isBank() being tested first; other collections, such as search
    // results, give null here.
    return m_pCollection != nullptr && m_pCollection->isBank() ? static_cast<MGR::Bank*>(m_pCollection) : nullptr;
}

void BankViewModel::markCell(int cell, bool marked)
{
    if (!marked)
        m_aMarked.erase(cell);
    else if (m_pCollection != nullptr && !m_pCollection->isPresetEmpty(cell))
        m_aMarked.insert(cell);
}

// With cells 2 and 5 marked and 7 selected, all three are targets; with no marks the selected cell
// stands alone. The collection must not be null, which callers check beforehand.
bool BankViewModel::isTarget(int cell) const
{
    return m_aMarked.count(cell) != 0 || cell == m_pCollection->getSelectedPresetNumber();
}

void BankViewModel::copyToClipboard()
{
    if (m_pCollection == nullptr)
        return;
    bool first = true;
    // Runs from the last cell to the first, so targets 2 and 5 are added as 5, then 2.
    // insertFromClipboard starts from the clipboard's highest index in turn.
    for (int cell = m_pCollection->getNumPresets() - 1; cell >= 0; --cell) {
        MGR::Preset* preset = isTarget(cell) ? m_pCollection->getPreset(cell) : nullptr;
        if (preset == nullptr)
            continue;
        // Cleared only once a preset is found, so copying nothing but empty cells keeps the old
        // clipboard.
        if (first)
            MGR::PresetClipboard::clearClipboard();
        first = false;
        MGR::PresetClipboard::addPreset(m_pCollection->copyPreset(preset));
    }
}

void BankViewModel::cutToClipboard()
{
    if (m_pCollection == nullptr)
        return;
    // A read-only view still allows the copying half of a cut.
    if (m_bReadOnly) {
        copyToClipboard();
        return;
    }
    QZ::PM::TransactionHelper transaction(m_pCollection, "cut");
    // The copy has to come before the emptying, and the marks must last through both loops because
    // isTarget reads them.
    copyToClipboard();
    for (int cell = m_pCollection->getNumPresets() - 1; cell >= 0; --cell)
        if (MGR::Preset* preset = isTarget(cell) ? m_pCollection->getPreset(cell) : nullptr)
            m_pCollection->emptyPreset(preset);
    m_aMarked.clear();
}

bool BankViewModel::insertFromClipboard()
{
    MGR::Bank* bank = getBank();
    if (m_bReadOnly || bank == nullptr || m_pManager == nullptr)
        return false;
    // Copies of the clipboard as it is now: the paste may run again when a
    // question is answered after this call.
    auto copies = std::make_shared<std::vector<std::unique_ptr<MGR::Preset>>>();
    // The loop has no step of its own; it ends only when popPreset has taken index below zero.
    for (int index = MGR::PresetClipboard::getNumPresets() - 1; index >= 0;)
        copies->emplace_back(bank->copyPreset(MGR::PresetClipboard::popPreset(index)));
    MGR::BankManager* manager = m_pManager;
    m_pManager->runAsking("insert clipboard", [manager, held = m_pManager->holdBank(bank), copies] {
        MGR::Bank* target = held();
        if (target == nullptr)
            return false;
        DragDropPreset payload;
        payload.setSource(target);
        // The payload gets bare pointers while the shared vector keeps the copies alive, so a
        // repeated run can offer the same presets again.
        for (const std::unique_ptr<MGR::Preset>& copy : *copies)
            payload.addPreset(copy.get());
        target->onDropPresets(&payload, MGR::Bank::eDropReplace, target->getSelectedPresetNumber());
        target->removeEmptyTail();
        manager->updateGUI();
        return true;
    });
    m_aMarked.clear();
    return true;
}

bool BankViewModel::deleteCells()
{
    if (m_bReadOnly || getBank() == nullptr)
        return false;
    QZ::PM::TransactionHelper transaction(m_pCollection, "delete presets");
    for (int cell = 0; cell < m_pCollection->getNumPresets(); ++cell)
        if (isTarget(cell) && !m_pCollection->isPresetEmpty(cell))
            m_pCollection->emptyPreset(cell);
    m_pCollection->removeEmptyTail();
    const int count = m_pCollection->getNumPresets();
    // Trimming the tail can leave the selection past the end: with 7 places left and 9 selected,
    // the selection moves to 6. An emptied bank has no place to select.
    if (count > 0 && m_pCollection->getSelectedPresetNumber() >= count)
        m_pCollection->selectPreset(count - 1, true);
    m_aMarked.clear();
    return true;
}

void BankViewModel::cleanUp()
{
    if (getBank() != nullptr)
        m_pCollection->defrag();
}

bool BankViewModel::renamePreset(int cell, const std::string& text)
{
    if (m_bReadOnly || m_pCollection == nullptr || m_pCollection->getPreset(cell) == nullptr)
        return false;
    QZ::PM::TransactionHelper transaction(m_pCollection, "change preset name");
    // The rename acts on the selected preset, so the cell is selected first and stays selected
    // afterwards.
    m_pCollection->selectPreset(cell, false);
    m_pCollection->renameSelectedPreset(text.c_str());
    return true;
}

MGR::Bank* BankViewModel::saveSelectionAsBanks()
{
    if (m_pManager == nullptr || m_pCollection == nullptr)
        return nullptr;
    QZ::PM::TransactionHelper transaction(m_pManager, "save selection as bank(s)");
    MGR::Bank* bank = m_pManager->appendBank();
    if (bank == nullptr)
        return nullptr;
    // Targets are appended in ascending order, which keeps their sequence but closes the gaps
    // between them.
    for (int cell = 0; cell < m_pCollection->getNumPresets(); ++cell)
        if (MGR::Preset* preset = isTarget(cell) ? m_pCollection->getPreset(cell) : nullptr)
            bank->appendPreset(m_pCollection->copyPreset(preset));
    return bank;
}

bool BankViewModel::newPreset()
{
    // Works on the manager's selected bank, not on the shown collection, so the bank's own lock is
    // what counts here.
    MGR::Bank* bank = m_pManager != nullptr ? m_pManager->getSelectedBankPtr() : nullptr;
    MGR::Synth* synth = m_pManager != nullptr ? m_pManager->getSynth() : nullptr;
    if (bank == nullptr || synth == nullptr || bank->isLocked())
        return false;
    QZ::PM::TransactionHelper transaction(bank, "new preset");
    // The synth's edit buffer is initialised first because the new preset is made from it; the
    // current sound is replaced.
    synth->initEditBuffer();
    if (!bank->appendEditBuffer())
        return false;
    bank->renameSelectedPreset("new preset");
    return true;
}

bool BankViewModel::loadSourceBank(int index)
{
    auto* result = dynamic_cast<MGR::SearchResult*>(m_pCollection);
    MGR::Bank* source = result != nullptr ? result->getSourceBank(index) : nullptr;
    if (m_pManager == nullptr || source == nullptr || !m_pManager->selectBank(source, false))
        return false;
    // The preset may no longer be in its source bank. The bank then stays selected and no preset
    // is chosen.
    const int slot = source->findPreset(result->getSourcePreset(index));
    if (slot >= 0)
        source->selectPreset(slot, false);
    m_pManager->updateGUI();
    return true;
}

} // namespace QZ::PM::GUI
