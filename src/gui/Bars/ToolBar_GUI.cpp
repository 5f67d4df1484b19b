/*
 * Connects the tool bar's buttons to the host, the rack view, the undo buffer, the bank manager
 * and the sound database. Clicks arrive in onControlEvent, which acts on one of these and mostly
 * reads the resulting state back through setButtonValues. Changes from elsewhere come in on the
 * timer event: undo events only raise m_bRefreshPending, and the preset selection is compared with
 * what was last shown. The bar registers m_aUndoEvents with the current undo buffer and has to
 * take it out again before the buffer changes or the bar goes away.
 */
#include "src/gui/Bars/ToolBar_GUI.h"

#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/gui/Bars/BarHost_GUI.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "src/gui/Controls/LevelMeter_GUI.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/PresetCollection_PM.h"
#include "src/pm/Undo/UndoBuffer_PM.h"
#include "xgl/src/Controls/ButtonMenuControl_XGL.h"
#include "xgl/src/Controls/PopupMenu_XGL.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"
#include "xgl/src/Controls/TextPanelControl_XGL.h"

#include <cstdio>

namespace QZ::VANE::GUI {

namespace {
// The controls the tool bar listens to, in this order.
constexpr uint32_t kListenedControls[] = {3, 6, 4, 44, 5, 11, 13, 12, 14, 1, 8, 17, 15, 16, 37, 41, 67, 61};
// Fixed hints of the switches.
const struct {
    uint32_t id;
    const char* text;
} kHints[] = {
    {ToolBar::eMinimizeAll, "Minimize all Components"},
    {ToolBar::ePlayer, "Show/Hide First Tapedeck"},
    {ToolBar::eTuner, "Show/Hide Tuner"},
    {ToolBar::eRestoreAll, "Restore View of all Components"},
    {ToolBar::eLeftFrame, "Show/Hide Left Frame"},
    {ToolBar::eHideRack, "Show/Hide Rack"},
    {ToolBar::eNextPreset, "Next Preset"},
    {ToolBar::ePrevPreset, "Previous Preset"},
    {ToolBar::eSave, "Save current Preset and Bank"},
    {ToolBar::eStompdesk, "Show/Hide Stompdesk"},
    {ToolBar::eMetronome, "Show/Hide Metronome"},
    {ToolBar::eSecondPlayer, "Show/Hide Second Tapedeck"},
    {ToolBar::eHiRes, "Process at double Sample Rate"},
    {ToolBar::eClearRack, "Clear Rack"},
};
// Class events of the button menu: the menu is about to open.
constexpr uint32_t kMenuOpening = 100101;

// Reads the record as SwitchEventData without checking its type, so use it only for value changes
// of controls that send this type. Null counts as 0.
uint32_t valueOf(const QZ::XGL::ControlEventData* data)
{
    return data ? static_cast<const QZ::XGL::SwitchEventData*>(data)->value : 0;
}
} // namespace

ToolBar::ToolBar() = default;

ToolBar::~ToolBar()
{
    // The buffer was given the address of a member of this bar, so it must be removed while both
    // still exist.
    if (m_pUndoBuffer != nullptr)
        m_pUndoBuffer->removeUpdateEventTarget(&m_aUndoEvents);
}

// The name is used only when there is a step: with the name "Move" the undo button gets "Undo:
// Move", without a step "Nothing to Undo", and without a database "Undo last action".
std::string ToolBar::undoHint(bool haveDatabase, bool canStep, const std::string& name, bool undo)
{
    if (!haveDatabase)
        return undo ? "Undo last action" : "Redo last action";
    if (!canStep)
        return undo ? "Nothing to Undo" : "Nothing to Redo";
    return (undo ? "Undo: " : "Redo: ") + name;
}

BarHost* ToolBar::getKVFormManager() const
{
    return BarHost::of(this);
}

// Null when there is no database, no bank manager or no selected bank. A result that is not null
// therefore proves that the database and its bank manager exist.
QZ::PM::MGR::PresetCollection* ToolBar::getSelectedBank() const
{
    QZ::PM::MGR::BankManager* banks = getDatabasePtr() ? getDatabasePtr()->getBankManager() : nullptr;
    return banks ? banks->getSelectedBank() : nullptr;
}

bool ToolBar::init()
{
    // Listeners are added on the first run only, as a second registration would come on top of the
    // first. The states and hints below are renewed on every call.
    if (!isInitialized()) {
        if (!QZ::XGL::Form::init())
            return false;
        for (uint32_t id : kListenedControls)
            if (QZ::XGL::Control* control = getControl(id))
                control->addEventListener(this);
        setHintTexts();
    }
    // Has to come after the base init, since setButtonValues returns at once while the form is not
    // initialized.
    setButtonValues();
    setHintTexts();
    return true;
}

void ToolBar::onDatabaseSet()
{
    // Leave the old buffer before its pointer is overwritten, or it would go on reporting to this
    // bar with no way left to unregister.
    if (m_pUndoBuffer != nullptr)
        m_pUndoBuffer->removeUpdateEventTarget(&m_aUndoEvents);
    m_pUndoBuffer = getDatabasePtr() ? getDatabasePtr()->getUndoBuffer() : nullptr;
    if (m_pUndoBuffer != nullptr)
        m_pUndoBuffer->addUpdateEventTarget(&m_aUndoEvents);
    invalidate(0);
}

void ToolBar::invalidate(uint32_t aspects)
{
    // These three do nothing before the form is initialized, so a database may be set ahead of
    // init; init then fills in the button states itself.
    setButtonValues();
    updateLevelMeters();
    updatePresetDisplay();
    QZ::XGL::Form::invalidate(aspects);
}

bool ToolBar::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    // The event only sets a flag and the controls are left for the timer, so several commands
    // between two ticks cost one refresh. The test takes the whole range of codes, so a code added
    // between the two ends is caught as well.
    if (event >= QZ::PM::UndoUpdateTarget::eCommandAdded && event <= QZ::PM::UndoUpdateTarget::eDone) {
        m_bRefreshPending = true;
        return true;
    }
    if (event == QZ::UIA::eEvtTimer) {
        updateCPUUsage();
        updateLevelMeters();
        if (isInitialized())
            followPresetSelection();
        // The flag is cleared before the refresh, so an undo event that arrives during it sets the
        // flag again and is served at the next tick.
        if (isInitialized() && m_bRefreshPending.exchange(false)) {
            setHintTexts();
            setButtonValues();
        }
    }
    return QZ::XGL::Form::onEvent(event, data);
}

