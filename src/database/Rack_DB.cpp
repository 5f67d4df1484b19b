/*
 * Keeps the rack's doubly linked chain of components and answers questions about it by walking
 * that chain from one end or from a given component. The links live in the components, and the
 * rack holds the two ends, so linking and unlinking must update both neighbours and ends together.
 * Fixed components are also reachable through a slot table, and a slot can point to a component
 * that is not in the chain at that moment. The audio rack is a separate member that receives the
 * Database, the sample rate and wake-ups from here. Saving and loading helpers keep a section
 * readable when a fixed component is absent.
 */
#include "src/database/Rack_DB.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/HeadTailStation_COMP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/SettingsFiles_DB.h"
#include "src/database/SoundDatabase_DB.h"

namespace QZ::VANE::DB {

using COMP::Component;

namespace {

// False both for a component without an audio part and for one whose audio part has no buffer
// function.
bool rackModelHasBuffer(const Component* component)
{
    return component->getAudio() != nullptr && component->getAudio()->getBufferFunction() != nullptr;
}

// Walks from start in one direction (next or previous) and returns the first
// component that passes the test, or null.
template <class Test>
Component* walkRackChain(Component* start, bool forward, Test test)
{
    // The test runs once per component in walking order, so callers may pass a test that counts
    // its calls.
    for (Component* c = start; c != nullptr; c = forward ? c->getNextItem() : c->getPrevItem()) {
        if (test(c))
            return c;
    }
    return nullptr;
}

} // namespace

Rack::Rack()
{
    m_aAudioRack.setDBRack(this);
}

Rack::~Rack()
{
    // While outside the chain, the preset volume is not reached by the loop below; the membership
    // test keeps it from being released twice when it is inside.
    Component* presetVolume = getPresetVolumeComponent();
    if (presetVolume != nullptr && !isComponentInRack(presetVolume))
        releaseComponent(presetVolume);
    // Each component is cut off before it is released, so the chain left behind never points to a
    // component already handed over. With A-B-C, C goes first and B becomes the new end; after A
    // both ends are null.
    while (m_pLast != nullptr) {
        Component* last = m_pLast;
        m_pLast = last->getPrevItem();
        if (m_pLast != nullptr)
            m_pLast->setNextItem(nullptr);
        else
            m_pFirst = nullptr;
        last->setPrevItem(nullptr);
        releaseComponent(last);
    }
}

void Rack::releaseComponent(Component* component)
{
    Database* database = getDatabasePtr();
    ComponentsDatabase* registry = database != nullptr ? database->getComponentsDatabase() : nullptr;
    if (registry != nullptr)
        registry->deleteComponent(component, true, false);
    else
        delete component; // never in a compiled rack: that needs a Database
}

void Rack::onDatabaseSet()
{
    announceDatabase(m_aAudioRack);
    // While the flag is set, another call does not add a second set of fixed components.
    if (!m_bFixComponentsPresent)
        addFixComponents();
}

void Rack::deInit()
{
    // An instance writes its file when its editor closes (SettingsFiles).
    if (m_bFixComponentsPresent && !SettingsFiles::isInstanceDatabase(getDatabasePtr()))
        saveFixComponents();
    // Cleared only after the save above, whose condition reads this flag.
    m_bFixComponentsPresent = false;
    AUDIO::RackBlocker blocker;
    m_aAudioRack.block(blocker, eRackStructureEdit);
}

// ---- queries

int Rack::getNumComponents() const
{
    int count = 0;
    for (Component* c = m_pFirst; c != nullptr; c = c->getNextItem())
        ++count;
    return count;
}

int Rack::getNumNonFixComponents() const
{
    int count = 0;
    for (Component* c = m_pFirst; c != nullptr; c = c->getNextItem())
        count += c->isFix() ? 0 : 1;
    return count;
}

int Rack::getNumLoopStationsInRack() const
{
    int count = 0;
    for (Component* c = m_pFirst; c != nullptr; c = c->getNextItem())
        count += c->getComponentsTableID() == eLoopStation ? 1 : 0;
    return count;
}

bool Rack::isComponentInRack(const Component* component) const
{
    return getOrderNumber(component) >= 0;
}

// Compares addresses and never dereferences the argument, so null simply gives -1, and
// isComponentInRack gives false.
int Rack::getOrderNumber(const Component* component) const
{
    int index = 0;
    for (Component* c = m_pFirst; c != nullptr; c = c->getNextItem(), ++index) {
        if (c == component)
            return index;
    }
    return -1;
}

int Rack::getPositionInRack(const Component* component, bool nonFixedOnly) const
{
    int index = 0;
    for (Component* c = m_pFirst; c != nullptr; c = c->getNextItem()) {
        const bool counted = !nonFixedOnly || !c->isFix();
        // With nonFixedOnly a fixed component yields 0, the same value as the first user component
        // or one not found; getOrderNumber tells a missing component apart by its -1.
        if (c == component)
            return counted ? index : 0;
        if (counted)
            ++index;
    }
    return 0;
}

Component* Rack::getComponentAt(int index, bool nonFixedOnly) const
{
    if (index < 0)
        return nullptr;
    int position = 0;
    return walkRackChain(m_pFirst, true, [&](const Component* c) {
        if (nonFixedOnly && c->isFix())
            return false;
        // The position advances only for components that count. In fixed, A, fixed, B with
        // nonFixedOnly and index 1, A is compared with 0 and B with 1, so B is returned.
        return position++ == index;
    });
}

Component* Rack::getComponent(int index) const
{
    Component* c = m_pFirst;
    // Stops at the last component when index is too large, unlike getComponentAt, which returns
    // null. The result is null only for an empty chain.
    for (int i = 0; i < index && c != nullptr && c->getNextItem() != nullptr; ++i)
        c = c->getNextItem();
    return c;
}

int Rack::getOccurrenceNumber(const Component* component) const
{
    if (component == nullptr)
        return -1;
    const unsigned long tableID = component->getComponentsTableID();
    int occurrence = 0;
    for (Component* c = m_pFirst; c != nullptr; c = c->getNextItem()) {
        if (c->getComponentsTableID() == tableID)
            ++occurrence;
        if (c == component)
            return occurrence;
    }
    return -1;
}

Component* Rack::findOccurrence(ComponentsTable tableID, int n) const
{
    int seen = 0;
    // The count rises only on a type match, because && stops early. It is 1 at the first match, so
    // an n of 0 or less finds nothing.
    return walkRackChain(m_pFirst, true,
                     [&](const Component* c) { return c->getComponentsTableID() == tableID && ++seen == n; });
}

Component* Rack::findComponentAtOrBelow(int position, ComponentsTable tableID) const
{
    // The component at position itself is tested first. A position outside the chain gives a null
    // start and therefore null.
    return walkRackChain(getComponentAt(position, false), true,
                     [tableID](const Component* c) { return c->getComponentsTableID() == tableID; });
}

Component* Rack::findComponentAtOrBefore(int position, ComponentsTable tableID) const
{
    return walkRackChain(getComponentAt(position, false), false,
                     [tableID](const Component* c) { return c->getComponentsTableID() == tableID; });
}

Component* Rack::getPrevComponent(const Component* component, bool audioOnly) const
{
    if (component == nullptr)
        return nullptr;
    // Starts at the neighbour, so the component passed in is never its own result.
    return walkRackChain(component->getPrevItem(), false,
                     [audioOnly](const Component* c) { return !audioOnly || rackModelHasBuffer(c); });
}

Component* Rack::getNextComponent(const Component* component, bool audioOnly) const
{
    if (component == nullptr)
        return nullptr;
    return walkRackChain(component->getNextItem(), true,
                     [audioOnly](const Component* c) { return !audioOnly || rackModelHasBuffer(c); });
}

Component* Rack::findPlaceToAppend(const Component* component) const
{
    return walkRackChain(m_pFirst, true,
                     [component](const Component* c) { return c->isFix() && !c->acceptsAsNextComponent(component); });
}

// ---- fixed components

Component* Rack::getFixComponent(eFixSlot slot) const
{
    return slot >= 0 && slot < eNumFixSlots ? m_aFixSlots[slot] : nullptr;
}

void Rack::setFixComponent(eFixSlot slot, Component* component)
{
    // Stores the pointer without touching the chain; linking is a separate step. A slot out of
    // range is ignored.
    if (slot >= 0 && slot < eNumFixSlots)
        m_aFixSlots[slot] = component;
}

Component* Rack::getZOVuruzi(bool onlyWhenPresent) const
{
    // With onlyWhenPresent false, the slot is returned even while the presence flag is clear.
    return onlyWhenPresent && !m_bFixComponentsPresent ? nullptr : getFixComponent(eSlotZOVuruzi);
}

Component* Rack::getStompdesk2(bool onlyWhenPresent) const
{
    return onlyWhenPresent && !m_bFixComponentsPresent ? nullptr : getFixComponent(eSlotStompdesk2);
}

int32_t Rack::incrementID()
{
    // The counter starts at 0, so the first ID is 100 and the next 200.
    m_iIDCounter += 100;
    return m_iIDCounter;
}

int32_t Rack::getHeadTailState(const Component* component)
{
    // The component must not be null. The type ID is checked before the cast, and a failed cast
    // also gives eUnknown.
    if (component->getComponentsTableID() != eLoopStation)
        return COMP::HeadTailStation::eUnknown;
    const auto* station = dynamic_cast<const COMP::HeadTailStation*>(component);
    return station != nullptr ? station->getHeadTailState() : COMP::HeadTailStation::eUnknown;
}

// ---- stream helpers of the sections

int64_t Rack::getStreamPosition(QZ::GP::Stream& stream)
{
    return stream.getStorage() != nullptr ? stream.getStorage()->getPos() : -1;
}

void Rack::seekStream(QZ::GP::Stream& stream, int64_t position)
{
    // Ignores the -1 that getStreamPosition returns without a storage, so a saved position can be
    // passed back unchecked.
    if (stream.getStorage() != nullptr && position >= 0)
        stream.getStorage()->seek(position, QZ::GP::IStorage::eFromBegin);
}

void Rack::saveFixComponentState(Component* component, QZ::GP::Stream& stream)
{
    if (component != nullptr) {
        component->save(stream);
        return;
    }
    ChunkBlockWrite placeholder(&stream, 1);
    placeholder.endBlockWrite();
}

void Rack::loadFixComponentState(Component* component, QZ::GP::Stream& stream)
{
    if (component != nullptr) {
        component->load(stream);
        return;
    }
    // Opening and ending the block at once passes over its content, so the next slot's state is
    // read from its own start.
    ChunkBlockRead skipped(&stream);
    skipped.endBlockRead();
}

// ---- sample rate and worker

void Rack::setSampleRate(float sampleRate, int controlPeriod)
{
    m_aAudioRack.setSampleRate(sampleRate);
    const auto rerate = [sampleRate, controlPeriod](Component* c) {
        // Remembered so that a component already suspended stays suspended after the change.
        const bool wasSuspended = c->isSuspended();
        c->suspend();
        if (COMP::ComponentAudio* audio = c->getAudio()) {
            audio->setSampleRate(sampleRate, controlPeriod);
            // Sent after the new rate and before the component resumes.
            audio->sendCapsuleValuesToAudioEngine();
        }
        if (!wasSuspended)
            c->resume();
    };
    for (Component* c = m_pFirst; c != nullptr; c = c->getNextItem())
        rerate(c);
    // The preset volume stands in the chain only while the rack compiles.
    if (Component* presetVolume = getPresetVolumeComponent(); presetVolume != nullptr && !isComponentInRack(presetVolume))
        rerate(presetVolume);
}

void Rack::doBackgroundThreadRun()
{
    m_aAudioRack.wakeBackgroundThread();
}

// ---- chain changes

void Rack::linkBetween(Component* component, Component* previous, Component* next)
{
    // Previous and next must be direct neighbours, or null at an end. A null neighbour means the
    // component becomes that end of the chain, and with both null it becomes the whole chain.
    component->setPrevItem(previous);
    component->setNextItem(next);
    if (previous != nullptr)
        previous->setNextItem(component);
    else
        m_pFirst = component;
    if (next != nullptr)
        next->setPrevItem(component);
    else
        m_pLast = component;
}

// The component must not be linked already, since its old neighbours are not updated. In A-B,
// linking X before B gives A-X-B; with a null anchor X follows B.
void Rack::linkBefore(Component* component, Component* anchor)
{
    if (anchor != nullptr)
        linkBetween(component, anchor->getPrevItem(), anchor);
    else
        linkBetween(component, m_pLast, nullptr);
}

void Rack::unlink(Component* component)
{
    // Both neighbours are read before any link changes. Removing B from A-B-C joins A and C and
    // leaves the ends alone; removing A makes B the first.
    Component* previous = component->getPrevItem();
    Component* next = component->getNextItem();
    if (previous != nullptr)
        previous->setNextItem(next);
    else if (m_pFirst == component)
        m_pFirst = next;
    if (next != nullptr)
        next->setPrevItem(previous);
    else if (m_pLast == component)
        m_pLast = previous;
    component->setPrevItem(nullptr);
    component->setNextItem(nullptr);
}

} // namespace QZ::VANE::DB
