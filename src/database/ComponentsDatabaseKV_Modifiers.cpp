// Category "Modifiers" of the component registry: the modulation sources.
//
// How a type joins: every row below is one component type, in the order of
// the category's icons in the component box. A new type adds its header
// here and its row; nothing else changes. A class with a static getName() gives its display name through it, so that
// component and registry show the same name.

#include "src/components/Modulators/AmpFollower/AmpFollower_COMP.h"
#include "src/components/Modulators/LFO/LFO_COMP.h"
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelope_COMP.h"
#include "src/components/Modulators/StepSequencer/StepSequencer_COMP.h"
#include "src/components/Modulators/StepSequencer2/StepSequencer2_COMP.h"
#include "src/database/ComponentsDatabaseKV_DB.h"

namespace QZ::VANE::DB {

void ComponentsDatabaseKV::registerModifiers()
{
    add<COMP::LFO>(COMP::LFO::getName(), 59000, 376, 377, 375, 378, "Modifiers", "LFO.cid");
    add<COMP::MultiStepEnvelope>(COMP::MultiStepEnvelope::getName(), 57000, 364, 365, 363, 366, "Modifiers", "MultiStepEnvelope.cid");
    add<COMP::StepSequencer>(COMP::StepSequencer::getName(), 61000, 388, 389, 387, 390, "Modifiers", "Step Sequencer.cid");
    add<COMP::StepSequencer2>(COMP::StepSequencer2::getName(), 68000, 278, 279, 277, 280, "Modifiers", "Analog Sequencer.cid");
    add<COMP::AmpFollower>(COMP::AmpFollower::getName(), 58000, 370, 371, 369, 372, "Modifiers", "AmpFollower.cid");
}

} // namespace QZ::VANE::DB