void ToolBar::setSwitch(uint32_t id, bool on)
{
    // A control that is missing or not a switch is passed over, so a skin can omit it.
    if (auto* control = dynamic_cast<QZ::XGL::SwitchControl*>(getControl(id)))
        control->setValue(on ? 1 : 0);
}

void ToolBar::setHint(uint32_t id, const std::string& text)
{
    if (auto* control = dynamic_cast<HintSwitch*>(getControl(id)))
        control->setHintText(text);
}

void ToolBar::setButtonValues()
{
    QZ::VANE::DB::Database* database = getDatabasePtr();
    BarHost* host = getKVFormManager();
    // Without a host nothing below is updated, not even undo, redo and save, which do not depend
    // on it.
    if (database == nullptr || !isInitialized() || host == nullptr)
        return;
    // Without a rack view these four switches keep their last values.
    if (RackViewLink* rack = host->getRackViewLink()) {
        setSwitch(ePlayer, rack->getPlayerVisibility());
        setSwitch(eSecondPlayer, rack->getSecondPlayerVisibility());
        setSwitch(eTuner, rack->getTunerVisibility());
        setSwitch(eMetronome, rack->getMetronomVisibility());
    }
    setSwitch(eLeftFrame, host->getLeftFrameVisibility());
    // Inverted, because this button is down while the rack is hidden.
    setSwitch(eHideRack, !host->getRackVisibility());
    setSwitch(eStompdesk, host->getStompdeskVisibility());
    if (QZ::VANE::DB::SoundDatabase* sound = database->getSoundDatabase())
        setSwitch(eHiRes, sound->getHiResolutionMode());
    if (QZ::PM::UndoBuffer* undo = database->getUndoBuffer()) {
        if (QZ::XGL::Control* button = getControl(eUndo))
            button->setEnable(undo->canUndo());
        if (QZ::XGL::Control* button = getControl(eRedo))
            button->setEnable(undo->canRedo());
    }
    QZ::PM::MGR::PresetCollection* bank = getSelectedBank();
    QZ::XGL::Control* save = getControl(eSave);
    if (bank != nullptr && save != nullptr) {
        QZ::PM::MGR::BankManager* banks = database->getBankManager();
        // Unsaved work can sit in two places, the bank itself and the edit buffer, so saveEnabled
        // is given both, along with the bank's lock and the button's visibility.
        const bool edited = banks != nullptr && banks->hasEditBufferChanged();
        save->setEnable(saveEnabled(save->isVisible(), bank->wasCollectionModified(), bank->isLocked(), edited));
    }
}

