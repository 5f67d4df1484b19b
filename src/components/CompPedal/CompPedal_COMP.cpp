/*
 * Creates the compressor's audio unit; CompPedalPanels_COMP.cpp defines the panel factories.
 */
#include "src/components/CompPedal/CompPedal_COMP.h"

#include "src/components/CompPedal/CompPedalAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* CompPedal::createAudio() { return new CompPedalAU(); }

} // namespace QZ::VANE::COMP
