/*
 * Shows the bank manager's banks as a list and turns clicks, menu choices and drops into calls on
 * the manager or on the list model. The control keeps no list of its own: cell counts, names and
 * the selection are read from the manager whenever they are asked for, so a cell number is a bank
 * place. In a drag the control can be both source and target: onStartDrag names it as data
 * provider, onGetDragDropData fills the payload, and onSetDragDropData hands what was dropped to
 * the model.
 */
#include "src/pm/GUI/BankListControl_PM.h"

#include "gp/src/Files/FileName_GP.h"
#include "src/pm/GUI/DragDropPreset_PM.h"
#include "src/pm/GUI/PresetManagerForm_PM.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/Bank_PM.h"
#include "src/pm/Manager/PresetManagerView_PM.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/PopupMenu_XGL.h"
#include "xgl/src/Fonts/Font_XGL.h"

#include <cstdio>

namespace QZ::PM::GUI {

namespace {
// Entry ids that tie fillContextMenu to onContextMenuCommand, which goes by the id alone and
// ignores index and text.
enum eBankListCommand : int { eListCmdRemove = 99, eListCmdLoad = 100, eListCmdRefresh = 101 };
}

void BankListControl::doRegister() { QZ::XGL::Control::addControlClass(getClassID(), &createControl); }

void BankListControl::setBankManager(MGR::BankManager* manager)
{
    // Control and model each hold the pointer and test it on their own, so both have to change
    // together.
    m_pBankManager = manager;
    m_aModel.setBankManager(manager);
}

void BankListControl::onBankChange()
{
    if (m_pBankManager != nullptr)
        scrollToCell(m_pBankManager->getSelectedBankNumber());
}

// The format comes from the form, and 0 means there is no form. The canElements tests therefore
// reject format 0 first, otherwise a format of 0 would match a missing form.
uint32_t BankListControl::presetFormat() const
{
    const PresetManagerForm* form = getPresetManagerForm();
    return form != nullptr ? form->getPresetDragDropHandle() : 0;
}

uint32_t BankListControl::bankFormat() const
{
    const PresetManagerForm* form = getPresetManagerForm();
    return form != nullptr ? form->getBankDragDropHandle() : 0;
}

int BankListControl::getNumCells() const { return m_pBankManager != nullptr ? m_pBankManager->getNumBanks() : 0; }

int BankListControl::getSelectedCellNumber() const
{
    // Without a manager the selection is whatever the explorer base class holds.
    return m_pBankManager != nullptr ? m_pBankManager->getSelectedBankNumber() : ExplorerControl::getSelectedCellNumber();
}



bool BankListControl::onSelectCell(int cell)
{
    if (m_pBankManager != nullptr)
        m_pBankManager->selectBank(cell, true);
    return true;
}

// The menu opens only over the selected place, because the remove command acts on the manager's
// selected bank and not on the point clicked.
bool BankListControl::canContextMenu(const QZ::GP::Point& p) const
{
    const int cell = getCellNumberAt(p);
    return cell >= 0 && cell == getSelectedCellNumber();
}

void BankListControl::fillContextMenu(QZ::XGL::PopupMenu& menu, const QZ::GP::Point&)
{
    if (m_pBankManager != nullptr && m_pBankManager->getSelectedBankPtr() != nullptr)
        menu.addEntry("remove bank (delete from disk)", "remove bank (delete from disk)", eListCmdRemove);
    menu.addEntry("load a bank", "load a bank", eListCmdLoad);
    menu.addEntry("refresh bank list", "refresh bank list", eListCmdRefresh);
}

bool BankListControl::onContextMenuCommand(int, const char*, int id, const QZ::GP::Point&)
{
    if (m_pBankManager == nullptr)
        return false;
    switch (id) {
    case eListCmdRemove:
        m_aModel.removeBank(m_pBankManager->getSelectedBankNumber());
        invalidate(0);
        return true;
    case eListCmdRefresh:
        m_aModel.refresh();
        invalidate(0);
        return true;
    case eListCmdLoad:
        // Importing needs a form whose window is shown; without one the command loads nothing.
        if (PresetManagerForm* form = getPresetManagerForm(); form != nullptr && form->hasShownWindow())
            form->importChosenBankFile();
        invalidate(0);
        return false;
    default: return false;
    }
}

void BankListControl::drawCell(int cell, QZ::UIA::Picture& picture)
{
    if (m_pBankManager == nullptr)
        return;
    MGR::Bank* bank = m_pBankManager->getBank(cell);
    drawNumberAndText(cell, bank != nullptr ? bank->getName() : std::string(), picture, getDistanceBorderToName(),
                      getTopDistanceCellToText(), getRightDistanceNameToBorder());
}

bool BankListControl::canElementsBeDropped(const QZ::UIA::DragDropFormat& format) const
{
    return m_pBankManager != nullptr && format != 0 && (format == presetFormat() || format == bankFormat());
}

// Only banks go between places. The last cell refuses: with 8 places, cells up to 6 accept an
// insertion and 7 does not.
bool BankListControl::canElementsBeInserted(const QZ::UIA::DragDropFormat& format, int cell) const
{
    return format != 0 && format == bankFormat() && cell < getNumCells() - 1;
}

// Presets are dropped onto a place, never between two, and the place must hold a bank to append
// them to.
bool BankListControl::canElementsBeReplaced(const QZ::UIA::DragDropFormat& format, int cell) const
{
    return format != 0 && format == presetFormat() && m_pBankManager != nullptr &&
           m_pBankManager->getBank(cell) != nullptr;
}

bool BankListControl::onStartDrag(const QZ::GP::Point&)
{
    if (m_pBankManager == nullptr)
        return false;
    // An empty place has no bank to carry, so no drag starts from it.
    const int place = m_pBankManager->getSelectedBankNumber();
    if (place < 0 || place >= getNumCells() || m_pBankManager->getBank(place) == nullptr)
        return false;
    QZ::UIA::DragDropManager::DragProcessDescr descr;
    descr.kind = 1;
    descr.format = bankFormat();
    descr.sourceWindow = getWindowBase();
    descr.sourceTarget = this;
    descr.dataProvider = this;
    QZ::UIA::DragDropManager::startDragProcess(descr);
    return true;
}

QZ::UIA::DragDropData* BankListControl::onGetDragDropData(const QZ::UIA::DragDropFormat&)
{
    if (m_pBankManager == nullptr)
        return nullptr;
    // The bank is looked up when the data is requested. The payload is a member of this control,
    // which keeps ownership; the caller gets only a pointer to it.
    m_aPayload.setBank(m_pBankManager->getBank(m_pBankManager->getSelectedBankNumber()));
    return &m_aPayload;
}

void BankListControl::onSetDragDropData(const QZ::UIA::DragDropFormat& format, QZ::UIA::DragDropData* data)
{
    if (m_pBankManager == nullptr || data == nullptr)
        return;
    // The mode matters for banks alone, where it tells before, after and onto apart. Presets are
    // appended to the bank at the cell whatever the mode.
    const auto [cell, mode] = getDropInfo();
    if (format == bankFormat()) {
        if (auto* bank = dynamic_cast<DragDropBank*>(data); bank != nullptr && bank->getBank() != nullptr)
            m_aModel.dropBank(bank->getBank(), cell, unsigned(mode));
    } else if (format == presetFormat()) {
        if (auto* presets = dynamic_cast<DragDropPreset*>(data))
            m_aModel.dropPresets(*presets, cell);
    }
    invalidate(0);
}

} // namespace QZ::PM::GUI
