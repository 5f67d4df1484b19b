/*
 * Shows the presets of the bank manager's selected bank as cells and edits them by name field,
 * context menu, clipboard and drag and drop. The bank is asked for anew on each use, and the
 * clipboard, delete, rename and clean-up commands go through model(), which first brings a
 * separate view model up to date. A rename starts in onEditCell and ends in onControlEvent. A drag
 * starts in onStartDrag, collects its presets when the data is requested, and closes its undo step
 * in onDragDropFinished. Marks are cell numbers, so a bank change clears them.
 */
#include "src/pm/GUI/BankControl_PM.h"

#include "gp/src/Common/Region_GP.h"
#include "src/pm/GUI/HeldPresets_PM.h"
#include "src/pm/GUI/InfoDialog_PM.h"
#include "src/pm/GUI/PresetManagerForm_PM.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/Bank_PM.h"
#include "src/pm/Manager/PresetCollection_PM.h"
#include "src/pm/Manager/PresetManagerView_PM.h"
#include "src/pm/Manager/Preset_PM.h"
#include "src/pm/Undo/TransactionHelper_PM.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/PopupMenu_XGL.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"
#include "xgl/src/Fonts/Font_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <cstdio>

namespace QZ::PM::GUI {

namespace {

// IDs shared by fillContextMenu and onContextMenuCommand. The menu leaves entries out, so the ID
// and not the position identifies a command.
enum eBankViewCommand : int {
    eCmdLoad = 0,
    eCmdCopy = 1,
    eCmdPaste = 2,
    eCmdCut = 3,
    eCmdDelete = 4,
    eCmdSelectAll = 5,
    eCmdRename = 16,
    eCmdSaveSelection = 17,
    eCmdCleanUp = 18,
};

constexpr const char* kBankOverwriteText =
    "You are about to overwrite a preset. Continue Anyway?\n(Remember, you can always get it back by pressing UnDo.)";
constexpr const char* kBankOverwriteCaption = "Overwrite Preset?";

uint32_t bankViewPresetFormat(const BankControl& view)
{
    // A result of 0 can mean no form; canElementsBeDropped turns that value down.
    const PresetManagerForm* form = view.getPresetManagerForm();
    return form != nullptr ? form->getPresetDragDropHandle() : 0;
}

} // namespace

BankControl::BankControl() = default;

BankControl::~BankControl() = default;

void BankControl::doRegister() { QZ::XGL::Control::addControlClass(getClassID(), &createControl); }

void BankControl::setBankManager(MGR::BankManager* manager)
{
    m_pBankManager = manager;
    m_aModel.setBankManager(manager);
}

MGR::PresetCollection* BankControl::getPresetCollection() const
{
    // Not cached, so a switch of the selected bank takes effect with the next call. Null stands
    // for no manager or no selected bank.
    return m_pBankManager != nullptr ? m_pBankManager->getSelectedBank() : nullptr;
}

bool BankControl::hasPresetCollection() const
{
    return m_pBankManager != nullptr && m_pBankManager->getSelectedBank() != nullptr;
}

bool BankControl::getReadOnly() const
{
    // The view's own flag is enough; otherwise a locked bank makes the view read-only, and without
    // a bank it counts as writable.
    if (m_bReadOnly)
        return true;
    const MGR::PresetCollection* collection = hasPresetCollection() ? getPresetCollection() : nullptr;
    return collection != nullptr && collection->isLocked();
}

void BankControl::onBankChange()
{
    // Marks are cell numbers and would otherwise point at presets of the new bank.
    unMarkAll();
    invalidate(0);
}

BankViewModel& BankControl::model()
{
    // Brings the model up to date before each command: the selected bank, its lock and the marks
    // can have changed since the last one. Commands therefore call model() rather than use
    // m_aModel directly.
    m_aModel.setCollection(hasPresetCollection() ? getPresetCollection() : nullptr);
    m_aModel.setReadOnly(getReadOnly());
    for (int cell : getMarkedCells())
        m_aModel.markCell(cell, true);
    return m_aModel;
}

void BankControl::getCellText(int cell, std::string& text) const
{
    MGR::PresetCollection* collection = getPresetCollection();
    // Without a preset the text stays as it came in, so callers pass an empty string to get
    // nothing for an empty cell.
    if (MGR::Preset* preset = collection != nullptr ? collection->getPreset(cell) : nullptr)
        text = preset->getName();
}

// ---- explorer values

int BankControl::getNumCells() const
{
    MGR::PresetCollection* collection = hasPresetCollection() ? getPresetCollection() : nullptr;
    return collection != nullptr ? collection->getNumPresets() : 0;
}

int BankControl::getSelectedCellNumber() const
{
    MGR::PresetCollection* collection = hasPresetCollection() ? getPresetCollection() : nullptr;
    return collection != nullptr ? collection->getSelectedPresetNumber() : ExplorerControl::getSelectedCellNumber();
}

int BankControl::getCellWidth() const
{
    switch (getLayout()) {
    case eLayoutOneColumn: return getAvailableWidth();
    case eLayoutColumns: return 120;
    default: return 0;
    }
}



bool BankControl::onMarkCell(int cell)
{
    MGR::PresetCollection* collection = hasPresetCollection() ? getPresetCollection() : nullptr;
    return collection != nullptr && !collection->isPresetEmpty(cell);
}

bool BankControl::onSelectCell(int cell)
{
    // The name field closes before the selection moves, as it lies over the cell being edited.
    switchOffTextEdit();
    if (hasPresetCollection())
        getPresetCollection()->selectPreset(cell, m_pBankManager->getDirectLoadMode());
    return true;
}

bool BankControl::onDoActionOnSelectedCell() { return onEditCell(getSelectedCellNumber()); }

// ---- name edit

QZ::XGL::TextEditControl* BankControl::getTextEditControl() const
{
    // Looked up by ID on each call instead of keeping a pointer; null when there is no form or no
    // such edit control yet.
    QZ::XGL::Form* form = getForm();
    return form != nullptr ? dynamic_cast<QZ::XGL::TextEditControl*>(form->getControl(kTextEditID)) : nullptr;
}

void BankControl::createTextEditControl()
{
    QZ::XGL::Form* form = getForm();
    if (getReadOnly() || form == nullptr)
        return;
    auto* edit = new QZ::XGL::TextEditControl();
    edit->setID(kTextEditID);
    edit->setFormLayer(6);
    if (PresetManagerForm* browser = getPresetManagerForm())
        edit->setFontID(browser->getFontID());
    // Listening is what brings the typed name and the end of editing to onControlEvent. The
    // control stays hidden and disabled until onEditCell places it.
    edit->addEventListener(this);
    form->addControl(edit);
    edit->setVisible(false);
    edit->setEnable(false);
}

bool BankControl::onEditCell(int cell)
{
    if (getReadOnly() || !hasPresetCollection())
        return false;
    MGR::PresetCollection* collection = getPresetCollection();
    QZ::GP::Rect r;
    getCellRect(cell, r);
    // Closes on every way out of this function. It covers filling an empty cell; the typed name
    // arrives in onControlEvent and is stored through the model.
    QZ::PM::TransactionHelper transaction(collection, "insert preset / change name");
    // An empty cell needs a preset before it can carry a name. overwritePreset takes no cell
    // number; the rename command and onDoActionOnSelectedCell pass the selected cell here.
    if (collection->isPresetEmpty(cell))
        collection->overwritePreset();
    MGR::Preset* preset = collection->getPreset(cell);
    if (preset == nullptr)
        return false;
    m_pEditedPreset = preset;
    if (!hasTextEditControl())
        createTextEditControl();
    QZ::XGL::TextEditControl* edit = getTextEditControl();
    if (edit == nullptr)
        return false;
    r.y1 += getTopDistanceCellToText();
    r.x2 -= getRightDistanceNameToBorder();
    edit->setPosition(r);
    edit->setEnable(true);
    edit->setVisible(true);
    std::string name = preset->getName();
    if (const size_t mark = name.find(kNameMark); mark != std::string::npos)
        name[mark] = ' ';
    edit->setText(name);
    edit->setMouseCapture();
    edit->startEditMode(r.getTopLeft());
    invalidate(0);
    return true;
}

void BankControl::switchOffTextEdit()
{
    QZ::XGL::TextEditControl* edit = getTextEditControl();
    if (getReadOnly() || edit == nullptr)
        return;
    if (edit->isVisible()) {
        edit->cancelEditMode();
        edit->setEnable(false);
        edit->setVisible(false);
    }
    m_pEditedPreset = nullptr;
    if (PresetManagerForm* form = getPresetManagerForm())
        form->updatePropertyPage();
    setSelected();
    invalidate(0);
}

bool BankControl::onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data)
{
    if (ExplorerControl::onControlEvent(controlID, event, data))
        return true;
    if (controlID != kTextEditID)
        return false;
    QZ::XGL::TextEditControl* edit = getTextEditControl();
    if (event == QZ::XGL::eCtlValueChanged) {
        if (m_pEditedPreset != nullptr && edit != nullptr && hasPresetCollection()) {
            // The preset is found again by pointer because its cell may have changed during the
            // edit; a negative result means it is gone and the name is dropped.
            const int cell = getPresetCollection()->findPreset(m_pEditedPreset);
            // Cleared before the rename, so a second change event of the same edit renames
            // nothing.
            m_pEditedPreset = nullptr;
            if (cell >= 0)
                model().renamePreset(cell, edit->getText());
        }
        return true;
    }
    if (event == QZ::XGL::eCtlEditEnd) {
        switchOffTextEdit();
        return true;
    }
    return false;
}