void ToolBar::setHintTexts()
{
    for (const auto& hint : kHints)
        setHint(hint.id, hint.text);
    QZ::VANE::DB::Database* database = getDatabasePtr();
    QZ::PM::UndoBuffer* undo = database ? database->getUndoBuffer() : nullptr;
    // A database without an undo buffer is treated like no database and gets the general texts.
    if (undo == nullptr) {
        setHint(eUndo, undoHint(false, false, "", true));
        setHint(eRedo, undoHint(false, false, "", false));
        return;
    }
    // The names are asked for only while there is a step to name.
    m_readingThread = std::this_thread::get_id();
    // Both queries and both names are read under one lock, the one stepHistory holds while it
    // steps, so a step found by canUndo is still there when its name is asked for. The names are
    // kept as strings of their own and can be used after unlocking.
    undo->lockCriticalSection();
    const bool canUndo = undo->canUndo();
    const bool canRedo = undo->canRedo();
    const std::string undoName = canUndo ? undo->getCurrentUndoName() : std::string();
    const std::string redoName = canRedo ? undo->getCurrentRedoName() : std::string();
    undo->unlockCriticalSection();
    // A default thread ID stands for no thread; the member names this thread only around the
    // locked reading.
    m_readingThread = std::thread::id();
    setHint(eUndo, undoHint(true, canUndo, undoName, true));
    setHint(eRedo, undoHint(true, canRedo, redoName, false));
}

void ToolBar::updatePresetDisplay()
{
    QZ::PM::MGR::PresetCollection* bank = getSelectedBank();
    if (bank == nullptr || !isInitialized())
        return;
    char number[16];
    // Preset numbers count from 0 and are shown from 1, so preset 0 reads "1".
    std::snprintf(number, sizeof number, "%d", bank->getSelectedPresetNumber() + 1);
    if (auto* label = dynamic_cast<QZ::XGL::TextPanelControl*>(getControl(ePresetNumber)))
        label->setText(number);
    const std::string name = bank->getSelectedPresetName();
    // Noted whether or not the controls exist, so that followPresetSelection does not find a
    // difference on every tick.
    m_pShownBank = bank;
    m_iShownPreset = bank->getSelectedPresetNumber();
    m_sShownName = name;
    if (auto* menu = dynamic_cast<QZ::XGL::TextPanelControl*>(getControl(ePresetMenu)))
        menu->setText(name.c_str());
    if (auto* edit = dynamic_cast<QZ::XGL::TextEditControl*>(getControl(ePresetName)))
        edit->setText(name);
}

// Polls for a selection changed elsewhere, such as by the next and previous buttons, which do not
// update the display themselves. The name is compared too, because a rename changes neither the
// bank nor the number.
void ToolBar::followPresetSelection()
{
    const QZ::PM::MGR::PresetCollection* bank = getSelectedBank();
    if (bank != nullptr && (bank != m_pShownBank || bank->getSelectedPresetNumber() != m_iShownPreset ||
                            bank->getSelectedPresetName() != m_sShownName))
        updatePresetDisplay();
}

void ToolBar::updateCPUUsage()
{
    if (getDatabasePtr() == nullptr)
        return;
    if (auto* meter = dynamic_cast<LevelMeter*>(getControl(eCPUMeter)))
        meter->setLevel(getDatabasePtr()->getCPUUsage() * 0.01f);
}

void ToolBar::updateLevelMeters()
{
    if (getDatabasePtr() == nullptr || !isInitialized())
        return;
    char text[32];
    // The cast cuts the fraction off instead of rounding: 45.9 shows as "CPU:45%".
    std::snprintf(text, sizeof text, "CPU:%d%%", int(getDatabasePtr()->getCPUUsage()));
    if (auto* label = dynamic_cast<QZ::XGL::TextPanelControl*>(getControl(eCPUText)))
        label->setText(text);
}

bool ToolBar::handlePresetSelector(uint32_t event, QZ::XGL::ControlEventData* data)
{
    auto* button = dynamic_cast<QZ::XGL::ButtonMenuControl*>(getControl(ePresetMenu));
    // Other events of the menu button need no work and are reported as handled.
    if (event != kMenuOpening && event != QZ::XGL::eCtlValueChanged)
        return true;
    QZ::PM::MGR::PresetCollection* bank = getSelectedBank();
    if (bank == nullptr || button == nullptr)
        return false;
    QZ::XGL::PopupMenu& menu = button->getPopupMenu();
    // The list is rebuilt at each opening, so it matches the bank at that moment. Empty slots are
    // left out, so an entry's position is not its slot and the slot travels as user data: with
    // slots 0 and 2 filled, the second entry carries 2.
    if (event == kMenuOpening) {
        menu.clear();
        for (int slot = 0; slot < bank->getNumPresets(); ++slot)
            if (!bank->isPresetEmpty(slot))
                menu.addEntry(bank->getPresetName(slot, true).c_str(), nullptr, slot);
        return true;
    }
    const QZ::XGL::PopupMenu::Entry* entry = menu.getEntry(int32_t(valueOf(data)));
    // The bank is fetched anew for the choice and may not be the one the list was built from, so
    // the slot is checked against its size.
    if (entry != nullptr && entry->userData >= 0 && entry->userData < bank->getNumPresets())
        bank->selectPreset(entry->userData, true);
    return true;
}

