/*
 * Creates the analog sequencer's audio unit and its small and mid panels, a new object for each
 * call; the small one is the modifiers' shared panel.
 */
#include "src/components/Modulators/StepSequencer2/StepSequencer2_COMP.h"
#include "src/components/Modulators/StepSequencer2/StepSequencer2MidUI_COMP.h"

#include "src/components/Modulators/StepSequencer2/StepSequencer2AU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* StepSequencer2::createAudio() { return new StepSequencer2AU(); }

ComponentUI* StepSequencer2::createSmallUI() { return new StepSequencer2SmallUI(); }
ComponentUI* StepSequencer2::createMidUI() { return new StepSequencer2MidUI(); }

} // namespace QZ::VANE::COMP
