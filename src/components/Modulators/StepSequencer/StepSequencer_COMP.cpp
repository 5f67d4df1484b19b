#include "src/components/Modulators/StepSequencer/StepSequencer_COMP.h"

#include "src/components/Modulators/StepSequencer/StepSequencerAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* StepSequencer::createAudio() { return new StepSequencerAU(); }

} // namespace QZ::VANE::COMP