// ---- commands

bool BankControl::onDeleteCell(int)
{
    if (getReadOnly() || !hasPresetCollection())
        return false;
    // The cell argument is unused; the model gets the marked cells from model().
    model().deleteCells();
    unMarkAll();
    return true;
}

void BankControl::copyToClipboard()
{
    if (hasPresetCollection())
        model().copyToClipboard();
}

void BankControl::cutToClipboard()
{
    if (hasPresetCollection())
        model().cutToClipboard();
}

void BankControl::insertFromClipboard()
{
    if (getReadOnly() || !hasPresetCollection())
        return;
    getDropInfo() = {getSelectedCellNumber(), eDropReplace};
    model().insertFromClipboard();
    unMarkAll();
}

void BankControl::saveSelectionAsBanks() { model().saveSelectionAsBanks(); }

void BankControl::fillContextMenu(QZ::XGL::PopupMenu& menu, const QZ::GP::Point&)
{
    if (!hasPresetCollection())
        return;
    const bool writable = !getReadOnly();
    auto add = [&menu](bool shown, const char* text, int id) {
        if (shown)
            menu.addEntry(text, text, id);
    };
    add(!m_pBankManager->getDirectLoadMode(), "load", eCmdLoad);
    add(writable, "rename", eCmdRename);
    add(writable, "cut", eCmdCut);
    add(true, "copy", eCmdCopy);
    add(writable, "paste", eCmdPaste);
    add(writable, "delete", eCmdDelete);
    add(true, "select all", eCmdSelectAll);
    add(getNumMarkedCells() > 1 && getShowSelectionAsBankAllowed(), "save selection as bank(s)", eCmdSaveSelection);
    add(true, "Clean-up (erase empty)", eCmdCleanUp);
}