void ToolBar::renamePreset(const std::string& name)
{
    QZ::PM::MGR::PresetCollection* bank = getSelectedBank();
    if (bank == nullptr)
        return;
    // An empty slot has no preset to rename, so overwritePreset is called first. The result is
    // tested again, and if there is still no preset the name is dropped.
    if (bank->getSelectedPreset() == nullptr)
        bank->overwritePreset();
    if (bank->getSelectedPreset() != nullptr) {
        bank->renameSelectedPreset(name.c_str());
        bank->updateGUI();
    }
}

void ToolBar::stepHistory(bool undo)
{
    QZ::PM::UndoBuffer* buffer = getDatabasePtr() ? getDatabasePtr()->getUndoBuffer() : nullptr;
    if (buffer == nullptr)
        return;
    // The step runs under the same lock as the reading of the names in setHintTexts, and is
    // released before the buttons are updated. The hints are not touched here; they follow on the
    // timer after an undo event.
    buffer->lockCriticalSection();
    if (undo)
        buffer->undoCommand();
    else
        buffer->redoCommand();
    buffer->unlockCriticalSection();
    setButtonValues();
}

bool ToolBar::onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data)
{
    // Must come before the filter below: the opening of the menu is not a value change and would
    // be dropped there, leaving the list unfilled.
    if (controlID == ePresetMenu)
        return handlePresetSelector(event, data);
    if (event != QZ::XGL::eCtlValueChanged)
        return false;
    QZ::VANE::DB::Database* database = getDatabasePtr();
    BarHost* host = getKVFormManager();
    // Null without a host or a rack view; the rack buttons then do nothing but still count as
    // handled.
    RackViewLink* rack = host ? host->getRackViewLink() : nullptr;
    switch (controlID) {
    case eMinimizeAll:
        if (rack)
            rack->minimizeAll();
        return true;
    case eRestoreAll:
        if (rack)
            rack->restoreAll();
        return true;
    case ePlayer:
    case eSecondPlayer:
    case eTuner:
    case eMetronome:
        if (rack) {
            if (controlID == ePlayer)
                rack->switchPlayerVisibility();
            else if (controlID == eSecondPlayer)
                rack->switchSecondPlayerVisibility();
            else if (controlID == eTuner)
                rack->switchTunerVisibility();
            else
                rack->switchMetronomVisibility();
        }
        // Sets the buttons from what the rack view now reports, not from the state the click left
        // them in.
        setButtonValues();
        return true;
    case eLeftFrame:
    case eHideRack:
    case eStompdesk:
        if (host) {
            if (controlID == eLeftFrame)
                host->switchLeftFrameVisibility();
            else if (controlID == eHideRack)
                host->switchRackVisibility();
            else
                host->switchStompdeskVisibility();
        }
        setButtonValues();
        return true;
    case eUndo:
    case eRedo:
        stepHistory(controlID == eUndo);
        return true;
    case eNextPreset:
    case ePrevPreset:
        // The new preset's number and name are not set here but picked up by followPresetSelection
        // on the timer.
        if (QZ::PM::MGR::BankManager* banks = database ? database->getBankManager() : nullptr) {
            if (controlID == eNextPreset)
                banks->doProgramChangeNext();
            else
                banks->doProgramChangePrev();
        }
        return true;
    case eSave:
        if (QZ::PM::MGR::PresetCollection* bank = getSelectedBank()) {
            // Save before refreshing, so that the save button is set from the bank's state
            // afterwards. The database needs no test, since a selected bank is only found through
            // it.
            bank->save(true);
            setButtonValues();
            if (QZ::VANE::DB::UIDatabaseBase* ui = database->getUIDatabase())
                ui->onEditBufferModifiedChanged();
        }
        return true;
    case eHiRes:
        // Takes the switch's new value rather than toggling, so button and mode cannot drift into
        // opposite states here.
        if (QZ::VANE::DB::SoundDatabase* sound = database ? database->getSoundDatabase() : nullptr)
            sound->setHiResolutionMode(valueOf(data) != 0);
        return true;
    case eClearRack:
        if (database != nullptr && database->getSoundDatabase() != nullptr)
            database->getSoundDatabase()->getRack()->clearRack();
        return true;
    case ePresetName:
        // The name comes from the edit control itself, not from the event data, and the event is
        // then reported as not handled.
        if (auto* edit = dynamic_cast<QZ::XGL::TextEditControl*>(getControl(ePresetName)))
            renamePreset(edit->getText());
        return false;
    default:
        return false;
    }
}

} // namespace QZ::VANE::GUI
