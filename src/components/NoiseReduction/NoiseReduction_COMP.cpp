/*
 * Creates the noise reduction's audio unit, a new one for each call.
 */
#include "src/components/NoiseReduction/NoiseReduction_COMP.h"

#include "src/components/NoiseReduction/NoiseReductionAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* NoiseReduction::createAudio() { return new NoiseReductionAU(); }

} // namespace QZ::VANE::COMP