bool BankControl::onContextMenuCommand(int, const char*, int id, const QZ::GP::Point&)
{
    switch (id) {
    case eCmdLoad: onDoActionOnSelectedCell(); return true;
    case eCmdCopy: copyToClipboard(); return true;
    // Paste, cut, delete and clean-up redraw here because their methods do not call invalidate
    // themselves.
    case eCmdPaste: insertFromClipboard(); invalidate(0); return true;
    case eCmdCut: cutToClipboard(); invalidate(0); return true;
    case eCmdDelete: onDeleteCell(getSelectedCellNumber()); invalidate(0); return true;
    case eCmdSelectAll: onMenuCommandSelectAll(); return true;
    case eCmdRename: onEditCell(getSelectedCellNumber()); return true;
    case eCmdSaveSelection: saveSelectionAsBanks(); return true;
    case eCmdCleanUp:
        if (hasPresetCollection())
            model().cleanUp();
        invalidate(0);
        return true;
    default: return false;
    }
}

// ---- drawing

void BankControl::drawCellBackground(int cell, QZ::UIA::Picture& picture)
{
    ExplorerControl::drawCellBackground(cell, picture);
    if (!getReadOnly())
        return;
    QZ::GP::Rect r;
    getCellRect(cell, r);
    picture.fillArea(r.x1, r.y1, r.getWidth(), r.getHeight(), getLockedCellBackgroundColor());
}

