/*
 * Connects hardware controls, known by real fingerprints, to abstract ones: pedals and preset or
 * bank selectors. An event can complete a learn, trigger a selector or be rerouted as an abstract
 * event, the last two by way of the two-way map m_aRealAbstract. Three lists hold the abstract
 * entries with their hardware. Edits travel as undo commands, whose traverseCommand calls the set
 * and erase methods and then refreshes the displays. m_aLock guards the lists, values and pedal
 * modulators, while a learn passes between threads in two atomics.
 */
#include "src/database/AELayer_DB.h"

#include "src/components/Framework/DatabaseLink_COMP.h"
#include "src/components/Framework/Modulator_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/ModulationDatabase_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/RemoteControlDatabase_DB.h"
#include "src/database/SettingsFiles_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/PresetCollection_PM.h"
#include "src/pm/Undo/TransactionHelper_PM.h"

#include <algorithm>

namespace QZ::VANE::DB {

using AUDIO::AbstractEvent;
using AUDIO::Event;
using QZ::GP::CriticalSectionLocker;

namespace {

// The abstract types of the fixed and numbered entries.
constexpr uint32_t kTypeController = 1;
// handleEvent accepts the selector types as the range 3 to 8, so these numbers have to stay
// contiguous.
constexpr uint32_t kTypePrevPreset = 3;
constexpr uint32_t kTypeNextPreset = 4;
constexpr uint32_t kTypePresetN = 5;
constexpr uint32_t kTypePrevBank = 6;
constexpr uint32_t kTypeNextBank = 7;
constexpr uint32_t kTypeBankN = 8;
// The key code that ends a learn without learning.
constexpr uint32_t kEscapeKey = 1;

// Packs the event kind into bits 0-7, the type into bits 8-15 and the index into bits 16-31. A
// preset select with index 2 is 0x00020500 plus the kind. An index above 65535 loses its upper
// bits.
AbstractFingerprint makeAbstract(uint32_t type, uint32_t index)
{
    return static_cast<AbstractFingerprint>(static_cast<uint32_t>(AUDIO::eAbstractEvent) | (type & 0xFFu) << 8 |
                                            (index & 0xFFFFu) << 16);
}

uint32_t typeOf(AbstractFingerprint abstract)
{
    return static_cast<uint32_t>(AbstractEvent::getType(abstract));
}

} // namespace

// ---- commands

AELayer::ManipulatePotentialAbstraction::ManipulatePotentialAbstraction(AELayer* layer, tPotentialList* list,
                                                                         AbstractFingerprint abstract,
                                                                         RealFingerprint real, bool add)
    : m_pLayer(layer), m_pList(list), m_uAbstract(abstract), m_uReal(real), m_bAdd(add)
{
    setName(add ? "Add Controller" : "Remove Controller");
}

AELayer::ManipulatePotentialAbstraction::~ManipulatePotentialAbstraction() = default;

// Doing an add and undoing a removal both set the entry; undoing an add and doing a removal both
// take it away. One comparison therefore covers the four cases.
bool AELayer::ManipulatePotentialAbstraction::traverseCommand(bool forward, eCommand)
{
    if (forward == m_bAdd)
        m_pLayer->setPotential(m_pList, m_uAbstract, m_uReal);
    else
        m_pLayer->erasePotential(m_pList, m_uAbstract);
    m_pLayer->updateGUI();
    return true;
}

AELayer::ManipulateRealAbstraction::ManipulateRealAbstraction(AELayer* layer, RealFingerprint real,
                                                               AbstractFingerprint abstract, bool add)
    : m_pLayer(layer), m_uReal(real), m_uAbstract(abstract), m_bAdd(add)
{
    setName(add ? "Assign Controller" : "Remove Controller Assignemt");
}

AELayer::ManipulateRealAbstraction::~ManipulateRealAbstraction() = default;

// The same rule as for the list command. Erasing goes by the abstract side, so the real
// fingerprint matters just when the pair is set.
bool AELayer::ManipulateRealAbstraction::traverseCommand(bool forward, eCommand)
{
    if (forward == m_bAdd)
        m_pLayer->setReal(m_uReal, m_uAbstract);
    else
        m_pLayer->eraseReal(m_uAbstract);
    m_pLayer->updateGUI();
    return true;
}

// ---- life cycle

AELayer::AELayer(RemoteControlDatabase* owner) : m_pOwner(owner)
{
    // Released as the last step of the destructor, because even the closing save copies the lists
    // under this lock.
    m_aLock.init();
}

AELayer::~AELayer()
{
    // The save comes before the teardown while the lists are intact. It writes nothing if no
    // scheme file is set or the bytes still equal the baseline.
    if (!SettingsFiles::isInstanceDatabase(getDatabasePtr()))
        saveSchemeIfChanged();
    COMP::ModulationLink* modulation = getModulation();
    // The layer owns the modulators. Each one leaves the modulation link before it is deleted, so
    // the link keeps no pointer to it. Modulators of erased pedals are still in this map and are
    // freed here too.
    for (auto& [abstract, modulator] : m_aPedalModulators) {
        if (modulation != nullptr)
            modulation->removeModulator(modulator);
        delete modulator;
    }
    m_aLock.deInit();
}

// Enters the four fixed selectors before the scheme is opened, because openSchemeFile takes its
// baseline at the end and the fixed entries belong in it. If the scheme cannot be read, these
// entries remain as they are; a loaded scheme replaces the lists.
void AELayer::init()
{
    addPotentialAbstraction(&m_aPresetList, makeAbstract(kTypePrevPreset, 0), kNoRealFingerprint, true);
    addPotentialAbstraction(&m_aPresetList, makeAbstract(kTypeNextPreset, 0), kNoRealFingerprint, true);
    addPotentialAbstraction(&m_aBankList, makeAbstract(kTypePrevBank, 0), kNoRealFingerprint, true);
    addPotentialAbstraction(&m_aBankList, makeAbstract(kTypeNextBank, 0), kNoRealFingerprint, true);
    openSchemeFile();
}

// ---- events

bool AELayer::doEventLearn(const Event& event)
{
    // A quick way out when no learn is running. The exchange further down decides which event gets
    // the learn if several arrive together.
    if (!m_bLearning.load(std::memory_order_acquire))
        return false;
    const RealFingerprint real = event.getFingerprint();
    const uint32_t bits = real.getValue();
    // The kind is in the low byte and the key code in the next. The key ends the learn and false
    // is returned, so it is not reported as learned.
    if ((bits & 0xFFu) == AUDIO::eKeyboardEvent && ((bits >> 8) & 0xFFu) == kEscapeKey) {
        m_uLearnTarget.store(0, std::memory_order_release);
        m_bLearning.store(false, std::memory_order_release);
        return false;
    }
    // Claimed by this event; the target was stored before the flag.
    if (!m_bLearning.exchange(false, std::memory_order_acq_rel))
        return false;
    // Taking the target also resets it to 0, the value for no target.
    const AbstractFingerprint target{m_uLearnTarget.exchange(0, std::memory_order_acq_rel)};
    if (target.getValue() == 0)
        return false;
    // The main thread moves the control to the target when it takes the
    // learn up; a learn without room is lost like an ended one.
    m_pOwner->postEditorLearn(real, target);
    // The event counts as used by the learn. No map has changed yet at this point;
    // completeEventLearn does that work.
    return true;
}

// Moves a hardware control to the target, so that it drives one abstract control at a time. If CC
// 7 drives the first pedal and is learned for the second, the first pedal's list entry loses its
// hardware, the old pair is removed, and then CC 7 is recorded for the second.
void AELayer::completeEventLearn(RealFingerprint real, AbstractFingerprint target)
{
    {
        QZ::PM::TransactionHelper transaction(this, "Event Learn");
        const AbstractFingerprint old = getAssignment(real);
        if (old != kNoAbstractFingerprint) {
            {
                // findPotentialLayer takes no lock itself, so the search and the write share this
                // one.
                CriticalSectionLocker lock(m_aLock);
                if (tPotentialList* list = findPotentialLayer(real))
                    (*list)[old] = kNoRealFingerprint;
            }
            addCommand(new ManipulateRealAbstraction(this, real, old, false));
        }
        addRealAbstraction(real, target);
    }
    updateControllerAssignmentDisplays();
}

// Runs a preset or bank selector when its hardware is pressed. False means that the event is
// unassigned or belongs to another type such as a pedal; true means that it belonged to a
// selector, even if nothing was triggered.
bool AELayer::handleEvent(const Event& event)
{
    const AbstractFingerprint abstract = getAssignment(event.getFingerprint());
    if (abstract == kNoAbstractFingerprint)
        return false;
    // A controller at 64 gives 64 / 127 = 0.504 and counts as pressed; at 63 it gives 0.496 and
    // counts as released.
    const bool pressed = event.getFloatValue() >= 0.5f;
    const uint32_t type = typeOf(abstract);
    if (type < kTypePrevPreset || type > kTypeBankN)
        return false;
    // A release or a repeated press is still the selector's event, so it is reported as handled.
    if (!setOldGate(abstract, pressed))
        return true;
    // Looks the value up without adding an entry; a missing one reads as 0.
    auto valueOf = [this](const tValueMap& values, AbstractFingerprint key) {
        CriticalSectionLocker lock(m_aLock);
        const auto it = values.find(key);
        return it != values.end() ? it->second : 0;
    };
    switch (type) {
    case kTypePrevPreset:
        doPresetPrev();
        break;
    case kTypeNextPreset:
        doPresetNext();
        break;
    // Stored values count from 1: a value of 5 selects preset 4. A missing value becomes -1, which
    // doPresetSelect ignores.
    case kTypePresetN:
        doPresetSelect(static_cast<short>(valueOf(m_aPresetValues, abstract) - 1));
        break;
    case kTypePrevBank:
        doBankPrev();
        break;
    case kTypeNextBank:
        doBankNext();
        break;
    // Just kTypeBankN gets here, as the range check has turned away the types outside 3 to 8.
    default:
        doBankSelect(static_cast<short>(valueOf(m_aBankValues, abstract) - 1));
        break;
    }
    return true;
}

// Returns null for unassigned hardware. Otherwise the result is the layer's own member, which the
// caller must not delete and which the next call overwrites.
AbstractEvent* AELayer::getReroutedEvent(const Event& event)
{
    const AbstractFingerprint abstract = getAssignment(event.getFingerprint());
    if (abstract == kNoAbstractFingerprint)
        return nullptr;
    m_aReroutedEvent.setupEvent(static_cast<unsigned short>(AbstractEvent::getIndex(abstract)), &event);
    m_aReroutedEvent.setType(static_cast<AbstractEvent::eAbstractTypes>(typeOf(abstract)));
    m_aReroutedEvent.setBinary(event.isBinary());
    return &m_aReroutedEvent;
}

// A binary event takes its value from the on flag, 1 or 0, and others pass on their own value.
void AELayer::doControllerBasedModulations(const AbstractEvent* event, bool on)
{
    const float value = event->isBinary() ? (on ? 1.0f : 0.0f) : event->getFloatValue();
    setPedalModulatorValue(event->getAbstractFingerprint(), value);
}

// An abstract control without a modulator is ignored.
void AELayer::setPedalModulatorValue(AbstractFingerprint abstract, float value)
{
    CriticalSectionLocker lock(m_aLock);
    const auto it = m_aPedalModulators.find(abstract);
    if (it != m_aPedalModulators.end())
        it->second->setValue(value); // limited to -1..1
}

// Makes a new pedal for hardware that has none. It does not release a control the hardware already
// drives; completeEventLearn does that.
void AELayer::createImplicitAbstractPedal(RealFingerprint real)
{
    const AbstractFingerprint pedal = addPedal();
    addRealAbstraction(real, pedal);
    updateControllerAssignmentDisplays();
    if (Database* database = getDatabasePtr()) {
        if (UIDatabaseBase* ui = database->getUIDatabase())
            ui->scheduleImplicitLearnedInfo();
    }
}

// ---- editing

void AELayer::addCommand(QZ::PM::UndoCommand* command)
{
    // Commands have to take effect while they are added: clearRealAbstractions loops until its
    // commands have emptied the map.
    addTheCommand(command, eRackControlEdit);
}

// Adds a numbered entry without hardware and returns its fingerprint. The index is the list size
// less the fixed entries: with five entries, two of them fixed, the new index is 3. That index is
// free because isDeleteAble lets numbered entries go from the end alone.
AbstractFingerprint AELayer::addEntry(tPotentialList* list, uint32_t type, int fixedEntries, const char* transaction)
{
    AbstractFingerprint abstract;
    {
        QZ::PM::TransactionHelper helper(this, transaction);
        size_t entries = 0;
        {
            // Held for the size alone, since the command below takes the lock again in
            // setPotential.
            CriticalSectionLocker lock(m_aLock);
            entries = list->size();
        }
        abstract = makeAbstract(type, static_cast<uint32_t>(entries - static_cast<size_t>(fixedEntries)));
        addCommand(new ManipulatePotentialAbstraction(this, list, abstract, kNoRealFingerprint, true));
    }
    updateGUI();
    return abstract;
}

AbstractFingerprint AELayer::addPedal()
{
    return addEntry(&m_aPedalList, kTypeController, 0, "Add Controller");
}

AbstractFingerprint AELayer::addPresetSelect()
{
    return addEntry(&m_aPresetList, kTypePresetN, getNumFixPresetEntries(), "Add Preset Select");
}

AbstractFingerprint AELayer::addBankSelect()
{
    return addEntry(&m_aBankList, kTypeBankN, getNumFixBankEntries(), "Add Bank Select");
}

// Creates or overwrites a list entry. With withReal false the hardware is noted in the list but
// not made live in the two-way map; without hardware the flag has no effect.
void AELayer::addPotentialAbstraction(tPotentialList* list, AbstractFingerprint abstract, RealFingerprint real,
                                      bool withReal)
{
    QZ::PM::TransactionHelper transaction(this, "Add Controller");
    addCommand(new ManipulatePotentialAbstraction(this, list, abstract, real, true));
    if (real != kNoRealFingerprint && withReal)
        addRealAbstraction(real, abstract);
}

// Records an assignment on both sides, in the two-way map and in the list entry. An abstract
// control that is in no list gets the pair alone.
void AELayer::addRealAbstraction(RealFingerprint real, AbstractFingerprint abstract)
{
    {
        QZ::PM::TransactionHelper transaction(this, "Add Controller");
        // The pair goes in before the list command, because that command rebuilds a pedal's
        // display name from the two-way map.
        addCommand(new ManipulateRealAbstraction(this, real, abstract, true));
        tPotentialList* list = nullptr;
        {
            CriticalSectionLocker lock(m_aLock);
            list = findPotentialLayer(abstract);
        }
        if (list != nullptr)
            addCommand(new ManipulatePotentialAbstraction(this, list, abstract, real, true));
    }
    updateControllerAssignmentDisplays();
}

// Drops the present hardware and then waits for an event. unlearnEvent has to come first, as it
// ends by clearing the learning flag. The target is stored before the flag, so a thread that sees
// the flag also sees the target.
void AELayer::learnEvent(AbstractFingerprint abstract)
{
    unlearnEvent(abstract);
    m_uLearnTarget.store(abstract.getValue(), std::memory_order_release);
    m_bLearning.store(true, std::memory_order_release);
}

// The target may stay behind: isLearning asks for the flag first, and the next learnEvent
// overwrites the target.
void AELayer::stopLearning()
{
    m_bLearning.store(false, std::memory_order_release);
}

bool AELayer::isLearning(AbstractFingerprint abstract) const
{
    return m_bLearning.load(std::memory_order_acquire) &&
           m_uLearnTarget.load(std::memory_order_acquire) == abstract.getValue();
}

// Takes the hardware from a control but keeps its entry. The pair goes first, so that the pedal
// name rebuilt by the list command no longer shows the hardware. A learn in progress ends as well,
// whichever control it was for.
void AELayer::unlearnEvent(AbstractFingerprint abstract)
{
    {
        QZ::PM::TransactionHelper transaction(this, "Unlearn Event");
        const RealFingerprint real = getAssignment(abstract);
        if (real != kNoRealFingerprint)
            addCommand(new ManipulateRealAbstraction(this, real, abstract, false));
        tPotentialList* list = nullptr;
        {
            CriticalSectionLocker lock(m_aLock);
            list = findPotentialLayer(abstract);
        }
        // An add with no hardware overwrites the entry and does not remove it.
        if (list != nullptr)
            addCommand(new ManipulatePotentialAbstraction(this, list, abstract, kNoRealFingerprint, true));
    }
    updateControllerAssignmentDisplays();
    m_bLearning.store(false, std::memory_order_release);
}

// Removes the live pair, the pedal's modulation connections and the list entry, in that order. For
// an entry that isDeleteAble refuses, erasePotential clears the hardware and leaves the entry in
// place.
void AELayer::removeElement(AbstractFingerprint abstract)
{
    {
        QZ::PM::TransactionHelper transaction(this, "Remove Controller");
        const RealFingerprint real = getAssignment(abstract);
        if (real != kNoRealFingerprint)
            addCommand(new ManipulateRealAbstraction(this, real, abstract, false));
        tPotentialList* list = nullptr;
        RealFingerprint current = kNoRealFingerprint;
        {
            CriticalSectionLocker lock(m_aLock);
            list = findPotentialLayer(abstract);
            // The list still names the hardware although the live pair is gone. The command keeps
            // it, so that undoing the removal can write it back to the entry.
            if (list != nullptr)
                current = list->at(abstract);
        }
        if (list != nullptr) {
            if (COMP::Modulator* modulator = getPedalModulator(abstract))
                removeModulationConnectionsOf(modulator);
            addCommand(new ManipulatePotentialAbstraction(this, list, abstract, current, false));
        }
    }
    updateGUI();
}

// Fixed selectors stay, and of the others just the last in its list may go: of pedals 0, 1 and 2
// that is pedal 2. This keeps the indexes without gaps, which addEntry relies on. A control in no
// list gives false.
bool AELayer::isDeleteAble(AbstractFingerprint abstract) const
{
    const uint32_t type = typeOf(abstract);
    if (type == kTypePrevPreset || type == kTypeNextPreset || type == kTypePrevBank || type == kTypeNextBank)
        return false;
    CriticalSectionLocker lock(m_aLock);
    for (const tPotentialList* list : {&m_aPedalList, &m_aPresetList, &m_aBankList}) {
        if (list->count(abstract) != 0)
            return list->rbegin()->first == abstract;
    }
    return false;
}

void AELayer::setPresetValue(AbstractFingerprint abstract, int32_t value)
{
    CriticalSectionLocker lock(m_aLock);
    m_aPresetValues[abstract] = value;
}

// A control without a value is entered with 0, so asking can add an entry to the map and to the
// saved scheme.
int32_t AELayer::getPresetValue(AbstractFingerprint abstract)
{
    CriticalSectionLocker lock(m_aLock);
    return m_aPresetValues[abstract];
}

void AELayer::setBankValue(AbstractFingerprint abstract, int32_t value)
{
    CriticalSectionLocker lock(m_aLock);
    m_aBankValues[abstract] = value;
}

int32_t AELayer::getBankValue(AbstractFingerprint abstract)
{
    CriticalSectionLocker lock(m_aLock);
    return m_aBankValues[abstract];
}

void AELayer::updateGUI()
{
    // The assignment editor redraws from the displays' refresh.
    updateControllerAssignmentDisplays();
}

// Does nothing while there is no database or no user interface.
void AELayer::updateControllerAssignmentDisplays()
{
    if (Database* database = getDatabasePtr()) {
        if (UIDatabaseBase* ui = database->getUIDatabase())
            ui->onControllerAssignmentChanged();
    }
}

// ---- the command effects

void AELayer::setPotential(tPotentialList* list, AbstractFingerprint abstract, RealFingerprint real)
{
    {
        // Released before setupPedalModulator, which takes the lock itself and calls into the
        // modulation link.
        CriticalSectionLocker lock(m_aLock);
        (*list)[abstract] = real;
    }
    if (list == &m_aPedalList)
        setupPedalModulator(abstract);
}

void AELayer::erasePotential(tPotentialList* list, AbstractFingerprint abstract)
{
    // Asked before the lock is taken, as isDeleteAble takes it too.
    if (!isDeleteAble(abstract)) {
        CriticalSectionLocker lock(m_aLock);
        const auto it = list->find(abstract);
        if (it != list->end())
            it->second = kNoRealFingerprint;
        return;
    }
    COMP::Modulator* modulator = nullptr;
    {
        CriticalSectionLocker lock(m_aLock);
        list->erase(abstract);
        // The modulator leaves the link but stays in the map. If the removal is undone,
        // setupPedalModulator finds the same object again, and pointers to it stay valid until the
        // layer is destroyed.
        if (list == &m_aPedalList) {
            const auto it = m_aPedalModulators.find(abstract);
            modulator = it != m_aPedalModulators.end() ? it->second : nullptr;
        }
    }
    if (modulator != nullptr) {
        if (COMP::ModulationLink* modulation = getModulation())
            modulation->removeModulator(modulator);
    }
}

void AELayer::setReal(RealFingerprint real, AbstractFingerprint abstract)
{
    // The two-way map has its own lock, so m_aLock is not needed here.
    m_aRealAbstract.insert(real, abstract);
}

void AELayer::eraseReal(AbstractFingerprint abstract)
{
    m_aRealAbstract.eraseValue(abstract);
}

// ---- pedal modulators

void AELayer::setupPedalModulator(AbstractFingerprint abstract)
{
    // This name depends on the abstract control alone. It serves as ID and sort string, while the
    // display name below changes with the hardware.
    const std::string name = AbstractEvent::getHumanReadable(abstract);
    COMP::Modulator* modulator = getPedalModulator(abstract);
    if (modulator == nullptr) {
        modulator = new COMP::Modulator();
        modulator->setID(name);
        modulator->setSortString(name);
        modulator->setOwnerComponent(getAudioIn());
        CriticalSectionLocker lock(m_aLock);
        m_aPedalModulators[abstract] = modulator;
    }
    COMP::ModulationLink* modulation = getModulation();
    // Taken out before the renaming and added again afterwards, so the link receives it under the
    // new name.
    if (modulation != nullptr)
        modulation->removeModulator(modulator);
    std::string display;
    getPedalName(abstract, display, kPedalNameLength);
    modulator->setName(display);
    if (modulation != nullptr)
        modulation->addModulator(modulator);
}

COMP::Modulator* AELayer::getPedalModulator(AbstractFingerprint abstract) const
{
    CriticalSectionLocker lock(m_aLock);
    const auto it = m_aPedalModulators.find(abstract);
    return it != m_aPedalModulators.end() ? it->second : nullptr;
}

void AELayer::onPresetLoaded()
{
    // Held over the whole loop. This works because this form of getPedalName reads the two-way map
    // and does not take m_aLock.
    CriticalSectionLocker lock(m_aLock);
    for (auto& [abstract, modulator] : m_aPedalModulators) {
        std::string display;
        getPedalName(abstract, display, kPedalNameLength);
        modulator->setName(display);
        modulator->setSortString(getName(abstract));
    }
}

COMP::ModulationLink* AELayer::getModulation() const
{
    COMP::DatabaseLink* link = COMP::DatabaseLink::of(DatabaseOwner::getDatabasePtr());
    return link != nullptr ? link->getModulation() : nullptr;
}

// Any step on the way to the modulation database may be missing; then there is nothing to remove.
void AELayer::removeModulationConnectionsOf(COMP::Modulator* modulator)
{
    Database* database = DatabaseOwner::getDatabasePtr();
    RealTimeControlDB* control = database != nullptr ? database->getRealTimeControlDB() : nullptr;
    if (ModulationDatabase* modulation = control != nullptr ? control->getModulationDB() : nullptr)
        modulation->removeModulationConnections(modulator);
}

COMP::Component* AELayer::getAudioIn() const
{
    Database* database = DatabaseOwner::getDatabasePtr();
    SoundDatabase* sound = database != nullptr ? database->getSoundDatabase() : nullptr;
    Rack* rack = sound != nullptr ? sound->getRack() : nullptr;
    return rack != nullptr ? rack->getAudioIn() : nullptr;
}

// ---- queries

RealFingerprint AELayer::getAssignment(AbstractFingerprint abstract) const
{
    // This value comes back for a control without hardware, so findKey has to leave it alone when
    // it finds no pair.
    RealFingerprint real = kNoRealFingerprint;
    m_aRealAbstract.findKey(abstract, real);
    return real;
}

AbstractFingerprint AELayer::getAssignment(RealFingerprint real) const
{
    AbstractFingerprint abstract = kNoAbstractFingerprint;
    m_aRealAbstract.findValue(real, abstract);
    return abstract;
}

// Returns a snapshot, so that callers can go through it without holding the lock.
AELayer::tPotentialList AELayer::copyOf(const tPotentialList& list) const
{
    CriticalSectionLocker lock(m_aLock);
    return list;
}

int AELayer::getNumPedals() const
{
    CriticalSectionLocker lock(m_aLock);
    return static_cast<int>(m_aPedalList.size());
}

// Counts n from 0 in key order; a number outside the list gives kNoAbstractFingerprint.
AbstractFingerprint AELayer::getPedalAbstraction(int n) const
{
    CriticalSectionLocker lock(m_aLock);
    if (n < 0 || n >= static_cast<int>(m_aPedalList.size()))
        return kNoAbstractFingerprint;
    return std::next(m_aPedalList.begin(), n)->first;
}

// The caller must hold m_aLock. The pointer stays good after the lock is released because it names
// a member list, but the list's contents may have changed by then.
AELayer::tPotentialList* AELayer::findPotentialLayer(AbstractFingerprint abstract)
{
    for (tPotentialList* list : {&m_aPedalList, &m_aPresetList, &m_aBankList}) {
        if (list->count(abstract) != 0)
            return list;
    }
    return nullptr;
}

// The lists are keyed by the abstract side, so hardware has to be searched for entry by entry. The
// caller holds m_aLock here too.
AELayer::tPotentialList* AELayer::findPotentialLayer(RealFingerprint real)
{
    for (tPotentialList* list : {&m_aPedalList, &m_aPresetList, &m_aBankList}) {
        if (std::any_of(list->begin(), list->end(), [real](const auto& entry) { return entry.second == real; }))
            return list;
    }
    return nullptr;
}

bool AELayer::hasType(const tPotentialList& list, AbstractFingerprint abstract, uint32_t type) const
{
    CriticalSectionLocker lock(m_aLock);
    // Both tests are needed: the preset and bank lists also hold the fixed selectors, which are of
    // other types.
    return list.count(abstract) != 0 && typeOf(abstract) == type;
}

bool AELayer::isPedalType(AbstractFingerprint abstract) const
{
    return hasType(m_aPedalList, abstract, kTypeController);
}

bool AELayer::isPresetSelectType(AbstractFingerprint abstract) const
{
    return hasType(m_aPresetList, abstract, kTypePresetN);
}

bool AELayer::isBankSelectType(AbstractFingerprint abstract) const
{
    return hasType(m_aBankList, abstract, kTypeBankN);
}

std::string AELayer::getName(AbstractFingerprint abstract) const
{
    return abstract == kNoAbstractFingerprint ? std::string() : AbstractEvent::getHumanReadable(abstract);
}

std::string AELayer::getRealName(AbstractFingerprint abstract) const
{
    const RealFingerprint real = getAssignment(abstract);
    return real == kNoRealFingerprint ? std::string() : Event::getHumanReadable(real);
}

// Builds "hardware (name)", or the name alone without hardware, and shortens it towards maxLength.
// The closing bracket is not counted in that length.
void AELayer::getPedalName(AbstractFingerprint abstract, std::string& out, int maxLength) const
{
    out.clear();
    const RealFingerprint real = getAssignment(abstract);
    const bool hasReal = real != kNoRealFingerprint;
    if (hasReal)
        out = Event::getHumanReadable(real) + " (";
    int room = maxLength - static_cast<int>(out.size());
    std::string name = getName(abstract);
    // Cuts the hardware part so that three characters remain for the name. With room 2, two
    // characters go and the tilde adds one, which makes room 3.
    if (room <= 3) {
        out.erase(out.size() - std::min(out.size(), static_cast<size_t>(4 - room)));
        out += '~';
        room = maxLength - static_cast<int>(out.size());
    }
    // Drops the middle and keeps the last two characters, so names that differ at the end stay
    // distinct. With room 10, a name of 13 characters keeps its first 8 and last 2.
    if (room > 1 && room < static_cast<int>(name.size()))
        name = name.substr(0, static_cast<size_t>(room - 2)) + name.substr(name.size() - 2);
    out += name;
    if (hasReal)
        out += ')';
}

void AELayer::getPedalName(int n, std::string& out) const
{
    const AbstractFingerprint abstract = getPedalAbstraction(n);
    // For a number outside the list, out keeps what it held before.
    if (abstract != kNoAbstractFingerprint)
        getPedalName(abstract, out, 255);
}

// ---- selectors

QZ::PM::MGR::BankManager* AELayer::getBankManager() const
{
    Database* database = DatabaseOwner::getDatabasePtr();
    return database != nullptr ? database->getBankManager() : nullptr;
}

// Reports just the change from released to pressed, and the owner remembers the last state. Values
// of 0.2, 0.6, 0.9, 0.1 and 0.7 trigger at 0.6 and at 0.7. A control without a remembered state
// counts as released.
bool AELayer::setOldGate(AbstractFingerprint abstract, bool pressed)
{
    const bool edge = pressed && (!m_pOwner->hasOldGate(abstract) || !m_pOwner->getOldGate(abstract));
    m_pOwner->setOldGate(abstract, pressed);
    return edge;
}

// The -1 stands in the bank's place, as it does for the preset in doBankSelect. A negative preset
// is ignored, so going back from preset 0 does nothing and does not wrap round.
void AELayer::doPresetSelect(short preset)
{
    if (QZ::PM::MGR::BankManager* banks = getBankManager(); banks != nullptr && preset >= 0)
        banks->queueAsyncProgramChange(-1, preset);
}

void AELayer::doPresetPrev()
{
    QZ::PM::MGR::BankManager* banks = getBankManager();
    // Without a selected bank there is no current preset to count from, and nothing happens.
    if (QZ::PM::MGR::PresetCollection* bank = banks != nullptr ? banks->getSelectedBank() : nullptr)
        doPresetSelect(static_cast<short>(bank->getSelectedPresetNumber() - 1));
}

void AELayer::doPresetNext()
{
    QZ::PM::MGR::BankManager* banks = getBankManager();
    if (QZ::PM::MGR::PresetCollection* bank = banks != nullptr ? banks->getSelectedBank() : nullptr)
        doPresetSelect(static_cast<short>(bank->getSelectedPresetNumber() + 1));
}

void AELayer::doBankSelect(short bank)
{
    QZ::PM::MGR::BankManager* banks = getBankManager();
    // Both ends are checked: with 4 banks, going on from bank 3 asks for 4 and is ignored, as is
    // going back from bank 0.
    if (banks != nullptr && bank >= 0 && bank < banks->getNumBanks())
        banks->queueAsyncProgramChange(bank, -1);
}

void AELayer::doBankPrev()
{
    if (QZ::PM::MGR::BankManager* banks = getBankManager())
        doBankSelect(static_cast<short>(banks->getSelectedBankNumber() - 1));
}

void AELayer::doBankNext()
{
    if (QZ::PM::MGR::BankManager* banks = getBankManager())
        doBankSelect(static_cast<short>(banks->getSelectedBankNumber() + 1));
}

} // namespace QZ::VANE::DB
