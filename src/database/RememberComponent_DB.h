// Makes the undo history the owner of a newly configured component: when the
// step that created it is undone and then discarded, the component goes to
// the registry for deferred deletion.
#pragma once

#include "src/pm/Undo/UndoCommand_PM.h"

namespace QZ::VANE::COMP {
class Component;
}

namespace QZ::VANE::DB {

class RememberComponent : public QZ::PM::UndoCommand {
public:
    explicit RememberComponent(COMP::Component* component) : m_pComponent(component) {}

    bool implDeInit() override;

private:
    COMP::Component* m_pComponent;
};

} // namespace QZ::VANE::DB
