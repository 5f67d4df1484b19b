/*
 * Creates the modifier's engine part and its panels, a new object on each call that nothing here
 * keeps or deletes; the mid and the big view are separate instances of one panel class.
 */
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelope_COMP.h"
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelopeMidUI_COMP.h"

#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelopeAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* MultiStepEnvelope::createAudio() { return new MultiStepEnvelopeAU(); }

ComponentUI* MultiStepEnvelope::createSmallUI() { return new MultiStepEnvelopeSmallUI(); }
ComponentUI* MultiStepEnvelope::createMidUI() { return new MultiStepEnvelopeMidUI(); }
ComponentUI* MultiStepEnvelope::createBigUI() { return new MultiStepEnvelopeMidUI(); }

} // namespace QZ::VANE::COMP
