#include "src/components/Modulators/StepSequencer2/StepSequencer2_COMP.h"

#include "src/components/Modulators/StepSequencer2/StepSequencer2AU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* StepSequencer2::createAudio() { return new StepSequencer2AU(); }

} // namespace QZ::VANE::COMP
