/*
 * Supplies the preset volume component with its audio unit, a new one per call.
 */
#include "src/components/PresetVolume/PresetVolumeComponent_COMP.h"

#include "src/components/PresetVolume/PresetVolumeComponentAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* PresetVolumeComponent::createAudio() { return new PresetVolumeComponentAU(); }

} // namespace QZ::VANE::COMP
