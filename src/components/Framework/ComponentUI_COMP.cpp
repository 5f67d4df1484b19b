/*
 * Runs a component's panel: it binds controls to parameters, turns control events, mouse gestures
 * and the right-click menu into view, selection and undo commands, and drives the local presets.
 * Events arrive through the forwarder, which may pass them by the component first; onControlEvent
 * then looks at the name field, the header controls and the context menu. Header controls are
 * found by IDs, where a negative one means the form lacks that control. init adds the listeners
 * and connects the pollers, and deInit cuts the pollers off before the controls go. The component
 * and the database may be missing.
 */
#include "src/components/Framework/ComponentUI_COMP.h"
#include "src/gui/OverlayMenuLook_GUI.h"

#include "rtas/Synth_RTAS.h"
#include "src/Products/Korvane/KorvaneAppModuleBase_APP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/ComponentPreset_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/database/AudioClassLink_AUDIO.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/HostAutomationDB_DB.h"
#include "src/database/LocalPresetsDB_DB.h"
#include "src/database/RackSelection_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/UIDatabaseKV_DB.h"
#include "src/gui/Controls/CapsulePoller_GUI.h"
#include "src/gui/Controls/HintSelector_GUI.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "src/gui/Controls/ParameterUndoRecord_GUI.h"
#include "uia/src/Services/ClipBoard_UIA.h"
#include "xgl/src/Controls/ButtonMenuControl_XGL.h"
#include "xgl/src/Controls/LabelControl_XGL.h"
#include "xgl/src/Controls/PopupMenuControl_XGL.h"
#include "xgl/src/Controls/PopupMenu_XGL.h"
#include "xgl/src/Controls/SelectorControl_XGL.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"
#include "xgl/src/Controls/ValueEditControl_XGL.h"
#include "xgl/src/Detail/CommonMenuEntry_XGL.h"
#include "xgl/src/Detail/ListControlDefImpl_XGL.h"
#include "xgl/src/Detail/MenuControl_XGL.h"
#include "xgl/src/Detail/SubMenuMenuEntry_XGL.h"

