/*
 * Passes the database, events, removals and saved state on to the host automation, modulation and
 * remote control stores. Host automation is held by pointer and is null until init has run, so its
 * uses here check for it; the other two are plain members. For host slots to be assigned, init has
 * to come before onDatabaseSet. The modulation and remote control stores share one stream section,
 * which save and load must walk in the same order.
 */
#include "src/database/RealTimeControlDB_DB.h"

#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/database/ABAutomationEvent_AUDIO.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/HostAutomationDBKV_DB.h"
#include "src/database/Rack_AUDIO.h"
#include "src/database/RackBlocker_AUDIO.h"

namespace QZ::VANE::DB {

RealTimeControlDB::RealTimeControlDB() = default;

RealTimeControlDB::~RealTimeControlDB()
{
    // Deleted here, where the class is complete; the header only declares it. Without init the
    // pointer is null and this does nothing.
    delete m_pHostAutomationDB;
}

HostAutomationDB* RealTimeControlDB::createHostAutomationDB()
{
    return new HostAutomationDBKV();
}

void RealTimeControlDB::init()
{
    // A repeated call keeps the existing store and its connections.
    if (m_pHostAutomationDB == nullptr)
        m_pHostAutomationDB = createHostAutomationDB();
}

void RealTimeControlDB::onDatabaseSet()
{
    if (m_pHostAutomationDB != nullptr)
        announceDatabase(m_pHostAutomationDB);
    announceDatabase(m_aModulationDB);
    announceDatabase(m_aRemoteControlDB);
    // Only a database with an audio class has a host to publish slots to:
    // the staging database that checks a state chunk numbers none (numbering
    // builds a sample component of every type), so its components connect
    // to no slot, as no host could reach them anyway.
    const Database* database = getDatabasePtr();
    if (m_pHostAutomationDB != nullptr && database != nullptr && database->getIInstrument() != nullptr)
        m_pHostAutomationDB->setupHostAutomatableParameters();
}

void RealTimeControlDB::deInit()
{
    m_aRemoteControlDB.deInit();
}

void RealTimeControlDB::doEvent(const AUDIO::Event& event)
{
    if (!event.isSupported())
        return;
    if (event.getEventType() == AUDIO::eABAutomationEvent) {
        if (m_pHostAutomationDB != nullptr)
            m_pHostAutomationDB->doEvent(static_cast<const AUDIO::ABAutomationEvent&>(event));
        // Host automation events end here even when there is no store for them, so they do not
        // reach remote control.
        return;
    }
    m_aRemoteControlDB.doEvent(event);
}

void RealTimeControlDB::serviceMainThread()
{
    m_aRemoteControlDB.takeUpLearns();
}

void RealTimeControlDB::removeConnectionsToTarget(COMP::ParameterBase* parameter)
{
    if (m_pHostAutomationDB != nullptr)
        m_pHostAutomationDB->removeConnectionsToTarget(parameter);
    m_aModulationDB.removeConnectionsToTarget(parameter);
    m_aRemoteControlDB.removeConnectionsToTarget(parameter);
}

void RealTimeControlDB::onRemoveComponent(COMP::Component* component)
{
    if (component == nullptr || !component->hasAudio())
        return;
    COMP::ComponentAudio* audio = component->getAudio();
    for (const auto& [name, parameter] : audio->getParameterCollection())
        removeConnectionsToTarget(parameter);
    // The loop above removed what points at this component. Its modulators may also drive
    // parameters of other components, so those connections are removed by source, before the
    // modulator is unregistered.
    for (COMP::Modulator* modulator : audio->getModulators()) {
        m_aModulationDB.removeModulationConnections(modulator);
        m_aModulationDB.removeModulator(modulator);
    }
}

void RealTimeControlDB::save(QZ::GP::Stream& stream)
{
    // The version stands before the block, so load knows it before it decides whether to read the
    // contents.
    stream.writeS32(kSectionVersion);
    ChunkBlockWrite block(&stream, 1);
    m_aModulationDB.save(stream);
    m_aRemoteControlDB.save(stream);
    block.endBlockWrite();
}

void RealTimeControlDB::load(QZ::GP::Stream& stream)
{
    // Declared ahead of the first read so that it lives until load returns or throws. Without a
    // database or rack, loading goes on with nothing blocked.
    AUDIO::RackBlocker blocker;
    Database* database = getDatabasePtr();
    if (AUDIO::Rack* rack = database != nullptr ? database->getAudioRack() : nullptr)
        rack->block(blocker, eRackControlEdit);
    const int32_t version = stream.readS32();
    ChunkBlockRead block(&stream);
    // With version 2, for example, neither store's load runs and both keep what they held.
    if (version == kSectionVersion) {
        m_aModulationDB.load(stream);
        m_aRemoteControlDB.load(stream);
    }
    // An unknown version is skipped by its block's length.
    block.endBlockRead();
}

} // namespace QZ::VANE::DB
