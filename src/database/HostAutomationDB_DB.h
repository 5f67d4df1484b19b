// Host automation as the audio engine uses it: the connections between the
// host's automation slots and the rack's parameters are dropped before the
// rack compiles and made again after the new call lists are active. It also
// receives the framework's reports of parameter changes.
#pragma once

#include "src/components/Framework/DatabaseLink_COMP.h"

namespace QZ::VANE::DB {

class HostAutomationDB : public COMP::HostAutomationLink {
public:
    // Removes every connection between slots and parameters.
    virtual void clearHostAutomationConnections() = 0;
    // Assigns the slots again to the automatable parameters of the rack.
    virtual void refreshHostAutomationConnections() = 0;
};

} // namespace QZ::VANE::DB
