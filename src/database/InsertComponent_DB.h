// Links a component into the rack model's chain before an anchor (null: at
// the end); undoing takes it out again.
#pragma once

#include "src/database/ManipulateRack_DB.h"

namespace QZ::VANE::DB {

class InsertComponent : public ManipulateRack {
public:
    InsertComponent(Rack* rack, COMP::Component* component, COMP::Component* anchor)
        : ManipulateRack(rack, component, anchor)
    {
    }

    bool traverseCommand(bool forward, eCommand) override
    {
        doAction(forward);
        return true;
    }
};

} // namespace QZ::VANE::DB
