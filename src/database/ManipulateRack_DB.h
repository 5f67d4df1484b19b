// The base of the commands that link a component into the rack model's chain
// or out of it. Each traversal changes the chain under a rack blocker in mode
// eRackStructureEdit, tells the component (about to insert, inserted, about
// to remove, removed) and lets the rack model recompile unless suppressed.
#pragma once

#include "src/pm/Undo/UndoCommand_PM.h"

namespace QZ::VANE::COMP {
class Component;
}

namespace QZ::VANE::DB {

class Rack;

class ManipulateRack : public QZ::PM::UndoCommand {
public:
    // anchor: the component before which c is inserted; null is the end.
    ManipulateRack(Rack* rack, COMP::Component* component, COMP::Component* anchor)
        : m_pAnchor(anchor), m_pComponent(component), m_pRack(rack)
    {
    }

    // Inserting links c before the anchor (at the append position when the
    // anchor has left the chain meanwhile); removing unlinks c and records
    // its successor as the anchor, so that inserting again puts it back.
    void doAction(bool insert);

    COMP::Component* getAnchor() const { return m_pAnchor; }

private:
    COMP::Component* m_pAnchor;
    COMP::Component* m_pComponent;
    Rack* m_pRack;
};

} // namespace QZ::VANE::DB
