// One half of the bracket around the commands of a rack edit. Performing a
// suppressing command or undoing a releasing one raises the rack model's
// suppression counter; the opposite lowers it, and when it reaches 0 the
// rack compiles. So an edit, and every undo or redo of it, compiles once.
#pragma once

#include "src/pm/Undo/UndoCommand_PM.h"

namespace QZ::VANE::DB {

class Rack;

class SurpressCompilation : public QZ::PM::UndoCommand {
public:
    SurpressCompilation(Rack* rack, bool suppress);

    bool traverseCommand(bool forward, eCommand what) override;

private:
    Rack* m_pRack;
    bool m_bSuppress;
};

} // namespace QZ::VANE::DB
