// Moves a component with its group (a split's parts up to its Mix part, or
// its implicit sub-components) before an anchor. Every traversal (do, undo,
// redo) does the same: it moves the group and records the group's old
// successor as the new anchor, so each traversal takes back the one before.
#pragma once

#include "src/pm/Undo/UndoCommand_PM.h"

namespace QZ::VANE::COMP {
class Component;
}

namespace QZ::VANE::DB {

class Rack;

class MoveComponent : public QZ::PM::UndoCommand {
public:
    MoveComponent(Rack* rack, COMP::Component* component, COMP::Component* anchor)
        : m_pRack(rack), m_pComponent(component), m_pAnchor(anchor)
    {
    }

    bool traverseCommand(bool forward, eCommand what) override;

private:
    Rack* m_pRack;
    COMP::Component* m_pComponent;
    COMP::Component* m_pAnchor;
};

} // namespace QZ::VANE::DB
