/*
 * Creates the noise gate's audio unit, a new one per call.
 */
#include "src/components/NoiseGate/NoiseGate_COMP.h"

#include "src/components/NoiseGate/NoiseGateAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* NoiseGate::createAudio() { return new NoiseGateAU(); }

} // namespace QZ::VANE::COMP
