// The preset browser's view of one preset collection (normally the bank
// the bank manager has selected): a grid of numbered cells, one per preset
// place. Selecting loads (in direct-load mode); presets are marked, renamed
// in place (control 47110), cut, copied, pasted, deleted, saved as a new
// bank, cleaned up and dragged within the bank, onto other banks or out of
// the search results (which derive from this view). The commands are the
// bank view model's; each is one named undo step.
#pragma once

#include "src/pm/GUI/BankViewModel_PM.h"
#include "src/pm/GUI/DNDExplorerControl_PM.h"
#include "src/pm/GUI/DragDropPreset_PM.h"

#include <memory>
#include <string>

namespace QZ::XGL {
class TextEditControl;
}
namespace QZ::PM {
class TransactionHelper;
}
namespace QZ::PM::MGR {
class BankManager;
class Preset;
class PresetCollection;
} // namespace QZ::PM::MGR

namespace QZ::PM::GUI {

class BankControl : public DNDExplorerControl {
public:
    static constexpr uint32_t kTextEditID = 47110;
    static constexpr char kNameMark = 0x1F;

    BankControl();
    ~BankControl() override;

    static const char* getClassID() { return "BankControl"; }
    static QZ::XGL::Control* createControl() { return new BankControl(); }
    static void doRegister();

    void setBankManager(MGR::BankManager* manager);
    MGR::BankManager* getBankManager() const { return m_pBankManager; }
    bool hasBankManager() const { return m_pBankManager != nullptr; }
    bool hasPresetCollection() const;
    void setReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
    // Set, or a bank whose collection is locked.
    bool getReadOnly() const;
    void setLayout(eLayout layout) { m_eLayout = layout; }
    void onBankChange();

    virtual MGR::PresetCollection* getPresetCollection() const;
    virtual void getCellText(int cell, std::string& text) const;
    virtual bool getShowSelectionAsBankAllowed() const { return true; }
    virtual uint32_t getLockedCellBackgroundColor() const { return 0x7D000064; }
    virtual int getDistanceBorderToName() const { return 20; }
    virtual int getRightDistanceNameToBorder() const { return 0; }
    virtual int getTopDistanceCellToText() const { return 0; }

    // ---- explorer
    int getNumCells() const override;
    int getSelectedCellNumber() const override;
    int getLayout() const override { return m_eLayout; }
    int getCellWidth() const override;
    // Its columns fill the view's width: none is cut at the right edge
    // whatever the width of the browser and its split.
    bool fitsColumnsToWidth() const override { return true; }
    int getCellHeight() const override { return getFormFontCellHeight(); }
    QZ::XGL::Font* getFont(int) const override { return getFormFont(); }
    int getDistanceBorderToNumber() const override { return 2; }
    bool canContextMenu(const QZ::GP::Point&) const override { return true; }
    bool onMarkCell(int cell) override;
    bool onSelectCell(int cell) override;
    bool onDoActionOnSelectedCell() override;
    bool onEditCell(int cell) override;
    bool onDeleteCell(int cell) override;
    void copyToClipboard() override;
    void cutToClipboard() override;
    void insertFromClipboard() override;
    void fillContextMenu(QZ::XGL::PopupMenu& menu, const QZ::GP::Point& p) override;
    bool onContextMenuCommand(int index, const char* text, int id, const QZ::GP::Point& p) override;
    void drawCellBackground(int cell, QZ::UIA::Picture& picture) override;
    void drawCell(int cell, QZ::UIA::Picture& picture) override;
    bool onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data) override;

    // ---- drag and drop
    bool canElementsBeDragged(const QZ::UIA::DragDropFormat&) const override { return true; }
    bool canElementsBeDropped(const QZ::UIA::DragDropFormat& format) const override;
    bool canElementsBeInserted(const QZ::UIA::DragDropFormat&, int) const override;
    bool canElementsBeReplaced(const QZ::UIA::DragDropFormat&, int) const override;
    bool canDNDCopy() const override { return !getReadOnly(); }
    bool onStartDrag(const QZ::GP::Point& from) override;
    QZ::UIA::DragDropData* onGetDragDropData(const QZ::UIA::DragDropFormat& format) override;
    void onSetDragDropData(const QZ::UIA::DragDropFormat& format, QZ::UIA::DragDropData* data) override;
    bool onDragDropFinished(QZ::UIA::DragDropFinishedEventData* data) override;
    DragDropPreset& getDragPayload() { return m_aPayload; }

    // ---- name editor
    QZ::XGL::TextEditControl* getTextEditControl() const;
    bool hasTextEditControl() const { return getTextEditControl() != nullptr; }
    void createTextEditControl();
    void switchOffTextEdit();
    MGR::Preset* getEditedPreset() const { return m_pEditedPreset; }

    // Whether to overwrite a preset, asked in an operation of runAsking.
    static bool askIfOverwritingPreset(MGR::BankManager& manager);
    void saveSelectionAsBanks();

protected:
    // The model, pointed at the shown collection with the explorer's marks.
    BankViewModel& model();

private:
    MGR::BankManager* m_pBankManager = nullptr;
    MGR::Preset* m_pEditedPreset = nullptr;
    DragDropPreset m_aPayload;
    eLayout m_eLayout = eLayoutColumns;
    std::unique_ptr<QZ::PM::TransactionHelper> m_pDragTransaction;
    bool m_bReadOnly = false;
    BankViewModel m_aModel;
};

} // namespace QZ::PM::GUI