namespace QZ::VANE::COMP {

namespace {

constexpr const char* kOnOffParameter = "On/Off";
// User IDs of the two sub-menu rows: never a command.
constexpr uint32_t kViewSubMenu = 1000;
constexpr uint32_t kEditSubMenu = 1001;

// Squared, so that a drag threshold can be compared without a root: a move of 3 across and 4 down
// gives 25.
int distanceSquared(const GP::Point& a, const GP::Point& b)
{
    const int dx = a.x - b.x;
    const int dy = a.y - b.y;
    return dx * dx + dy * dy;
}

XGL::DETAIL::CommonMenuEntry* menuEntry(const char* text, uint32_t id, bool enabled)
{
    auto* entry = new XGL::DETAIL::CommonMenuEntry(text);
    entry->setUserID(id);
    entry->setEnabled(enabled);
    return entry;
}

bool rackClipboardHoldsComponents()
{
    UIA::ClipBoardFormat format;
    format.type = APP::KorvaneAppModuleBase::kComponentsClipboardType;
    return UIA::ClipBoard::containsFormat(format);
}

} // namespace

bool ComponentUI::ControlForwarder::onControlEvent(uint32_t controlID, uint32_t event,
                                                   QZ::XGL::ControlEventData* data)
{
    // A component type may take its panels' events itself; by default it
    // hands them back to its current panel.
    Component* component = m_rPanel.getComponent();
    // Without a component, or while it has no current panel, the event goes straight to this panel
    // instead of being lost.
    if (component != nullptr && component->hasCurrentUI())
        return component->onControlEvent(controlID, event, data);
    return m_rPanel.onControlEvent(controlID, event, data);
}

ComponentUI::ComponentUI() { m_aPollerLock.init(); }

ComponentUI::~ComponentUI()
{
    // The forwarder is a member and dies with the panel, so the shared context menu must let go of
    // it before anything else here.
    if (DB::UIDatabaseKV* ui = getUIDatabaseKV())
        ui->forgetContextMenuListener(&m_aForwarder);
    m_aPollerLock.deInit();
    if (m_pComponent != nullptr)
        m_pComponent->resetComponentUI(this);
    m_aPollers.clear();
}

// ---- life

bool ComponentUI::init()
{
    bool ok = true;
    // A second init of a live panel renews only the hints; otherwise the listeners would be added
    // and the pollers connected twice.
    if (!isInitialized()) {
        // A panel shows its whole form: the view is the form's size, without
        // scroll bars.
        setVertScrollbarVisibility(eVisibleNever);
        setHorzScrollbarVisibility(eVisibleNever);
        setVisibleSize(XGL::Form::getVisibleSize());
        ok = EasyScrollableForm::init();
        for (XGL::Control* control : getControls())
            control->addEventListener(&m_aForwarder);
        if (m_pComponent != nullptr)
            registerParameterControls();
        onPresetLoad();
    }
    setHints();
    return ok;
}

void ComponentUI::deInit()
{
    if (!isInitialized())
        return;
    // Must come before removeAllControls, or the list would still point at pollers whose controls
    // are gone.
    disconnect();
    EasyScrollableForm::deInit();
    removeAllControls();
    // The panel stays bound: the toolkit also de-initialises a form that it
    // is about to read again from its record. The destructor lets go.
}

// The on/off switch and lamp tell their parameter ("On/Off: on") as every
// bound control does; the view and delete switches say what they do.
void ComponentUI::setHints()
{
    setHint(getDeleteComponentSwitchID(), "Delete");
    setHint(getSwitchToSmallViewID(), "Minimize");
    // From the big view the mid switch leads down, otherwise it is hinted as leading up. The text
    // is fixed at this call, so a change of view shows only after setHints runs again.
    const bool big = m_pComponent != nullptr && m_pComponent->getViewMode() == Component::eBig;
    setHint(getSwitchToMidViewID(), big ? "Minimize" : "Maximize");
    setHint(getSwitchToBigViewID(), "Maximize");
    const int presetName = getPresetNameTextEditID();
    // The sign is tested before the cast, since -1 would become 4294967295 as a control ID.
    if (auto* field = presetName >= 0 ? dynamic_cast<XGL::TextEditControl*>(getControl(uint32_t(presetName))) : nullptr)
        field->setHintText(kNoPresetHint);
}

void ComponentUI::setHint(int id, const char* text)
{
    if (id < 0)
        return;
    XGL::Control* control = getControl(uint32_t(id));
    if (auto* hintSwitch = dynamic_cast<GUI::HintSwitch*>(control))
        hintSwitch->setHintText(text);
    else if (auto* hintSelector = dynamic_cast<GUI::HintSelector*>(control))
        hintSelector->setHintText(text);
}

// ---- binding

ComponentAudioData* ComponentUI::getAudioData(AUDIO::RackBlocker& blocker) const
{
    return m_pComponent != nullptr ? m_pComponent->getAudioData(blocker) : nullptr;
}

void ComponentUI::addPoller(GUI::CapsulePoller* poller)
{
    GP::CriticalSectionLocker lock(m_aPollerLock);
    m_aPollers.push_back(poller);
}

void ComponentUI::disconnect()
{
    // One lock covers both the resetting and the clearing, so that a poller added meanwhile cannot
    // be dropped from the list while still bound.
    GP::CriticalSectionLocker lock(m_aPollerLock);
    for (GUI::CapsulePoller* poller : m_aPollers)
        poller->resetParameter();
    m_aPollers.clear();
}

void ComponentUI::setupRTASAutomationConnection(XGL::Control* control, ParameterBase* parameter)
{
    DB::Database* database = getDatabasePtr();
    DB::RealTimeControlDB* control_db = database != nullptr ? database->getRealTimeControlDB() : nullptr;
    DB::HostAutomationDB* automation = control_db != nullptr ? control_db->getHostAutomationDB() : nullptr;
    // If any link from the database to the host automation is missing, the control gets -1 rather
    // than keeping an ID from an earlier binding.
    control->setAutomationID(automation != nullptr ? automation->getAutomationIDForParameter(parameter) : -1);
    const int32_t id = control->getAutomationID(0u);
    AUDIO::AudioClassLink* instrument = database != nullptr ? database->getIInstrument() : nullptr;
    auto* synth = dynamic_cast<QZ::RTAS::Synth*>(instrument != nullptr ? instrument->getHostInterface() : nullptr);
    // Only a host interface of the Synth class takes colours; with another one the cast gave null
    // and the ID alone is set.
    if (id >= 0 && synth != nullptr)
        synth->updateControlColorForID(id);
}

bool ComponentUI::connectPoller(unsigned long controlID, const char* parameterName)
{
    XGL::Control* control = getControl(uint32_t(controlID));
    auto* poller = dynamic_cast<GUI::CapsulePoller*>(control);
    ComponentAudio* audio = m_pComponent != nullptr ? m_pComponent->getAudio() : nullptr;
    ParameterBase* parameter = audio != nullptr ? audio->findParameterByName(parameterName) : nullptr;
    if (poller == nullptr || parameter == nullptr)
        return false;
    poller->setParameter(parameter);
    addPoller(poller);
    setupRTASAutomationConnection(control, parameter);
    return true;
}

void ComponentUI::registerParameterControls()
{
    if (m_pComponent == nullptr || !m_pComponent->canBeSuspended())
        return;
    for (int id : {getOnOffSwitchID(), getOnOffLamp()}) {
        if (id >= 0)
            connectPoller(unsigned(id), kOnOffParameter);
    }
}

// ---- controls by ID

void ComponentUI::setButtonValue(unsigned id, bool value)
{
    // As in the setters below, an ID without a control or with a control of another kind is
    // ignored, so one caller can serve forms that differ.
    if (auto* control = dynamic_cast<XGL::SwitchControl*>(getControl(id)))
        control->setValue(value ? 1u : 0u);
}

void ComponentUI::setTextEditText(unsigned id, const std::string& text)
{
    if (auto* control = dynamic_cast<XGL::TextEditControl*>(getControl(id)))
        control->setText(text);
}

void ComponentUI::setSelectorValue(unsigned id, float value)
{
    if (auto* control = dynamic_cast<XGL::SelectorControl*>(getControl(id)))
        control->setValue(value);
}

void ComponentUI::setValueEditValue(unsigned id, float value)
{
    if (auto* control = dynamic_cast<XGL::ValueEditControl*>(getControl(id)))
        control->setValue(XGL::Value(value), false, 0, nullptr, true);
}

void ComponentUI::setButtonMenuIndex(unsigned id, int index)
{
    // A negative index means no row; cast to uint32_t it would become a huge one, so the menu
    // stays as it is.
    if (index < 0)
        return;
    if (auto* control = dynamic_cast<XGL::ButtonMenuControl*>(getControl(id)))
        control->setIndex(uint32_t(index));
}

void ComponentUI::setLabelText(unsigned id, const std::string& text)
{
    if (auto* control = dynamic_cast<XGL::LabelControl*>(getControl(id)))
        control->setText(text);
}

void ComponentUI::show(unsigned id, bool visible)
{
    XGL::Control* control = getControl(id);
    if (control == nullptr)
        return;
    // Visibility and enabling go together here: showing a control also enables it, which undoes an
    // earlier disable, so disable must be called after show.
    if (control->isVisible() != visible)
        control->setVisible(visible);
    if (control->isEnabled() != visible)
        control->setEnable(visible);
}

void ComponentUI::disable(unsigned id, bool disabled)
{
    XGL::Control* control = getControl(id);
    // The state needs changing exactly when the two flags are equal: an enabled control to be
    // disabled, or a disabled one to be enabled.
    if (control != nullptr && control->isEnabled() == disabled)
        control->setEnable(!disabled);
}

bool ComponentUI::isControlUsable(int id) const
{
    // The context menu greys out rows by this test: -1, a missing control and one that is hidden
    // or disabled all count as unusable.
    if (id == -1)
        return false;
    const XGL::Control* control = getControl(uint32_t(id));
    return control != nullptr && control->isVisible() && control->isEnabled();
}

// ---- events

bool ComponentUI::onControlEvent(unsigned controlID, unsigned event, XGL::ControlEventData* data)
{
    // The name field goes first: while a preset is being named, its change means save and must not
    // reach the handlers below.
    if (onPresetNameEvent(controlID, event))
        return true;
    if (event == XGL::eCtlValueChanged) {
        // Both handlers are called before the results are joined; calling the second one inside
        // the || would skip it whenever the first had acted.
        const bool internal = internalEventControlData(controlID, data);
        const bool own = onEventControlData(controlID, data);
        return internal || own;
    }
    if (event == XGL::eCtlClassEvents) {
        if (controlID == DB::UIDatabaseKV::kContextMenuID) {
            const auto* opening = static_cast<XGL::PopupMenuControlBase::MenuEventData*>(data);
            styleMenuLevel(opening != nullptr ? opening->level : nullptr);
            return true;
        }
        // The list is built afresh at each class event of the button, so it follows presets added
        // by other panels and the text now in the field. The event is still reported as not
        // handled.
        if (isHeaderID(controlID, getPresetButtonMenuID()))
            fillPresetMenu();
    }
    return false;
}

void ComponentUI::styleMenuLevel(XGL::Control* control)
{
    if (auto* level = dynamic_cast<XGL::PopupMenuControlBase::tMenuLevel*>(control))
        GUI::styleOverlayMenuLevel(*level);
}

bool ComponentUI::internalEventControlData(unsigned controlID, XGL::ControlEventData*)
{
    if (isHeaderID(controlID, getSwitchToSmallViewID()))
        switchViewMode(Component::eSmall);
    else if (isHeaderID(controlID, getSwitchToMidViewID()))
        switchViewMode(Component::eMid);
    else if (isHeaderID(controlID, getSwitchToBigViewID()))
        switchViewMode(Component::eBig);
    else if (isHeaderID(controlID, getDeleteComponentSwitchID()))
        removeComponent();
    else if (isHeaderID(controlID, getPresetButtonMenuID()))
        loadPreset();
    else
        return false;
    return true;
}

bool ComponentUI::onEventControlData(unsigned controlID, XGL::ControlEventData* data)
{
    DB::UIDatabaseKV* ui = getUIDatabaseKV();
    if (ui == nullptr || controlID != DB::UIDatabaseKV::kContextMenuID || data == nullptr)
        return false;
    // The ID was checked first, since the cast is right only for events of the context menu. The
    // path lists row indexes: {1, 2} is the third row of Edit, paste.
    const auto* chosen = static_cast<XGL::PopupMenuControlBase::MenuEventData*>(data);
    return chosen->path != nullptr && onContextMenuCommand(*chosen->path, ui->getContextMenu());
}

void ComponentUI::switchViewMode(int mode)
{
    if (m_pComponent == nullptr)
        return;
    m_pComponent->setViewMode(Component::eViewMode(mode));
    if (DB::Database* database = getDatabasePtr())
        database->getUIDatabase()->scrollRackToComponent(m_pComponent, true);
}

void ComponentUI::removeComponent()
{
    if (m_pComponent != nullptr && m_pComponent->getRack() != nullptr)
        m_pComponent->getRack()->removeComponent(m_pComponent, true);
}

void ComponentUI::startDragNDrop()
{
    if (DB::Database* database = getDatabasePtr())
        database->getUIDatabase()->startRackDragNDrop(m_pComponent, nullptr);
}

DB::UIDatabaseKV* ComponentUI::getUIDatabaseKV() const
{
    DB::Database* database = getDatabasePtr();
    return database != nullptr ? dynamic_cast<DB::UIDatabaseKV*>(database->getUIDatabase()) : nullptr;
}

// ---- the right-click menu

bool ComponentUI::onMouseRDown(GP::Point point, unsigned long modifiers)
{
    DB::UIDatabaseKV* ui = getUIDatabaseKV();
    if (m_pComponent == nullptr || ui == nullptr)
        return false;
    // The click selects just as a left click does, and it does so before the menu is filled, so
    // the commands find a current selection.
    selectComponent(modifiers);
    XGL::PopupMenuControl& menu = ui->getContextMenu();
    // The menu belongs to the UI database and is shared, so rows left from an earlier opening must
    // go first; the paths in fillContextMenu count from an empty menu.
    menu.clear();
    if (!fillContextMenu(menu, point) || menu.getNumEntries({}) == 0)
        return false;
    // fillContextMenu needs the point in panel coordinates to find the control under it, so the
    // translation has to wait until here.
    translatePointToWindow(point);
    ui->showContextMenu(point, &m_aForwarder);
    return true;
}

bool ComponentUI::fillContextMenu(XGL::PopupMenuControl& menu, const GP::Point& point)
{
    if (const XGL::Control* control = pointOverControl(point, false)) {
        if (dynamic_cast<const XGL::LabelControl*>(control) == nullptr)
            return false;
    }
    const bool movable = m_pComponent != nullptr && !m_pComponent->isFix();
    auto* view = new XGL::DETAIL::SubMenuMenuEntry("View");
    view->setUserID(kViewSubMenu);
    // An empty path appends to the top level, and {0} or {1} into the row of that index. View must
    // therefore stay the first top row and Edit the second.
    menu.appendEntry({}, view);
    menu.appendEntry({0}, menuEntry("minimize", eMenuMinimize, isControlUsable(getSwitchToSmallViewID())));
    menu.appendEntry({0}, menuEntry("normal", eMenuNormal, isControlUsable(getSwitchToMidViewID())));
    menu.appendEntry({0}, menuEntry("expert custom mode", eMenuExpert, isControlUsable(getSwitchToBigViewID())));
    auto* edit = new XGL::DETAIL::SubMenuMenuEntry("Edit");
    edit->setUserID(kEditSubMenu);
    menu.appendEntry({}, edit);
    menu.appendEntry({1}, menuEntry("cut", eMenuCut, movable));
    menu.appendEntry({1}, menuEntry("copy", eMenuCopy, movable));
    menu.appendEntry({1}, menuEntry("paste", eMenuPaste, rackClipboardHoldsComponents()));
    menu.appendEntry({1}, menuEntry("clear selected", eMenuClear, movable));
    menu.appendEntry({1}, menuEntry("select all", eMenuSelectAll, true));
    menu.appendEntry({1}, menuEntry("delete component", eMenuDelete, isControlUsable(getDeleteComponentSwitchID())));
    // The row is there only with a usable on/off switch, and it names what the choice will do, not
    // the present state.
    if (isControlUsable(getOnOffSwitchID())) {
        const bool suspended = m_pComponent != nullptr && m_pComponent->isSuspended();
        menu.appendEntry({}, menuEntry(suspended ? "switch on" : "switch off", eMenuSwitch, true));
    }
    return true;
}

bool ComponentUI::onContextMenuCommand(const std::list<int>& path, const XGL::PopupMenuControl& menu)
{
    const XGL::DETAIL::MenuEntry* entry = menu.getMenuEntry(path);
    if (entry == nullptr || m_pComponent == nullptr)
        return false;
    DB::Database* database = getDatabasePtr();
    DB::RackSelection* selection = database != nullptr ? &database->getRackSelection() : nullptr;
    const int id = int(entry->getUserID());
    // The user ID picks the command, not the position, so commands may change places within a
    // sub-menu; the sub-menu rows themselves end in the default.
    switch (id) {
    case eMenuMinimize:
    case eMenuNormal:
    case eMenuExpert:
        // The menu ID is passed on as a view mode, so these three constants must equal eSmall,
        // eMid and eBig.
        switchViewMode(id);
        return true;
    case eMenuDelete:
        removeComponent();
        return true;
    case eMenuSwitch:
        switchOnOff();
        return true;
    case eMenuCut:
    case eMenuCopy:
    case eMenuClear:
        if (selection == nullptr)
            return true;
        // A click with the command key may have just taken this component out of the selection, so
        // it is put back before the edit. The true stands for a held command key, while paste
        // below selects as a plain click does.
        if (!selection->getComponentSelected(m_pComponent))
            selection->onComponentSelection(m_pComponent, true, false);
        if (id == eMenuCut)
            selection->onCut();
        else if (id == eMenuCopy)
            selection->onCopy();
        else
            selection->onClear();
        return true;
    case eMenuPaste:
        if (selection == nullptr)
            return true;
        if (!selection->getComponentSelected(m_pComponent))
            selection->onComponentSelection(m_pComponent, false, false);
        selection->onPaste();
        return true;
    case eMenuSelectAll:
        if (selection != nullptr)
            selection->onSelectAll();
        return true;
    default:
        return false;
    }
}

void ComponentUI::switchOnOff()
{
    ComponentAudio* audio = m_pComponent->getAudio();
    ParameterBase* onOff = audio != nullptr ? audio->findParameterByName(kOnOffParameter) : nullptr;
    DB::Rack* rack = m_pComponent->getRack();
    if (onOff == nullptr || rack == nullptr || !m_pComponent->canBeSuspended())
        return;
    const std::string name = m_pComponent->getComponentName() + " " + onOff->getDisplayName();
    // The suspended state is also the new value: true switches a suspended component on, false a
    // running one off. It goes to the rack as a command so that it can be undone.
    rack->addTheCommand(new GUI::ParameterUndoRecord<bool>(onOff, m_pComponent->isSuspended(), name),
                        eRackParameterEdit);
}

// ---- the mouse on the background

void ComponentUI::selectComponent(unsigned long modifiers)
{
    DB::Database* database = getDatabasePtr();
    if (database != nullptr && m_pComponent != nullptr)
        database->getRackSelection().onComponentSelection(m_pComponent, (modifiers & kCommand) != 0,
                                                          (modifiers & 0x8) != 0);
}

bool ComponentUI::onMouseLDown(GP::Point point, unsigned long)
{
    m_mouseDownPoint = point;
    return true;
}

bool ComponentUI::onMouseLUp(GP::Point point, unsigned long modifiers)
{
    // The reverse of the test in onMouseLDrag. Only the release point counts, not how far the
    // mouse strayed in between.
    if (distanceSquared(m_mouseDownPoint, point) < kDragDistanceSquared)
        selectComponent(modifiers);
    return true;
}

bool ComponentUI::onMouseLDrag(GP::Point, GP::Point to, unsigned long)
{
    // The distance is taken from the press point and not from the last event, so a slow drag of
    // many small moves still starts.
    if (m_pComponent != nullptr && m_pComponent->canBeDragged() &&
        distanceSquared(m_mouseDownPoint, to) >= kDragDistanceSquared)
        startDragNDrop();
    return true;
}

bool ComponentUI::onMouseLDblClick(GP::Point, unsigned long)
{
    if (m_pComponent == nullptr)
        return true;
    if (m_pComponent->getViewMode() != Component::eSmall) {
        m_pComponent->storeViewMode();
        m_pComponent->setViewMode(Component::eSmall);
    } else {
        m_pComponent->restoreViewMode();
        // The stored view may itself be small; without this step the double click would then
        // change nothing.
        if (m_pComponent->getViewMode() == Component::eSmall)
            m_pComponent->setViewMode(Component::eMid);
    }
    return true;
}

// ---- local presets

DB::LocalPresetsDB* ComponentUI::getLocalPresets() const
{
    DB::Database* database = getDatabasePtr();
    return database != nullptr && database->getComponentsDatabase() != nullptr
               ? database->getComponentsDatabase()->getLocalPresetsDB()
               : nullptr;
}

int ComponentUI::getNumPresets() const
{
    DB::LocalPresetsDB* presets = getLocalPresets();
    if (presets == nullptr || m_pComponent == nullptr)
        return 0;
    return presets->getNumPresets(DB::ComponentsTable(m_pComponent->getComponentsTableID()));
}

std::string ComponentUI::getPresetName(int number) const
{
    DB::LocalPresetsDB* presets = getLocalPresets();
    const ComponentPreset* preset =
        presets != nullptr && m_pComponent != nullptr
            ? presets->getPreset(DB::ComponentsTable(m_pComponent->getComponentsTableID()), number)
            : nullptr;
    return preset != nullptr ? preset->m_sName : std::string();
}

std::string ComponentUI::getTextEditText() const
{
    std::string text;
    getPresetNameTextEditValue(text);
    return text;
}

// The result tells an empty field from a form without one, a difference fillPresetMenu needs; on
// false the text is untouched.
bool ComponentUI::getPresetNameTextEditValue(std::string& text) const
{
    const int id = getPresetNameTextEditID();
    const auto* field = id >= 0 ? dynamic_cast<const XGL::TextEditControl*>(getControl(uint32_t(id))) : nullptr;
    if (field == nullptr)
        return false;
    text = field->getText();
    return true;
}

bool ComponentUI::isPresetNameValid(const std::string& name)
{
    // One ASCII letter anywhere is enough: "Pad 3" passes, "123" and an empty name do not.
    for (char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return true;
    }
    return false;
}

// Preset rows carry their number from 0 up, so the kPreset command values must stay negative to be
// told apart.
bool ComponentUI::isUserDataAPreset(int userData) const { return userData >= 0 && userData < getNumPresets(); }

namespace {
XGL::PopupMenu* presetPopup(const ComponentUI& panel)
{
    const int id = panel.getPresetButtonMenuID();
    auto* button = id >= 0 ? dynamic_cast<XGL::ButtonMenuControl*>(panel.getControl(uint32_t(id))) : nullptr;
    return button != nullptr ? &button->getPopupMenu() : nullptr;
}
} // namespace

int ComponentUI::getSelectedMenuIndex() const
{
    const XGL::PopupMenu* popup = presetPopup(*this);
    if (popup == nullptr)
        return -1;
    const int selected = popup->getSelectedIndex();
    return selected < popup->getEntryCount() ? selected : -1;
}

int ComponentUI::getMenuUserData(int index) const
{
    const XGL::PopupMenu* popup = presetPopup(*this);
    const XGL::PopupMenu::Entry* entry = popup != nullptr && index >= 0 ? popup->getEntry(index) : nullptr;
    // This value stands for no row. It must differ from each command value, so that loadPreset
    // falls to its default and no command runs.
    return entry != nullptr ? entry->userData : kPresetSave - 1;
}

int ComponentUI::getButtonMenuIndexForUserData(int userData) const
{
    const XGL::PopupMenu* popup = presetPopup(*this);
    for (int i = 0; popup != nullptr && i < popup->getEntryCount(); ++i) {
        // Separators are skipped, because their user data means nothing and might equal the value
        // sought.
        if (popup->getEntry(i)->userData == userData && !popup->getEntry(i)->isSeparator())
            return i;
    }
    return -1;
}

bool ComponentUI::isNameInMenu(const std::string& name) const
{
    const XGL::PopupMenu* popup = presetPopup(*this);
    for (int i = 0; popup != nullptr && i < popup->getEntryCount(); ++i) {
        if (popup->getEntry(i)->text == name)
            return true;
    }
    return false;
}

void ComponentUI::selectMenuEntry(int index)
{
    XGL::PopupMenu* popup = presetPopup(*this);
    if (popup == nullptr || index < 0 || index >= popup->getEntryCount())
        return;
    // The button menu counts its values without the separators.
    int value = 0;
    // With presets at rows 0 and 1, a separator at 2 and "save" at 3, index 3 gives the value 2.
    for (int i = 0; i < index; ++i)
        value += popup->getEntry(i)->isSeparator() ? 0 : 1;
    setButtonMenuIndex(unsigned(getPresetButtonMenuID()), value);
    // getSelectedMenuIndex reads the popup's own index, which does count separators, so it is set
    // as well.
    popup->setSelectedIndex(index);
}

void ComponentUI::setLastMenuEntrySelected()
{
    const XGL::PopupMenu* popup = presetPopup(*this);
    if (popup != nullptr)
        selectMenuEntry(popup->getEntryCount() - 1);
}

void ComponentUI::fillPresetMenu()
{
    XGL::PopupMenu* popup = presetPopup(*this);
    if (popup == nullptr || m_pComponent == nullptr)
        return;
    popup->clear();
    const int count = getNumPresets();
    for (int i = 0; i < count; ++i) {
        const std::string name = getPresetName(i);
        popup->addEntry(name.c_str(), name.c_str(), i);
    }
    // The menu always tells what it is for: a type with nothing stored says
    // so, and a preset can always be saved, under the name in the field or
    // under one typed there now.
    if (count == 0)
        popup->disableEntry(popup->addEntry(kNoPresetsStored, kNoPresetsStored, kPresetNone), true);
    popup->addSeparator();
    std::string text;
    const bool hasField = getPresetNameTextEditValue(text);
    if (isPresetNameValid(text))
        popup->addEntry("save", "save", kPresetSave);
    else if (hasField)
        popup->addEntry(kSaveAs, kSaveAs, kPresetSaveAs);
    const unsigned last = m_pComponent->getLastSelectedPresetNumber();
    // Overwrite and delete act on the last selected preset, so they are offered only while the
    // field still shows its name. The number is checked too, since the list may have become
    // shorter since.
    if (last != Component::kNoPreset && hasField && isUserDataAPreset(int(last)) && text == getPresetName(int(last))) {
        popup->addEntry("overwrite", "overwrite", kPresetOverwrite);
        popup->addEntry("delete", "delete", kPresetDelete);
    }
}

void ComponentUI::loadPreset()
{
    const int index = getSelectedMenuIndex();
    switch (getMenuUserData(index)) {
    case kPresetSaveAs:
        startNamingPreset();
        break;
    case kPresetSave:
        savePreset();
        break;
    case kPresetOverwrite:
        overwritePreset();
        break;
    case kPresetDelete:
        removePreset();
        break;
    default:
        loadPresetAtMenuIndex(index);
        break;
    }
}

void ComponentUI::loadPresetAtMenuIndex(int index)
{
    DB::LocalPresetsDB* presets = getLocalPresets();
    // The default case of loadPreset also brings the row of an empty list and a missing selection
    // here; isUserDataAPreset turns both away.
    const int number = getMenuUserData(index);
    if (presets == nullptr || m_pComponent == nullptr || !isUserDataAPreset(number))
        return;
    presets->loadPreset(m_pComponent, number);
    const XGL::PopupMenu* popup = presetPopup(*this);
    // The popup needs no check, as the preset number came out of it. With this name in the field,
    // overwrite and delete can be offered.
    setTextEditText(unsigned(getPresetNameTextEditID()), popup->getEntry(index)->text);
}

void ComponentUI::savePreset()
{
    DB::LocalPresetsDB* presets = getLocalPresets();
    const std::string name = getTextEditText();
    if (presets != nullptr && m_pComponent != nullptr && isPresetNameValid(name))
        presets->addPreset(m_pComponent, name);
    fillPresetMenu();
    setLastMenuEntrySelected();
}

void ComponentUI::startNamingPreset()
{
    const int id = getPresetNameTextEditID();
    auto* field = id >= 0 ? dynamic_cast<XGL::TextEditControl*>(getControl(uint32_t(id))) : nullptr;
    if (field == nullptr || !field->isEnabled())
        return;
    // startEditMode takes a point as a click would give it, and the middle surely lies in the
    // field: x from 10 to 50 gives 30.
    const QZ::GP::Rect& r = field->getPosition();
    // Editing starts first, so Escape gives the field back what it showed.
    m_bSaveOnNameCommit = field->startEditMode(QZ::GP::Point((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2));
    // If the field refuses to edit, no commit will follow, so the flag stays false and the shown
    // name is kept.
    if (!m_bSaveOnNameCommit)
        return;
    field->setText(proposePresetName());
    field->selectAll();
}

std::string ComponentUI::proposePresetName() const
{
    const std::string base = m_pComponent != nullptr ? m_pComponent->getComponentName() : std::string("Preset");
    const int count = getNumPresets();
    // The first free number wins: with "Delay 1" and "Delay 3" stored, "Delay 2" is proposed. The
    // loop ends after at most count + 1 tries, since each preset can take only one name.
    for (int n = 1;; ++n) {
        const std::string name = base + " " + std::to_string(n);
        bool taken = false;
        for (int i = 0; i < count && !taken; ++i)
            taken = getPresetName(i) == name;
        if (!taken)
            return name;
    }
}

bool ComponentUI::onPresetNameEvent(unsigned controlID, unsigned event)
{
    // An edit the user began in the field directly does not save here; only startNamingPreset arms
    // the flag.
    if (!m_bSaveOnNameCommit || !isHeaderID(controlID, getPresetNameTextEditID()))
        return false;
    if (event == XGL::eCtlValueChanged) {
        // Cleared before saving, so that an event raised during savePreset, or the end of this
        // edit, cannot save a second time.
        m_bSaveOnNameCommit = false;
        savePreset();
        return true;
    }
    // The change must arrive before the end of editing, or the flag would be gone and the name not
    // saved.
    if (event == XGL::eCtlEditEnd)
        m_bSaveOnNameCommit = false; // Escape, or the field lost the keys without a name
    return false;
}

void ComponentUI::overwritePreset()
{
    DB::LocalPresetsDB* presets = getLocalPresets();
    if (presets == nullptr || m_pComponent == nullptr)
        return;
    const unsigned last = m_pComponent->getLastSelectedPresetNumber();
    if (last != Component::kNoPreset)
        presets->overwritePreset(m_pComponent, int(last));
}

void ComponentUI::removePreset()
{
    DB::LocalPresetsDB* presets = getLocalPresets();
    std::string text;
    if (presets == nullptr || m_pComponent == nullptr || !getPresetNameTextEditValue(text))
        return;
    const unsigned last = m_pComponent->getLastSelectedPresetNumber();
    // Deletion goes by number, so the name is compared again: if the list changed while the menu
    // was open, another preset could sit there.
    if (last != Component::kNoPreset && isUserDataAPreset(int(last)) && getPresetName(int(last)) == text) {
        presets->deletePreset(m_pComponent, int(last), text);
        setTextEditText(unsigned(getPresetNameTextEditID()), std::string());
        // The number may now stand for another preset or none, so it must not be used again.
        m_pComponent->setLastSelectedPresetNumber(Component::kNoPreset);
    }
    fillPresetMenu();
}

void ComponentUI::doPresetUpDownStep(int step)
{
    const XGL::PopupMenu* popup = presetPopup(*this);
    const int selected = getSelectedMenuIndex();
    if (popup == nullptr || !isUserDataAPreset(getMenuUserData(selected)))
        return;
    // There is no wrap-around: from row 0 a step of -1 gives -1 and nothing is loaded.
    const int target = selected + step;
    if (target < 0 || target >= popup->getEntryCount() || !isUserDataAPreset(getMenuUserData(target)))
        return;
    // loadPresetAtMenuIndex leaves the selection alone; without this line the next step would
    // start from the old row.
    selectMenuEntry(target);
    loadPresetAtMenuIndex(target);
}

void ComponentUI::onPresetLoad()
{
    const int id = getPresetNameTextEditID();
    if (id < 0 || m_pComponent == nullptr)
        return;
    // The name the component itself reports wins over that of the last selected local preset. With
    // neither, the field is emptied so that no earlier name remains.
    std::string name = m_pComponent->getComponentTemplateNameFromPreset();
    const unsigned last = m_pComponent->getLastSelectedPresetNumber();
    if (name.empty() && last != Component::kNoPreset && isUserDataAPreset(int(last)))
        name = getPresetName(int(last));
    setTextEditText(unsigned(id), name);
}

} // namespace QZ::VANE::COMP
