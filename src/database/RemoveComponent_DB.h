// Takes a component out of the rack model's chain; undoing puts it back
// before the successor it had.
#pragma once

#include "src/database/ManipulateRack_DB.h"

namespace QZ::VANE::DB {

class RemoveComponent : public ManipulateRack {
public:
    RemoveComponent(Rack* rack, COMP::Component* component) : ManipulateRack(rack, component, nullptr) {}

    bool traverseCommand(bool forward, eCommand) override
    {
        doAction(!forward);
        return true;
    }
};

} // namespace QZ::VANE::DB
