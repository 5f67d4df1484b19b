// The modulation matrix as the audio engine uses it: applied once per
// control period on the audio thread, cleared when a state is loaded. It also
// keeps the framework's modulators.
#pragma once

#include "src/components/Framework/DatabaseLink_COMP.h"

namespace QZ::VANE::DB {

class ModulationDatabase : public COMP::ModulationLink {
public:
    // Audio thread: adds every connection's modulator value times amount to
    // its target parameter.
    virtual void fireModulations() = 0;
    // Removes every modulation connection (undoably).
    virtual void clear() = 0;
};

} // namespace QZ::VANE::DB
