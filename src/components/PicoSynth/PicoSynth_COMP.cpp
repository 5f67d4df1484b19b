/*
 * Creates a new PicoSynthAU per call, keeping its header out of PicoSynth_COMP.h.
 */
#include "src/components/PicoSynth/PicoSynth_COMP.h"

#include "src/components/PicoSynth/PicoSynthAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* PicoSynth::createAudio()
{
    return new PicoSynthAU();
}

} // namespace QZ::VANE::COMP
