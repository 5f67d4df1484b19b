/*
 * Creates the step sequencer's audio unit and its three panels, each call returning a new object
 * that is not kept here, so the caller has to take charge of it.
 */
#include "src/components/Modulators/StepSequencer/StepSequencer_COMP.h"
#include "src/components/Modulators/StepSequencer/StepSequencerMidUI_COMP.h"

#include "src/components/Modulators/StepSequencer/StepSequencerAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* StepSequencer::createAudio() { return new StepSequencerAU(); }

ComponentUI* StepSequencer::createSmallUI() { return new StepSequencerSmallUI(); }
ComponentUI* StepSequencer::createMidUI() { return new StepSequencerMidUI(); }
ComponentUI* StepSequencer::createBigUI() { return new StepSequencerBigUI(); }

} // namespace QZ::VANE::COMP
