/*
 * Holds the zeros that unfed inputs point at while doBuffer runs.
 */
#include "src/components/Framework/SuspendResumeFadeHelper_COMP.h"

namespace QZ::VANE::COMP {

alignas(32) float SilenceBuffer::s_aSilence[128] = {};

} // namespace QZ::VANE::COMP