void BankControl::drawCell(int cell, QZ::UIA::Picture& picture)
{
    if (!hasPresetCollection())
        return;
    MGR::Preset* preset = getPresetCollection()->getPreset(cell);
    QZ::GP::Rect r;
    getCellRect(cell, r);
    if (preset != nullptr && preset->drawPresetListEntry(getPresetManagerForm(), cell, &r, &picture))
        return;
    // The name field lies over this cell, so the old name is not drawn beneath it.
    if (preset != nullptr && preset == m_pEditedPreset)
        return;
    std::string text;
    getCellText(cell, text);
    for (char& c : text)
        if (c == kNameMark)
            c = ' ';
    drawNumberAndText(cell, text, picture, getDistanceBorderToName(), getTopDistanceCellToText(),
                      getRightDistanceNameToBorder());
}

// ---- questions

bool BankControl::askIfOverwritingPreset(MGR::BankManager& manager)
{
    // Takes the manager as an argument so that the drop's lambda can ask without holding this
    // control.
    return manager.ask(InfoDialog::kOverwriteKey, kBankOverwriteText, kBankOverwriteCaption);
}

// ---- drag and drop

bool BankControl::canElementsBeDropped(const QZ::UIA::DragDropFormat& format) const
{
    // Without a form the view's own format is 0, so the test for 0 keeps two unset formats from
    // matching.
    return hasPresetCollection() && format == bankViewPresetFormat(*this) && format != 0 && !getReadOnly();
}

bool BankControl::canElementsBeInserted(const QZ::UIA::DragDropFormat&, int) const
{
    return hasPresetCollection() && !getReadOnly();
}

bool BankControl::canElementsBeReplaced(const QZ::UIA::DragDropFormat&, int) const
{
    return hasPresetCollection() && !getReadOnly();
}

bool BankControl::onStartDrag(const QZ::GP::Point& from)
{
    MGR::PresetCollection* collection = hasPresetCollection() ? getPresetCollection() : nullptr;
    if (collection == nullptr)
        return false;
    if (collection->getSelectedPreset() == nullptr && getNumMarkedCells() == 0)
        return false;
    const int cell = getCellNumberAt(from);
    if (cell < 0 || cell >= getNumCells())
        return false;
    QZ::UIA::DragDropManager::DragProcessDescr descr;
    descr.kind = 1;
    descr.format = bankViewPresetFormat(*this);
    descr.sourceWindow = getWindowBase();
    // A read-only view names no source target but still provides the data, so its presets can be
    // dragged out.
    descr.sourceTarget = getReadOnly() ? nullptr : this;
    descr.dataProvider = this;
    QZ::UIA::DragDropManager::startDragProcess(descr);
    return true;
}

