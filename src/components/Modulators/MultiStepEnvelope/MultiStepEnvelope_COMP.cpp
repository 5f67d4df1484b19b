#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelope_COMP.h"

#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelopeAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* MultiStepEnvelope::createAudio() { return new MultiStepEnvelopeAU(); }

} // namespace QZ::VANE::COMP
