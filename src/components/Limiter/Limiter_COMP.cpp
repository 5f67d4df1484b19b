/*
 * Supplies the limiter's audio unit; the panel factories live in LimiterPanels_COMP.cpp.
 */
#include "src/components/Limiter/Limiter_COMP.h"

#include "src/components/Limiter/LimiterAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* Limiter::createAudio() { return new LimiterAU(); }

} // namespace QZ::VANE::COMP