QZ::UIA::DragDropData* BankControl::onGetDragDropData(const QZ::UIA::DragDropFormat&)
{
    m_aPayload.clear();
    MGR::PresetCollection* collection = hasPresetCollection() ? getPresetCollection() : nullptr;
    if (collection == nullptr)
        return &m_aPayload;
    // The undo step of the drag opens only now, when the drop happens, and
    // closes when the drag finishes: no lock is held while the user drags.
    m_pDragTransaction.reset();
    // The reset before it closes an earlier step first; plain assignment would open the new one
    // while the old one was still open.
    m_pDragTransaction = std::make_unique<QZ::PM::TransactionHelper>(collection, "Drag'n Drop");
    m_aPayload.setSource(collection);
    // Walking the cells in order puts the presets into the payload in bank order, whatever order
    // they were marked in.
    for (int cell = 0; cell < collection->getNumPresets(); ++cell)
        if (isCellMarkedOrSelected(cell))
            if (MGR::Preset* preset = collection->getPreset(cell))
                m_aPayload.addPreset(preset);
    return &m_aPayload;
}

void BankControl::onSetDragDropData(const QZ::UIA::DragDropFormat&, QZ::UIA::DragDropData* data)
{
    auto* payload = dynamic_cast<DragDropPreset*>(data);
    const auto [cell, mode] = getDropInfo();
    if (payload == nullptr || !hasPresetCollection() || getReadOnly() || mode == eDropNone || m_pBankManager == nullptr)
        return;
    auto* bank = dynamic_cast<MGR::Bank*>(getPresetCollection());
    if (bank == nullptr)
        return;
    // The drop may run again when a question is answered after this call:
    // it then finds its bank and presets again and drops nothing when any
    // of them went.
    MGR::BankManager* manager = m_pBankManager;
    // Shared rather than local, because a run after this call has returned still writes to both.
    auto dropped = std::make_shared<bool>(false);
    auto runs = std::make_shared<int>(0);
    manager->runAsking("drag'n drop", [manager, held = manager->holdBank(bank), presets = HeldPresets(*manager, *payload),
                                       cell = cell, mode = mode, dropped, runs] {
        const bool later = (*runs)++ > 0;
        MGR::Bank* target = held();
        // Each run fills a payload of its own: by a later run onDragDropFinished may have cleared
        // the one that was dragged.
        DragDropPreset run;
        if (target == nullptr || !presets.fill(run, later))
            return false;
        // Asks only when a filled cell would be replaced. A refusal leaves before onDropPresets
        // has touched the bank.
        if (mode == eDropReplace && !target->isPresetEmpty(cell) && !askIfOverwritingPreset(*manager))
            return false;
        run.rewind();
        *dropped = target->onDropPresets(&run, unsigned(mode), cell);
        if (*dropped)
            manager->updateGUI();
        return *dropped;
    });
    // Reached once, when runAsking returns. A later run cannot touch this view, as the lambda
    // holds no pointer to it, and updates through the manager instead.
    if (*dropped) {
        unMarkAll();
        invalidate(0);
    }
}

bool BankControl::onDragDropFinished(QZ::UIA::DragDropFinishedEventData* data)
{
    DNDExplorerControl::onDragDropFinished(data);
    // A taken drag without the Option key is a move, so the source's presets are removed; with the
    // key they stay and the drop is a copy.
    if (m_aPayload.isTaken() && !(getModifiers() & QZ::UIA::eModOption)) {
        MGR::PresetCollection* source = m_aPayload.getSource();
        // The payload names the bank the presets came from, which need not be the selected one any
        // more.
        if (source == nullptr)
            source = hasPresetCollection() ? getPresetCollection() : nullptr;
        if (auto* bank = dynamic_cast<MGR::Bank*>(source))
            bank->destroyData(&m_aPayload);
    }
    m_aPayload.clear();
    m_aPayload.setTaken(false);
    // Comes after destroyData, so that the drop and the removal at the source make one undo step.
    m_pDragTransaction.reset();
    invalidate(0);
    return true;
}

} // namespace QZ::PM::GUI
