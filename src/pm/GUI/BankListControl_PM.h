// The bank manager's bank list as one column of numbered places, each with
// the name of its bank (or nothing for an empty place). Selecting a place
// selects its bank; banks are reordered by dragging; presets dropped on a
// place are appended to its bank (a move unless Option is held); the
// context menu over the selected place removes a bank, loads a bank file
// or refreshes the list. The commands are the bank list model's.
#pragma once

#include "src/pm/GUI/BankListModel_PM.h"
#include "src/pm/GUI/DNDExplorerControl_PM.h"
#include "src/pm/GUI/DragDropBank_PM.h"

#include <string>

namespace QZ::PM::MGR {
class BankManager;
}

namespace QZ::PM::GUI {

class BankListControl : public DNDExplorerControl {
public:
    using DragDropBank = QZ::PM::GUI::DragDropBank;

    static const char* getClassID() { return "BankListControl"; }
    static QZ::XGL::Control* createControl() { return new BankListControl(); }
    static void doRegister();

    void setBankManager(MGR::BankManager* manager);
    MGR::BankManager* getBankManager() const { return m_pBankManager; }
    bool hasBankManager() const { return m_pBankManager != nullptr; }
    void onBankChange();

    virtual int getDistanceBorderToName() const { return 20; }
    virtual int getTopDistanceCellToText() const { return 0; }
    virtual int getRightDistanceNameToBorder() const { return 0; }

    int getLayout() const override { return eLayoutOneColumn; }
    int getNumCells() const override;
    int getSelectedCellNumber() const override;
    int getCellWidth() const override { return getAvailableWidth() - getXSpaceBetweenCells(); }
    int getCellHeight() const override { return getFormFontCellHeight(); }
    QZ::XGL::Font* getFont(int) const override { return getFormFont(); }
    int getDistanceBorderToNumber() const override { return 5; }
    bool onMarkCell(int) override { return false; }
    bool onSelectCell(int cell) override;
    bool canContextMenu(const QZ::GP::Point& p) const override;
    void fillContextMenu(QZ::XGL::PopupMenu& menu, const QZ::GP::Point& p) override;
    bool onContextMenuCommand(int index, const char* text, int id, const QZ::GP::Point& p) override;
    void drawCell(int cell, QZ::UIA::Picture& picture) override;

    bool canElementsBeDragged(const QZ::UIA::DragDropFormat&) const override { return true; }
    bool canElementsBeDropped(const QZ::UIA::DragDropFormat& format) const override;
    bool canElementsBeInserted(const QZ::UIA::DragDropFormat& format, int cell) const override;
    bool canElementsBeReplaced(const QZ::UIA::DragDropFormat& format, int cell) const override;
    bool onStartDrag(const QZ::GP::Point& from) override;
    QZ::UIA::DragDropData* onGetDragDropData(const QZ::UIA::DragDropFormat& format) override;
    void onSetDragDropData(const QZ::UIA::DragDropFormat& format, QZ::UIA::DragDropData* data) override;

private:
    uint32_t presetFormat() const;
    uint32_t bankFormat() const;

    MGR::BankManager* m_pBankManager = nullptr;
    DragDropBank m_aPayload;
    BankListModel m_aModel;
};

} // namespace QZ::PM::GUI
