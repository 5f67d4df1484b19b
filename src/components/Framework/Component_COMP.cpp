/*
 * Keeps one rack component's state and links its audio part with up to three panels, one per view
 * mode. The audio part is handed over once through setAudio, while panels are created on first
 * request and told who their component is. Control events, parameter changes and on/off switches
 * go to the panel of the current view mode if one exists, and are otherwise dropped on the panel
 * side. Saving and loading write and read one chunk in the same fixed order, so a change to one
 * needs the matching change in the other.
 */
#include "src/components/Framework/Component_COMP.h"

#include "gp/src/Common/Assertion_GP.h"
#include "src/components/Framework/ChunkBlockBool_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/ComponentUI_COMP.h"
#include "src/components/Framework/DatabaseLink_COMP.h"
#include "src/components/Framework/NotificationQueue_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/Rack_DB.h"

namespace QZ::VANE::COMP {

namespace {
// Tells the component's current panel that it was suspended (value 1) or
// resumed (value 0).
void deliverPanelSwitch(void* component, int32_t suspended)
{
    // The queue carries an untyped pointer, so this must be the Component that suspend or resume
    // passed in.
    static_cast<Component*>(component)->notifyPanelOfSwitch(suspended != 0);
}
} // namespace

// A component starts suspended, so an early suspend does nothing and the first resume does the
// real switching. The audio part and the panels stay null until they are set or requested, which
// is why the methods below test them.
Component::Component()
    : m_pSmallUI(nullptr)
    , m_pMidUI(nullptr)
    , m_pBigUI(nullptr)
    , m_pAudio(nullptr)
    , m_bInitialized(false)
    , m_eViewMode(eMid)
    , m_eStoredViewMode(eMid)
    , m_uRackID(kNoID)
    , m_pRack(nullptr)
    , m_bVisible(true)
    , m_bPluggedIn(false)
    , m_bSuspended(true)
    , m_pAudioData(nullptr)
    , m_bLoadingLocalPreset(false)
    , m_uLastSelectedPreset(kNoPreset)
{
}

// The panels let go before the audio part is deleted, because their pollers are bound to
// parameters of that audio part. Each panel disconnects while it still has its component pointer,
// and loses the pointer afterwards.
Component::~Component()
{
    // The view that shows the panels owns them; they only forget us.
    for (ComponentUI* panel : {m_pSmallUI, m_pMidUI, m_pBigUI}) {
        if (panel != nullptr) {
            panel->disconnect();
            panel->resetComponent();
        }
    }
    // The audio part is owned here, unlike the panels, and is deinitialized before deletion only
    // if it was initialized.
    if (m_pAudio != nullptr) {
        if (m_pAudio->isInitialized())
            m_pAudio->deInit();
        delete m_pAudio;
        m_pAudio = nullptr;
    }
}

// Defaults of the virtual operations.

void Component::saveLocalPreset(QZ::GP::Stream& stream) { save(stream); }

void Component::loadLocalPreset(QZ::GP::Stream& stream)
{
    // Holds the local preset flag up for the duration of the load and drops it on every way out,
    // including an exception. A flag left set would make the next full load ignore the stored view
    // modes and suspend state.
    struct Flag {
        bool& flag;
        explicit Flag(bool& f) : flag(f) { flag = true; }
        ~Flag() { flag = false; }
    } guard(m_bLoadingLocalPreset);
    load(stream);
}

void Component::savePresetPartOfFixComponent(QZ::GP::Stream&) {}
void Component::loadPresetPartOfFixComponent(QZ::GP::Stream&) {}
bool Component::isFix() const { return false; }
bool Component::canBeSuspended() const { return !isFix(); }
bool Component::canBeDragged() const { return !isFix(); }

void Component::init()
{
    // The component counts as initialized only after its audio part has finished its own init.
    if (m_pAudio != nullptr)
        m_pAudio->init();
    m_bInitialized = true;
}

Component::eViewMode Component::getViewMode() const { return m_eViewMode; }

void Component::setViewMode(eViewMode mode)
{
    DatabaseLink* link = DatabaseLink::of(getDatabasePtr());
    // Only a real change of mode on a component that is not fix marks the edit buffer as modified.
    if (mode != getViewMode() && !isFix() && link != nullptr) {
        if (SoundDatabaseLink* sound = link->getSoundDatabase())
            sound->markEditBufferModified();
    }
    // The ID is built from the rack ID plus the mode, so it must be taken before the mode changes.
    // With rack ID 400 and an old mode of value 1, panel 401 is disabled; computed afterwards, it
    // would name the new panel.
    const unsigned long oldUIID = m_uRackID + getViewMode();
    m_eViewMode = mode;
    if (link != nullptr) {
        if (UIDatabaseLink* ui = link->getUIDatabase())
            ui->disableRackComponent(oldUIID);
    }
}

bool Component::onControlEvent(unsigned controlID, unsigned event, QZ::XGL::ControlEventData* data)
{
    if (!hasCurrentUI())
        return false;
    return currentPanel()->onControlEvent(controlID, event, data);
}

bool Component::acceptsAsPrevComponent(const Component*) const { return true; }
bool Component::acceptsAsNextComponent(const Component*) const { return true; }

bool Component::canBeDroppedBefore(const Component* other) const
{
    if (other == nullptr || other == this)
        return false;
    // Already standing directly before the other component, so the drop would move nothing.
    const Component* previous = other->getPrevItem();
    if (previous == this)
        return false;
    // The same test for a component with implicit followers. In the order this, X, other, where X
    // names this as its master, the drop is refused if other reports unity, since the group
    // already stands in front of it.
    if (previous != nullptr && previous->getMasterForImplictComponent() == this &&
        other->isUnityWithImplictComponents())
        return false;
    return true;
}

bool Component::isComponentVisible() const { return m_bVisible; }

void Component::setComponentVisible(bool visible)
{
    m_bVisible = visible;
    if (m_pAudio != nullptr)
        m_pAudio->setShown(visible);
}
void Component::setPluggedIn() { m_bPluggedIn.store(true, std::memory_order_relaxed); }
void Component::setPluggedOut() { m_bPluggedIn.store(false, std::memory_order_relaxed); }

// On the audio thread (the end of a fade) the panel hears of it later, from
// the notification queue; the switch of the audio part happens now.
void Component::suspend()
{
    // A repeated call returns early, so the audio part and the panel hear of each change once.
    if (isSuspended())
        return;
    if (m_pAudio != nullptr)
        m_pAudio->suspend();
    NotificationQueue::runOrDefer(&deliverPanelSwitch, this, 1);
    // The flag changes last, so a panel that is notified immediately still reads the old state
    // from isSuspended and must rely on the call it gets.
    m_bSuspended.store(true, std::memory_order_relaxed);
}

void Component::resume()
{
    if (!isSuspended())
        return;
    if (m_pAudio != nullptr)
        m_pAudio->resume();
    NotificationQueue::runOrDefer(&deliverPanelSwitch, this, 0);
    m_bSuspended.store(false, std::memory_order_relaxed);
}

void Component::notifyPanelOfSwitch(bool suspended)
{
    // Checked at delivery, because the view mode or the panel may have changed while the notice
    // was queued.
    if (!hasCurrentUI())
        return;
    if (suspended)
        currentPanel()->onSuspend();
    else
        currentPanel()->onResume();
}

bool Component::wantsMIDI() const { return false; }

void Component::onAboutToRemove()
{
    if (m_pAudio != nullptr)
        m_pAudio->unregisterModulatorsAtDB();
    DatabaseLink* link = DatabaseLink::of(getDatabasePtr());
    RackSelectionLink* selection = link != nullptr ? link->getRackSelection() : nullptr;
    // A selected component is taken off the cut, copy and paste list before it leaves the rack, so
    // that the list doesn't keep a pointer to it.
    if (selection != nullptr && m_pRack != nullptr && selection->getComponentSelected(m_pRack, this))
        selection->removeComponentFromCutCopyPasteList(m_pRack, this);
}

void Component::onAboutToInsert() {}
void Component::onAboutToMove() {}
void Component::onRemoved() {}

void Component::onInserted()
{
    if (m_pAudio != nullptr)
        m_pAudio->registerModulatorsAtDB();
}

void Component::onMoved() {}
void Component::onCompilationRemovalFinished() {}
int Component::getNumImplicitSubComponents() const { return 0; }
Component* Component::getImplicitSubComponent(int) const { return nullptr; }

void Component::onParameterChanged(ParameterBase* parameter)
{
    // The audio part takes the new value first, so the panel reacts to a state that is already up
    // to date.
    if (m_pAudio != nullptr)
        m_pAudio->onParameterChanged(parameter);
    if (hasCurrentUI())
        currentPanel()->onParameterChanged(parameter);
}

bool Component::wantsAutoFollowingComponents() const { return false; }
unsigned long Component::getAutoFollowingComponentID(int) const { return 0; }
int Component::getNumAutoFollowingComponents() const { return 0; }
void Component::initAutoFollowingComponent(int, Component*) {}
const Component* Component::getMasterForImplictComponent() const { return this; }

// Follows the chain of masters until a component is its own master or has none, which answers
// true. A type that names another master therefore gets that master's answer, and masters must not
// form a loop.
bool Component::isUnityWithImplictComponents() const
{
    const Component* master = getMasterForImplictComponent();
    return master == this || master == nullptr ? true : master->isUnityWithImplictComponents();
}

int Component::getSignalFlowMode() const { return 0; }

void Component::connectSmallUI()
{
    if (ComponentUI* panel = getSmallUI())
        panel->setComponent(this);
}

void Component::connectMidUI()
{
    if (ComponentUI* panel = getMidUI())
        panel->setComponent(this);
}

void Component::connectBigUI()
{
    if (ComponentUI* panel = getBigUI())
        panel->setComponent(this);
}

ComponentAudio* Component::createAudio() { return nullptr; }
ComponentUI* Component::createSmallUI() { return nullptr; }
ComponentUI* Component::createMidUI() { return nullptr; }
ComponentUI* Component::createBigUI() { return nullptr; }
uint32_t Component::getSmallUIID() const { return 0; }
uint32_t Component::getMidUIID() const { return 0; }
uint32_t Component::getBigUIID() const { return 0; }

// Non-virtual operations.

Component* Component::getPrevComponent(bool onlyWithBuffer) const
{
    Component* previous = getPrevItem();
    if (onlyWithBuffer) {
        // Walks back past components without an audio part or without a buffer function. The
        // result is null when none before this one qualifies.
        while (previous != nullptr &&
               (previous->getAudio() == nullptr || previous->getAudio()->getBufferFunction() == nullptr))
            previous = previous->getPrevItem();
    }
    return previous;
}

void Component::createComponentParts()
{
    ComponentAudio* audio = createAudio();
    // The default createAudio returns null, so each concrete type has to override it before this
    // is called.
    QZ_GP_ASSERT(audio != nullptr, "A component type must create its audio unit");
    setAudio(audio);
}

void Component::setAudio(ComponentAudio* audio)
{
    m_pAudio = audio;
    if (audio != nullptr) {
        audio->setComponent(this);
        audio->setShown(m_bVisible);
        announceDatabase(audio);
    }
}

ComponentAudioData* Component::getAudioData(QZ::VANE::AUDIO::RackBlocker& blocker) const
{
    // Inside a rack the data comes from the audio rack, under the caller's blocker. The cast is
    // needed because that lookup takes a non-const component.
    if (m_pRack != nullptr)
        return m_pRack->getAudioRack().getComponentAudioData(const_cast<Component*>(this), blocker);
    // Outside a rack model a component is never plugged in.
    return m_pAudio != nullptr ? m_pAudio->getInternalAudioDataCopy() : nullptr;
}

// Creates the panel on first use: create, announce the database, connect.
ComponentUI* Component::panelOnDemand(ComponentUI*& field, ComponentUI* (Component::*create)(),
                                      void (Component::*connect)())
{
    if (field == nullptr) {
        // The field must be filled before connect runs, because connect calls the getter again and
        // lands back here. With the field still null, that would create panels without end. If
        // create returns null, nothing is connected and the next request tries again.
        field = (this->*create)();
        if (field != nullptr) {
            announceDatabase(field);
            (this->*connect)();
        }
    }
    return field;
}

// Stores a given panel, announces the database to it and connects it.
void Component::attachPanel(ComponentUI*& field, ComponentUI* panel, void (Component::*connect)())
{
    field = panel;
    // A null panel only empties the field. Calling connect here would go through the getter and
    // create a new panel at once.
    if (panel != nullptr) {
        announceDatabase(panel);
        (this->*connect)();
    }
}

ComponentUI* Component::getSmallUI()
{
    return panelOnDemand(m_pSmallUI, &Component::createSmallUI, &Component::connectSmallUI);
}

ComponentUI* Component::getMidUI()
{
    return panelOnDemand(m_pMidUI, &Component::createMidUI, &Component::connectMidUI);
}

ComponentUI* Component::getBigUI()
{
    return panelOnDemand(m_pBigUI, &Component::createBigUI, &Component::connectBigUI);
}

void Component::setSmallUI(ComponentUI* panel) { attachPanel(m_pSmallUI, panel, &Component::connectSmallUI); }
void Component::setMidUI(ComponentUI* panel) { attachPanel(m_pMidUI, panel, &Component::connectMidUI); }
void Component::setBigUI(ComponentUI* panel) { attachPanel(m_pBigUI, panel, &Component::connectBigUI); }

// Creates the panel if needed, and falls back to the mid view for an unknown mode.
ComponentUI* Component::getCurrentUI()
{
    switch (getViewMode()) {
    case eSmall:
        return getSmallUI();
    case eBig:
        return getBigUI();
    default:
        return getMidUI();
    }
}

// Never creates a panel, and gives null for an unknown mode. Notifications use this one, so that a
// parameter change or a load doesn't build a panel nobody has opened.
ComponentUI* Component::currentPanel() const
{
    switch (getViewMode()) {
    case eSmall:
        return m_pSmallUI;
    case eMid:
        return m_pMidUI;
    case eBig:
        return m_pBigUI;
    default:
        return nullptr;
    }
}

bool Component::hasCurrentUI() const { return currentPanel() != nullptr; }

uint32_t Component::getCurrentUIID() const
{
    switch (getViewMode()) {
    case eSmall:
        return getSmallUIID();
    case eMid:
        return getMidUIID();
    case eBig:
        return getBigUIID();
    default:
        return 0;
    }
}

void Component::resetComponentUI(ComponentUI* panel)
{
    // Each field is tested on its own, so a panel held in more than one is cleared from all of
    // them.
    if (m_pSmallUI == panel)
        m_pSmallUI = nullptr;
    if (m_pMidUI == panel)
        m_pMidUI = nullptr;
    if (m_pBigUI == panel)
        m_pBigUI = nullptr;
}

std::string Component::getComponentName() const
{
    DatabaseLink* link = DatabaseLink::of(getDatabasePtr());
    ComponentsDatabaseLink* components = link != nullptr ? link->getComponentsDatabase() : nullptr;
    if (components == nullptr)
        return "not registered";
    return components->getComponentName(getComponentsTableID());
}

// The component chunk.

void Component::save(QZ::GP::Stream& stream)
{
    BoolChunkBlockWrite block(&stream, 1);
    block << static_cast<uint32_t>(getViewMode()) << static_cast<uint32_t>(m_eStoredViewMode);
    block.writeBool(isSuspended());
    // The audio part writes straight to the stream, inside the open block, so its data sits
    // between the suspend state and the name.
    if (m_pAudio != nullptr)
        m_pAudio->save(stream);
    // Text typed into the name field of the current panel replaces the stored name first. Without
    // such a panel or field, the last known name is written.
    if (hasCurrentUI()) {
        std::string shown;
        if (currentPanel()->getPresetNameTextEditValue(shown))
            m_sTemplateName = shown;
    }
    block << m_sTemplateName;
    block.writeBool(isComponentVisible());
    block.endBlockWrite();
}

void Component::load(QZ::GP::Stream& stream)
{
    BoolChunkBlockRead block(&stream);
    uint32_t viewMode = eMid;
    uint32_t storedViewMode = eMid;
    bool suspended = false;
    block >> viewMode;
    block >> storedViewMode;
    block.readBool(suspended);

    if (m_pAudio != nullptr && block.hasContentLeft())
        m_pAudio->load(stream);

    if (m_bLoadingLocalPreset) {
        // A component-local preset never switches the component or changes
        // its size.
        if (m_pAudio != nullptr) {
            // Loading the audio part may have overwritten this parameter, so it is set back to the
            // component's real state. A suspended component that loads a preset saved while
            // running stays suspended and gets false here.
            if (ParameterBase* onOff = m_pAudio->findParameterByName("On/Off"))
                onOff->setValue(!isSuspended());
        }
    } else {
        // Assigned directly, not through setViewMode, so that loading neither marks the edit
        // buffer as modified nor disables a panel.
        m_eViewMode = static_cast<eViewMode>(viewMode);
        m_eStoredViewMode = static_cast<eViewMode>(storedViewMode);
        // Goes through suspend and resume so that the audio part and the panel are told as well.
        if (suspended != isSuspended()) {
            if (suspended)
                suspend();
            else
                resume();
        }
    }

    std::string name;
    if (block >> name) {
        m_sTemplateName = name;
        DatabaseLink* link = DatabaseLink::of(getDatabasePtr());
        ComponentsDatabaseLink* components = link != nullptr ? link->getComponentsDatabase() : nullptr;
        const int index = components != nullptr ? components->getLocalPresetNumber(getComponentsTableID(), name) : -1;
        // A name that isn't among the local presets gives -1, which is stored as 4294967295 in the
        // unsigned field.
        m_uLastSelectedPreset = static_cast<uint32_t>(index);
    } else {
        m_sTemplateName.clear();
    }

    // Starts from the present state and is applied only if the read succeeds, so a chunk that ends
    // before this value leaves the visibility alone.
    bool visible = m_bVisible;
    if (block.readBool(visible))
        setComponentVisible(visible);

    // Comes last because the panel refreshes its name field from the template name and preset
    // number set above.
    if (hasCurrentUI())
        currentPanel()->onPresetLoad();
    block.endBlockRead();
}

} // namespace QZ::VANE::COMP
