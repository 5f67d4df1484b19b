// The real-time control part of an instance's database. It owns the three
// stores that tie controllers and modulation sources to parameters: host
// automation, the modulation matrix and the remote control database (with
// the abstract event layer). It is the one entry through which controller
// events from the audio class reach real-time control, the one place that
// removes everything tied to a leaving component or parameter, and the
// writer and reader of the real-time control section of the state chunk:
//
//   S32 version 1, then one chunk block (item version 1) holding the
//   modulation section followed by the remote-control section.
//
// Host automation has no section: its slots are rebuilt from the rack.
// The operations are virtual so that engine tests can stand in for it.
#pragma once

#include "src/components/Framework/DatabaseLink_COMP.h"
#include "src/database/DatabaseOwner_DB.h"
#include "src/database/ModulationDatabase_DB.h"
#include "src/database/RemoteControlDatabase_DB.h"

#include <cstdint>

namespace QZ::GP {
class Stream;
}
namespace QZ::VANE::AUDIO {
class Event;
}
namespace QZ::VANE::COMP {
class Component;
}

namespace QZ::VANE::DB {

class HostAutomationDB;

class RealTimeControlDB : public DatabaseOwner, public COMP::RealTimeControlLink {
public:
    static constexpr int32_t kSectionVersion = 1;

    // Builds the modulation and remote control databases; host automation
    // comes with init.
    RealTimeControlDB();
    // Deletes host automation, then the remote control and modulation
    // databases go.
    ~RealTimeControlDB() override;
    RealTimeControlDB(const RealTimeControlDB&) = delete;
    RealTimeControlDB& operator=(const RealTimeControlDB&) = delete;

    // Creates host automation (createHostAutomationDB).
    virtual void init();
    // Announces the database to host automation, the modulation and the
    // remote control databases, then assigns the host slots when the
    // database has an audio class (a host).
    void onDatabaseSet() override;
    // Saves the fixed remote connections.
    virtual void deInit();

    // The section; load holds the rack in mode 6 and skips the block of an
    // unknown version. A damaged block throws ChunkBlockError.
    virtual void save(QZ::GP::Stream& stream);
    virtual void load(QZ::GP::Stream& stream);

    // Host automation events to host automation, every other supported
    // event to the remote control database; unsupported ones are dropped.
    virtual void doEvent(const AUDIO::Event& event);
    // The main thread's share of real-time control, called from the main
    // thread or the instance's service thread (about 30 times a second, and
    // never from the audio thread): takes up the learns the event thread
    // recorded, making their pedals, assignments and undo commands.
    virtual void serviceMainThread();
    // Removes every connection whose target is the parameter: host
    // automation, modulation, remote control.
    void removeConnectionsToTarget(COMP::ParameterBase* parameter) override;
    // Removes every connection to the component's parameters and from its
    // modulators, and unregisters the modulators.
    virtual void onRemoveComponent(COMP::Component* component);

    virtual HostAutomationDB* getHostAutomationDB() { return m_pHostAutomationDB; }
    virtual ModulationDatabase* getModulationDB() { return &m_aModulationDB; }
    RemoteControlDatabase& getRemoteControlDB() { return m_aRemoteControlDB; }

    // The product's host automation.
    static HostAutomationDB* createHostAutomationDB();

private:
    HostAutomationDB* m_pHostAutomationDB = nullptr;
    ModulationDatabase m_aModulationDB;
    RemoteControlDatabase m_aRemoteControlDB;
};

} // namespace QZ::VANE::DB
