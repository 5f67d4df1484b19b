/*
 * Creates the audio unit; the panel factories are defined with the panels.
 */
#include "src/components/VolumePedal/VolumePedal_COMP.h"

#include "src/components/VolumePedal/VolumePedalAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* VolumePedal::createAudio() { return new VolumePedalAU(); }

} // namespace QZ::VANE::COMP
