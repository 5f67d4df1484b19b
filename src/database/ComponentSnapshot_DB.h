// Keeps a component's state across a load: the first traversal records the
// state before the load that follows it; every later one exchanges the
// current and the recorded state, so undoing a load gives every component
// its state back.
#pragma once

#include "src/pm/Undo/UndoCommand_PM.h"

#include <memory>

namespace QZ::GP {
class MemoryStream;
}
namespace QZ::VANE::COMP {
class Component;
}

namespace QZ::VANE::DB {

class ComponentSnapshot : public QZ::PM::UndoCommand {
public:
    explicit ComponentSnapshot(COMP::Component* component);
    ~ComponentSnapshot() override;

    bool traverseCommand(bool forward, eCommand what) override;
    bool implDeInit() override;

private:
    COMP::Component* m_pComponent;
    std::unique_ptr<QZ::GP::MemoryStream> m_pSaved;
};

} // namespace QZ::VANE::DB
