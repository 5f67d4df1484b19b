#include "src/pm/GUI/BankListModel_PM.h"

#include "src/pm/GUI/DragDropPreset_PM.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/Bank_PM.h"
#include "src/pm/Undo/TransactionHelper_PM.h"

namespace QZ::PM::GUI {

void BankListModel::dropBank(MGR::Bank* bank, int cell, unsigned int mode)
{
    if (m_pManager == nullptr || bank == nullptr)
        return;
    QZ::PM::TransactionHelper transaction(m_pManager, "change bank order");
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
    QZ::PM::TransactionHelper transaction(m_pManager, "append presets");
    if (payload.isEditBuffer()) {
        payload.clear();
        target->appendEditBuffer();
    } else {
        payload.rewind();
        while (MGR::Preset* preset = payload.readNext())
            target->appendPreset(target->copyPreset(preset));
        payload.setTaken(true);
    }
    target->removeEmptyTail();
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
