/*
 * Carries out the bank list's commands on the bank manager. Presets dropped on a bank are appended
 * as copies, and a move is completed separately by emptying the source places: normally
 * dropPresets marks the payload as taken and dragFinished, at the end of the drag, empties them.
 * If the append runs again later, that run empties the source itself.
 */
#include "src/pm/GUI/BankListModel_PM.h"

#include "src/pm/GUI/DragDropPreset_PM.h"
#include "src/pm/GUI/HeldPresets_PM.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/Bank_PM.h"
#include "src/pm/Manager/Preset_PM.h"
#include "src/pm/Undo/TransactionHelper_PM.h"

#include <memory>

namespace QZ::PM::GUI {

void BankListModel::dropBank(MGR::Bank* bank, int cell, unsigned int mode)
{
    if (m_pManager == nullptr || bank == nullptr)
        return;
    QZ::PM::TransactionHelper transaction(m_pManager, "change bank order");
    // Inserting after cell 3 asks for order 4, inserting before it asks for order 3. A replace
    // onto an occupied place changes no order, yet the bank is still selected below.
    if (mode == MGR::Bank::eDropInsertAfter)
        m_pManager->setBankOrder(bank, cell + 1);
    else if (mode == MGR::Bank::eDropInsert || (mode == MGR::Bank::eDropReplace && m_pManager->getBank(cell) == nullptr))
        m_pManager->setBankOrder(bank, cell);
    m_pManager->selectBank(bank, true);
}

bool BankListModel::dropPresets(DragDropPreset& payload, int cell)
{
    MGR::Bank* target = m_pManager != nullptr ? m_pManager->getBank(cell) : nullptr;
    if (target == nullptr)
        return false;
    // The drop may run again when a question (new banks) is answered after
    // this call; the drag is over then, so that run empties the source
    // places of a move itself.
    MGR::BankManager* manager = m_pManager;
    // The copy flag is read now, while the drag is on, and kept for a run that may come after it
    // has ended.
    const bool move = !target->getCopyFlag();
    // Both values are shared with the operation, which may outlive this call. The counter tells a
    // first run from a repeated one, and the flag reports a completed append back to the code
    // below.
    auto runs = std::make_shared<int>(0);
    auto taken = std::make_shared<bool>(false);
    manager->runAsking("append presets", [manager, held = manager->holdBank(target), presets = HeldPresets(*manager, payload),
                                          move, runs, taken] {
        const bool later = (*runs)++ > 0;
        MGR::Bank* bank = held();
        DragDropPreset run;
        if (bank == nullptr || !presets.fill(run, later))
            return false;
        if (run.isEditBuffer()) {
            bank->appendEditBuffer();
        } else {
            // A refused append leaves its copy to the caller; the appends
            // before it are taken back with the run.
            while (MGR::Preset* preset = run.readNext()) {
                std::unique_ptr<MGR::Preset> copy(bank->copyPreset(preset));
                if (!bank->appendPreset(copy.get()))
                    return false;
                copy.release();
            }
            *taken = true;
            if (later && move)
                if (auto* source = dynamic_cast<MGR::Bank*>(run.getSource()))
                    source->destroyData(&run);
        }
        bank->removeEmptyTail();
        manager->updateGUI();
        return true;
    });
    // The current sound has no source place to empty, so its payload is cleared at once instead of
    // being marked.
    if (payload.isEditBuffer())
        payload.clear();
    else if (*taken)
        payload.setTaken(true);
    return true;
}

void BankListModel::dragFinished(DragDropPreset& payload, bool copy)
{
    if (payload.isTaken() && !copy) {
        if (auto* source = dynamic_cast<MGR::Bank*>(payload.getSource()))
            source->destroyData(&payload);
    }
    payload.clear();
}

void BankListModel::refresh()
{
    if (m_pManager != nullptr)
        m_pManager->refresh();
}

void BankListModel::removeBank(int cell)
{
    if (MGR::Bank* bank = m_pManager != nullptr ? m_pManager->getBank(cell) : nullptr)
        m_pManager->deleteBank(bank);
}

} // namespace QZ::PM::GUI
