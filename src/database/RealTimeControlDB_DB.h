// The real-time control database as the Database and the rack use it: its
// life cycle and saved part, its host-automation and modulation parts, and
// the removal of a leaving component's connections. It is also the
// framework's real-time control neighbour.
#pragma once

#include "src/components/Framework/DatabaseLink_COMP.h"
#include "src/database/DatabaseOwner_DB.h"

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
class ModulationDatabase;

class RealTimeControlDB : public DatabaseOwner, public COMP::RealTimeControlLink {
public:
    virtual void init() = 0;
    virtual void deInit() = 0;
    virtual void save(QZ::GP::Stream& stream) = 0;
    virtual void load(QZ::GP::Stream& stream) = 0;
    // Routes a controller event (host MIDI, host automation, keyboard, foot
    // controllers) to host automation, learned assignments and the
    // controller layer; events it does not support are dropped.
    virtual void doEvent(const AUDIO::Event& event) = 0;
    // Removes every connection that targets one of the component's
    // parameters or comes from one of its modulators.
    virtual void onRemoveComponent(COMP::Component* component) = 0;
    virtual HostAutomationDB* getHostAutomationDB() = 0;
    virtual ModulationDatabase* getModulationDB() = 0;
};

} // namespace QZ::VANE::DB
