/*
 * Keeps the descriptors of the component types in a map by table ID, creates components through
 * them, and gets rid of components in two ways. An undoable deletion hands the component to a
 * DeleteComponent command in the undo buffer; a plain one puts it in a queue. When the command is
 * discarded while done, its component joins that same queue, which deleteQueued empties from
 * onSafeDeletionTime or deInit. init has to run before the first lookup, and deInit before
 * destruction, because the destructor frees neither descriptors nor queued components.
 */
#include "src/database/ComponentsDatabase_DB.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ComponentDescriptor_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/pm/Undo/TransactionHelper_PM.h"
#include "src/pm/Undo/UndoBuffer_PM.h"

namespace QZ::VANE::DB {

namespace {

// The component box's info panel of each category.
struct tCategoryInfoRow {
    // Lookup key: the info getters compare it exactly, including case and spaces.
    const char* m_pName;
    int32_t m_iFormID;
    const char* m_pInfoFile;
};

// Form ID 0 for "Hidden" is a stored value and differs from the -1 that getCategoryInfoFormID
// returns for an unknown category.
const tCategoryInfoRow kCategoryInfoRows[] = {
    {"Amps", 419, "Amps.cid"},
    {"Distortion", 420, "Distortions.cid"},
    {"EQ", 421, "EQ.cid"},
    {"Modifiers", 422, "Modifiers.cid"},
    {"Mod", 423, "Modulators.cid"},
    {"Reverb & Delay", 424, "Reverbs.cid"},
    {"Tools", 425, "Tools.cid"},
    {"Vol", 426, "Volumes.cid"},
    {"Hidden", 0, "Hidden.cid"},
};

// Restores the undo buffer's recording state when the deletion ends.
class RecordingSwitch {
public:
    // m_bWas reads the old state in the initialiser list, before the body changes it.
    RecordingSwitch(QZ::PM::UndoBuffer& buffer, bool record) : m_rBuffer(buffer), m_bWas(buffer.getEnabled())
    {
        m_rBuffer.setEnabled(record);
    }
    ~RecordingSwitch() { m_rBuffer.setEnabled(m_bWas); }
    // A copy would restore the buffer in its own destructor, possibly while the original is still
    // in use.
    RecordingSwitch(const RecordingSwitch&) = delete;
    RecordingSwitch& operator=(const RecordingSwitch&) = delete;

private:
    QZ::PM::UndoBuffer& m_rBuffer;
    bool m_bWas;
};

} // namespace

// The component must not be null: it is dereferenced to find its Database.
void ComponentsDatabase::releaseComponent(COMP::Component*& component)
{
    Database* database = component->getDatabasePtr();
    ComponentsDatabase* registry = database != nullptr ? database->getComponentsDatabase() : nullptr;
    if (registry != nullptr)
        registry->deleteComponent(component, false, false);
    else
        delete component;
    component = nullptr;
}

// releaseComponent sets m_pComponent to null, so a second call ends at the check and frees nothing
// twice.
bool ComponentsDatabase::DeleteComponent::implDeInit()
{
    // Undone, the component is back in the rack and not ours to free.
    if (!isDone() || m_pComponent == nullptr)
        return true;
    releaseComponent(m_pComponent);
    return true;
}

ComponentsDatabase::ComponentsDatabase() = default;

ComponentsDatabase::~ComponentsDatabase() = default;

void ComponentsDatabase::onDatabaseSet() { announceDatabase(&m_aLocalPresets); }

// Separate from the constructor because registerComponents is pure virtual and the derived table
// cannot be reached while the base is being constructed.
void ComponentsDatabase::init()
{
    registerComponents();
    setupCategoryInfoFormIDs();
    m_bDescriptorsRegistered = true;
}

// May run twice, as it does when a Database is shut down and then deleted: the flag skips the
// descriptors the second time, but components queued in between are still deleted.
void ComponentsDatabase::deInit()
{
    if (m_bDescriptorsRegistered) {
        for (auto& entry : m_aComponents)
            delete entry.second;
        m_aComponents.clear();
        m_aOrdered.clear();
        m_bDescriptorsRegistered = false;
    }
    // No compile follows: nothing waits for the main thread any more.
    if (Database* database = getDatabasePtr())
        database->getNotificationQueue().discard();
    deleteQueued();
}

void ComponentsDatabase::registerComponent(COMP::ComponentDescriptor* descriptor)
{
    const auto tableID = static_cast<uint32_t>(descriptor->getTableID());
    const auto previous = m_aComponents.find(tableID);
    if (previous != m_aComponents.end() && previous->second != descriptor) {
        // The replaced descriptor leaves the ordered list too: both tables
        // only ever hold descriptors that deInit frees.
        std::erase(m_aOrdered, previous->second);
        delete previous->second;
    }
    // The map iterates by ID and the list in registration order: registering 13000, 29000, 28000
    // keeps that order in the list, while the map yields 13000, 28000, 29000.
    m_aComponents[tableID] = descriptor;
    m_aOrdered.push_back(descriptor);
    if (!isCategoryRegistered(descriptor->getCategory())) {
        // Categories are numbered from 0 by first appearance; nothing is erased from this map, so
        // its size is the next free number.
        const auto number = static_cast<uint32_t>(m_aCategories.size());
        m_aCategories[number] = descriptor->getCategory();
    }
}

void ComponentsDatabase::setupCategoryInfoFormIDs()
{
    for (const tCategoryInfoRow& row : kCategoryInfoRows)
        m_aCategoryInfo[row.m_pName] = {row.m_iFormID, row.m_pInfoFile};
}

COMP::ComponentDescriptor* ComponentsDatabase::getDescriptor(unsigned long tableID) const
{
    const auto it = m_aComponents.find(static_cast<uint32_t>(tableID));
    return it == m_aComponents.end() ? nullptr : it->second;
}

const char* ComponentsDatabase::getComponentName(unsigned long tableID) const
{
    const COMP::ComponentDescriptor* descriptor = getDescriptor(tableID);
    return descriptor != nullptr ? descriptor->getName() : kNotRegistered;
}

bool ComponentsDatabase::isCategoryRegistered(const std::string& name) const
{
    for (const auto& entry : m_aCategories) {
        if (entry.second == name)
            return true;
    }
    return false;
}

const char* ComponentsDatabase::getCategoryInfoCID(const std::string& name) const
{
    const auto it = m_aCategoryInfo.find(name);
    // Points into the map's own string, so it does not depend on the caller's name staying alive.
    return it == m_aCategoryInfo.end() ? nullptr : it->second.second.c_str();
}

int ComponentsDatabase::getCategoryInfoFormID(const std::string& name) const
{
    const auto it = m_aCategoryInfo.find(name);
    return it == m_aCategoryInfo.end() ? -1 : it->second.first;
}

COMP::Component* ComponentsDatabase::createComponent(int tableID)
{
    // A negative ID would turn into a large unsigned key in the cast below: -1 would look up
    // 4294967295.
    if (tableID < 0)
        return nullptr;
    COMP::ComponentDescriptor* descriptor = getDescriptor(static_cast<unsigned long>(tableID));
    if (descriptor == nullptr)
        return nullptr;
    COMP::Component* component = descriptor->create();
    announceDatabase(component);
    return component;
}

void ComponentsDatabase::deleteComponent(COMP::Component*& component, bool undoable, bool logUndo)
{
    QZ::PM::UndoBuffer* buffer = getUndoBuffer();
    if (!undoable || buffer == nullptr) {
        queueDeletion(component);
        return;
    }
    // Declared before the transaction and so destroyed after it: the transaction still closes
    // under the logUndo setting, and only then does the old recording state return.
    RecordingSwitch recording(*buffer, logUndo);
    QZ::PM::TransactionHelper transaction(this, "Delete Component");
    // The real-time control hears of the removal before the command is added, inside the same
    // transaction.
    if (Database* database = getDatabasePtr()) {
        if (RealTimeControlDB* control = database->getRealTimeControlDB())
            control->onRemoveComponent(component);
    }
    addTheCommand(new DeleteComponent(component), eRackAudioAccess);
}

void ComponentsDatabase::queueDeletion(COMP::Component* component)
{
    if (component == nullptr)
        return;
    // A full ring makes the push fail; the component then goes to the overflow list rather than
    // being lost or deleted too early.
    if (m_aDeletionRing.tryPush(component))
        return;
    std::lock_guard<std::mutex> lock(m_aOverflowLock);
    m_aOverflow.push_back(component);
}

void ComponentsDatabase::onSafeDeletionTime()
{
    // Notifications may name the components about to go.
    if (Database* database = getDatabasePtr())
        database->deliverNotifications();
    deleteQueued();
}

void ComponentsDatabase::deleteQueued()
{
    // Recursive, because a component's destructor can lead back here on the same thread, where a
    // plain mutex would deadlock.
    std::lock_guard<std::recursive_mutex> drain(m_aDrainLock);
    COMP::Component* component = nullptr;
    while (m_aDeletionRing.tryPop(component))
        delete component;
    std::vector<COMP::Component*> overflow;
    {
        // The lock covers only the swap. Destructors run after it is released, so one that queues
        // another component can take the lock again; an entry added to the overflow then waits for
        // the next drain.
        std::lock_guard<std::mutex> lock(m_aOverflowLock);
        overflow.swap(m_aOverflow);
    }
    for (COMP::Component* waiting : overflow)
        delete waiting;
}

int ComponentsDatabase::getNumLocalPresets(unsigned long tableID)
{
    // The enum names only some of the types, but its fixed uint32_t base lets the cast carry any
    // 32-bit table ID.
    return m_aLocalPresets.getNumPresets(static_cast<ComponentsTable>(tableID));
}

int ComponentsDatabase::getLocalPresetNumber(unsigned long tableID, const std::string& name)
{
    return m_aLocalPresets.getPresetNumber(static_cast<ComponentsTable>(tableID), name.c_str());
}

void ComponentsDatabase::loadLocalPreset(COMP::Component* component, int index)
{
    m_aLocalPresets.loadPreset(component, index);
}

} // namespace QZ::VANE::DB
