/*
 * Keeps a two-level map, target to modulator to amount, and turns it into parameter offsets.
 * Public edits become undo commands when an undo buffer exists; the direct setters and swapMatrix
 * change the map under m_aLock. fireModulations walks the same map and touches a parameter only
 * when its sum has moved. Code that starts a command must not hold m_aLock, because commands take
 * the undo lock first and the matrix lock second. save replaces pointers by component, modulator
 * and parameter keys; load resolves these against the rack and feeds the results back through
 * setModulationConnection.
 */
#include "src/database/ModulationDatabase_DB.h"

#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/Modulator_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/ClearMatrixAction_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/Rack_AUDIO.h"
#include "src/database/Rack_DB.h"
#include "src/database/SetModulationConnectionAction_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/pm/Undo/TransactionHelper_PM.h"

#include <cmath>
#include <string>

namespace QZ::VANE::DB {

namespace {

// Amounts at most this far from 0 remove a connection.
constexpr float kSmallestAmount = 1e-5f;
// load accepts this number alone; a section with another one is skipped, not converted.
constexpr int32_t kSectionVersion = 1;
// Given to the section's block and to each record's block. The record layout has its own number,
// kRecordVersion.
constexpr int32_t kBlockItemVersion = 1;

// Null when the database or its sound database is absent, so callers must test the result.
Rack* rackModelOf(Database* database)
{
    SoundDatabase* sound = database != nullptr ? database->getSoundDatabase() : nullptr;
    return sound != nullptr ? sound->getRack() : nullptr;
}

} // namespace

ModulationDatabase::ModulationDatabase() { m_aLock.init(); }

ModulationDatabase::~ModulationDatabase() { m_aLock.deInit(); }

// ---- sources

void ModulationDatabase::addModulator(COMP::Modulator* modulator)
{
    QZ::GP::CriticalSectionLocker lock(m_aLock);
    m_aModulators.insert(modulator);
}

void ModulationDatabase::removeModulator(COMP::Modulator* modulator)
{
    QZ::GP::CriticalSectionLocker lock(m_aLock);
    m_aModulators.erase(modulator);
}

void ModulationDatabase::removeModulator(const std::string& id, const COMP::Component* owner)
{
    // The lookup below enters the lock again, which works because it is recursive. Holding it here
    // keeps the modulator from being unregistered between the lookup and the erase.
    QZ::GP::CriticalSectionLocker lock(m_aLock);
    if (COMP::Modulator* modulator = findModulatorByID(id, owner))
        m_aModulators.erase(modulator);
}

bool ModulationDatabase::doesModulatorExist(COMP::Modulator* modulator)
{
    // Compares the pointer only and never follows it, so the modulator behind it need not exist
    // any more.
    QZ::GP::CriticalSectionLocker lock(m_aLock);
    return m_aModulators.count(modulator) != 0;
}

COMP::Modulator* ModulationDatabase::findModulator(const std::string& name, const COMP::Component* owner)
{
    return findRegistered(&COMP::Modulator::getName, name, owner);
}

COMP::Modulator* ModulationDatabase::findModulatorByID(const std::string& id, const COMP::Component* owner)
{
    return findRegistered(&COMP::Modulator::getID, id, owner);
}

COMP::Modulator* ModulationDatabase::findRegistered(const std::string& (COMP::Modulator::*key)() const,
                                                    const std::string& wanted, const COMP::Component* owner)
{
    // The set is ordered by address, so if two modulators of one owner share the wanted key, their
    // addresses decide which is returned. An owner of null matches modulators without an owner
    // component.
    QZ::GP::CriticalSectionLocker lock(m_aLock);
    for (COMP::Modulator* modulator : m_aModulators)
        if ((modulator->*key)() == wanted && modulator->getOwnerComponent() == owner)
            return modulator;
    return nullptr;
}

// ---- connections

void ModulationDatabase::setModulationConnection(COMP::Modulator* modulator, COMP::ParameterBase* target,
                                                 float amount)
{
    // Refused before a command is built, so a bad call leaves no empty step in the undo history.
    if (modulator == nullptr || target == nullptr || !std::isfinite(amount))
        return;
    if (getUndoBuffer() == nullptr) {
        // Without an undo history (no database yet) the change is made directly.
        internalSetModulationConnection(modulator, target, amount);
        return;
    }
    // A removal (amount 0) takes this path too, so it can be undone like any other change.
    addTheCommand(new SetModulationConnectionAction(this, modulator, target, amount), eRackControlEdit);
}

bool ModulationDatabase::findConnection(COMP::Modulator* modulator, COMP::ParameterBase* target, float& amount)
{
    QZ::GP::CriticalSectionLocker lock(m_aLock);
    // Set first, so that both failing exits hand back 0 rather than the caller's old value.
    amount = 0.0f;
    const auto entry = m_aMatrix.find(target);
    if (entry == m_aMatrix.end())
        return false;
    // find is used rather than operator[], which would add an entry for the pair being asked
    // about.
    const auto connection = entry->second.find(modulator);
    if (connection == entry->second.end())
        return false;
    amount = connection->second;
    return true;
}

bool ModulationDatabase::doesConnectionExist(COMP::Modulator* modulator, COMP::ParameterBase* target)
{
    float amount = 0.0f;
    return findConnection(modulator, target, amount);
}

int ModulationDatabase::getNumConnections()
{
    QZ::GP::CriticalSectionLocker lock(m_aLock);
    size_t count = 0;
    // Counts target and modulator pairs: a target with two sources and another with one give 3.
    for (const auto& entry : m_aMatrix)
        count += entry.second.size();
    return static_cast<int>(count);
}

void ModulationDatabase::removeConnectionsToTarget(COMP::ParameterBase* target)
{
    int present = 0;
    {
        // This scope ends before the commands below start, since they need the undo lock before
        // this one.
        QZ::GP::CriticalSectionLocker lock(m_aLock);
        const auto entry = m_aMatrix.find(target);
        present = entry != m_aMatrix.end() ? static_cast<int>(entry->second.size()) : 0;
    }
    if (present > 0) {
        // Groups the single removals into one undo step.
        QZ::PM::TransactionHelper transaction(this, "Remove Connections to Modulation Target");
        // Each removal takes one connection away; the count bounds the loop.
        for (int i = 0; i < present; ++i) {
            COMP::Modulator* first = nullptr;
            {
                QZ::GP::CriticalSectionLocker lock(m_aLock);
                const auto entry = m_aMatrix.find(target);
                if (entry == m_aMatrix.end())
                    break;
                // Taking begin() relies on the rule that a target without connections has no
                // entry; removeModulationConnection keeps it by erasing the entry with its last
                // connection.
                first = entry->second.begin()->first;
            }
            // Runs after the inner scope has released the lock. The removal changes the map, so
            // the next pass looks the target up afresh instead of keeping an iterator.
            setModulationConnection(first, target, 0.0f);
        }
        resetOffset(target);
    }
    onEditBufferChanged();
}

void ModulationDatabase::removeModulationConnections(COMP::Modulator* modulator)
{
    // The total is only an upper bound that keeps the loop finite. With five connections in all
    // and two from this modulator, two passes remove them and the third finds no target and stops.
    for (int left = getNumConnections(); left > 0; --left) {
        COMP::ParameterBase* target = findTargetOf(modulator);
        if (target == nullptr)
            break;
        // Made inside the loop, so each connection becomes its own undo step.
        QZ::PM::TransactionHelper transaction(this, "remove connection");
        setModulationConnection(modulator, target, 0.0f);
    }
}

void ModulationDatabase::clear()
{
    if (getUndoBuffer() == nullptr) {
        // The swap leaves the old connections in this local, which drops them when the scope ends;
        // swapMatrix still needs them there to reset the offsets.
        ModulationMatrix empty;
        swapMatrix(empty);
        return;
    }
    addTheCommand(new ClearMatrixAction(this), eRackControlEdit);
}

void ModulationDatabase::internalSetModulationConnection(COMP::Modulator* modulator, COMP::ParameterBase* target,
                                                         float amount)
{
    // Tested again because this method can be called without passing through
    // setModulationConnection. A NaN would otherwise fail the comparison below and remove the
    // connection.
    if (!std::isfinite(amount))
        return;
    {
        QZ::GP::CriticalSectionLocker lock(m_aLock);
        // The magnitude counts, so negative amounts are kept: -0.5 is stored, 0.000001 removes.
        // Only the storing branch uses operator[], which creates the target's entry on demand.
        if (std::fabs(amount) > kSmallestAmount)
            m_aMatrix[target][modulator] = amount;
        else
            removeModulationConnection(modulator, target);
    }
    onEditBufferChanged();
}

void ModulationDatabase::removeModulationConnection(COMP::Modulator* modulator, COMP::ParameterBase* target)
{
    QZ::GP::CriticalSectionLocker lock(m_aLock);
    // Done under the lock, so the audio thread cannot write the offset between the reset and the
    // erase. If other sources remain, the next fireModulations sees their sum differ from 0 and
    // sets it again.
    resetOffset(target);
    const auto entry = m_aMatrix.find(target);
    // Nothing to erase is no error, so setting an absent connection to 0 is harmless.
    if (entry == m_aMatrix.end() || entry->second.erase(modulator) == 0)
        return;
    // Drops the emptied entry, as fireModulations visits entries only and
    // removeConnectionsToTarget expects each to hold a connection.
    if (entry->second.empty())
        m_aMatrix.erase(entry);
    onEditBufferChanged();
}

// ---- run time

void ModulationDatabase::fireModulations()
{
    // Never wait on the audio thread: an edit in progress holds the lock, and
    // this period keeps the offsets of the last one.
    if (!m_aLock.tryEnter())
        return;
    // The lock is held for the whole walk, so an editing thread waits until every target is done.
    for (const auto& [target, connections] : m_aMatrix) {
        // Amounts 0.5 and -0.25 with source values 0.8 and 1.0 give 0.4 - 0.25 = 0.15. The sum is
        // not clamped here.
        float sum = 0.0f;
        for (const auto& [modulator, amount] : connections) {
            const COMP::Component* owner = modulator->getOwnerComponent();
            sum += owner != nullptr && owner->isSuspended() ? 0.0f : amount * modulator->getValue();
        }
        // Comparing with the offset already set spares the engine and the panels an update in
        // periods where nothing moved.
        const float offset = target->getModulationOffset();
        // An unordered comparison (a NaN) counts as no change.
        if (sum < offset || sum > offset) {
            target->setModulationOffset(sum);
            target->sendValueToAudioEngine();
            target->setChangeMask(0xFFFFFFFFu);
        }
    }
    // The lock was entered by hand, so a new early exit from the loops above would have to leave
    // it as well.
    m_aLock.leave();
}

void ModulationDatabase::onModulatorSuspended(COMP::Modulator* modulator)
{
    QZ::GP::CriticalSectionLocker lock(m_aLock);
    // The connections stay in the matrix; only the offsets go to 0 at once. The next
    // fireModulations restores the share of each target's other sources, and a suspended owner
    // adds 0 there.
    for (const auto& [target, connections] : m_aMatrix) {
        if (connections.count(modulator) == 0)
            continue;
        resetOffset(target);
        onEditBufferChanged();
    }
}

void ModulationDatabase::onEditBufferChanged()
{
    // Each link in the chain may be absent; without a database there is no edit buffer to mark.
    if (COMP::DatabaseLink* link = COMP::DatabaseLink::of(getDatabasePtr()))
        if (COMP::SoundDatabaseLink* sound = link->getSoundDatabase())
            sound->markEditBufferModified();
}

void ModulationDatabase::resetOffset(COMP::ParameterBase* target)
{
    // The offset is set before the value is sent, so that what is sent can already reflect it.
    target->setModulationOffset(0.0f);
    target->sendValueToAudioEngine();
    target->setChangeMask(0xFFFFFFFFu);
}

void ModulationDatabase::swapMatrix(ModulationMatrix& other)
{
    QZ::GP::CriticalSectionLocker lock(m_aLock);
    // From here on other holds the former connections. Targets present in both matrices are left
    // to fireModulations, which moves them to their new sum. A second call with the same argument
    // swaps the old matrix back.
    m_aMatrix.swap(other);
    // A target that left the matrix is no longer visited by the audio
    // thread, so its offset is taken back here.
    for (const auto& entry : other)
        if (m_aMatrix.count(entry.first) == 0)
            resetOffset(entry.first);
    onEditBufferChanged();
}

COMP::ParameterBase* ModulationDatabase::findTargetOf(COMP::Modulator* modulator)
{
    QZ::GP::CriticalSectionLocker lock(m_aLock);
    // Targets come in address order, so which one is found first has no musical meaning; callers
    // may only rely on getting one while any is left.
    for (const auto& [target, connections] : m_aMatrix)
        if (connections.count(modulator) != 0)
            return target;
    return nullptr;
}

// ---- the section in the state chunk

void ModulationDatabase::save(QZ::GP::Stream& stream)
{
    // The rack is blocked for reading before the matrix lock is taken, the
    // order the edit commands take them in.
    Database* database = getDatabasePtr();
    // Declared before the matrix lock and therefore destroyed after it, which keeps the two
    // nested.
    AUDIO::RackBlocker blocker;
    if (AUDIO::Rack* audioRack = database != nullptr ? database->getAudioRack() : nullptr)
        audioRack->block(blocker, eRackViewAccess);
    QZ::GP::CriticalSectionLocker lock(m_aLock);
    // Written ahead of the block, because load reads it before it opens the block.
    stream.writeS32(kSectionVersion);
    ChunkBlockWrite block(&stream, kBlockItemVersion);
    // The number of connections, not of targets, since each connection gets a record of its own.
    int32_t count = 0;
    for (const auto& entry : m_aMatrix)
        count += static_cast<int32_t>(entry.second.size());
    block << count;
    stream.writeS32(kRecordVersion);
    for (auto target = m_aMatrix.cbegin(); target != m_aMatrix.cend(); ++target)
        saveModulationConnection(stream, target);
    block.endBlockWrite();
}

void ModulationDatabase::saveModulationConnection(QZ::GP::Stream& stream, ModulationMatrix::const_iterator target)
{
    Rack* rack = rackModelOf(getDatabasePtr());
    if (rack == nullptr)
        return;
    COMP::ParameterBase* parameter = target->first;
    const COMP::Component* targetComponent = parameter->getComponent();
    for (const auto& [modulator, amount] : target->second) {
        const COMP::Component* owner = modulator->getOwnerComponent();
        ChunkBlockWrite record(&stream, kBlockItemVersion);
        // A pointer means nothing in a later session, so a component is stored as its occurrence
        // number together with its table ID. A missing component is written as -1 and 0.
        record << static_cast<int32_t>(owner != nullptr ? rack->getOccurrenceNumber(owner) : -1);
        record << static_cast<uint32_t>(owner != nullptr ? owner->getComponentsTableID() : 0);
        record << modulator->getID();
        record << static_cast<int32_t>(targetComponent != nullptr ? rack->getOccurrenceNumber(targetComponent) : -1);
        record << static_cast<uint32_t>(targetComponent != nullptr ? targetComponent->getComponentsTableID() : 0);
        record << std::string(parameter->getShortID() != nullptr ? parameter->getShortID() : "");
        // Fills the reserved field that the reader expects from record version 2 on; removing it
        // would shift the amount.
        record << 0.0f;
        record << amount;
        record.endBlockWrite();
    }
}

// The records become connections through undoable commands, which take the
// undo lock and then the matrix lock; so the load holds no lock itself.
void ModulationDatabase::load(QZ::GP::Stream& stream)
{
    const int32_t version = stream.readS32();
    // A section of another version is skipped whole: its block says where it ends.
    ChunkBlockRead block(&stream);
    // The block is opened before this test so that ending it can carry the stream past the unread
    // content.
    if (version != kSectionVersion) {
        block.endBlockRead();
        return;
    }
    int32_t count = 0;
    block >> count;
    const int32_t recordVersion = stream.readS32();
    block.checkReadState();
    // A count of 0 or less reads no records. The matrix is not emptied first, so existing
    // connections stay unless a record sets the same pair.
    for (int32_t i = 0; i < count; ++i)
        loadModulationConnection(stream, recordVersion);
    block.endBlockRead();
}

void ModulationDatabase::loadModulationConnection(QZ::GP::Stream& stream, int32_t recordVersion)
{
    if (recordVersion <= 0)
        return;
    ChunkBlockRead record(&stream);
    int32_t ownerPlace = -1;
    uint32_t ownerType = 0;
    std::string modulatorKey;
    int32_t targetPlace = -1;
    uint32_t targetType = 0;
    std::string parameterKey;
    float reserved = 0.0f;
    float amount = 0.0f;
    record >> ownerPlace;
    record >> ownerType;
    record >> modulatorKey;
    record >> targetPlace;
    record >> targetType;
    record >> parameterKey;
    // Version 1 records have no such field; reading it there would swallow the amount.
    if (recordVersion >= 2)
        record >> reserved;
    record >> amount;
    // The record is read to its end before anything is looked up, so a connection that cannot be
    // resolved is dropped without disturbing the next record.
    record.endBlockRead();

    Rack* rack = rackModelOf(getDatabasePtr());
    if (rack == nullptr)
        return;
    // Versions 1 and 2 stored rack positions, later ones occurrence numbers.
    const auto find = [rack, recordVersion](int32_t place, uint32_t type) -> COMP::Component* {
        const auto table = static_cast<ComponentsTable>(type);
        if (recordVersion >= 3)
            return rack->findOccurrence(table, place);
        // An old position may no longer fit exactly, so the search goes one way from it and then
        // the other.
        COMP::Component* below = rack->findComponentAtOrBelow(place, table);
        return below != nullptr ? below : rack->findComponentAtOrBefore(place, table);
    };
    COMP::Component* owner = find(ownerPlace, ownerType);
    COMP::Component* targetComponent = find(targetPlace, targetType);
    if (owner == nullptr || targetComponent == nullptr || targetComponent->getAudio() == nullptr)
        return;
    // Versions up to 3 named modulator and parameter by display name, later
    // ones by ID.
    const bool byID = recordVersion >= kRecordVersion;
    // With kRecordVersion at 4, a version 3 record finds its components by occurrence number but
    // still its modulator and parameter by name.
    COMP::Modulator* modulator = byID ? findModulatorByID(modulatorKey, owner) : findModulator(modulatorKey, owner);
    COMP::ComponentAudio* audio = targetComponent->getAudio();
    COMP::ParameterBase* parameter = byID ? audio->findParameterByID(parameterKey.c_str())
                                          : audio->findParameterByName(parameterKey.c_str());
    if (modulator != nullptr && parameter != nullptr)
        setModulationConnection(modulator, parameter, amount);
}

} // namespace QZ::VANE::DB
