/*
 * Supplies the audio half of the rack component: each call returns a fresh EnsembleAU.
 */
#include "src/components/Ensemble/Ensemble_COMP.h"

#include "src/components/Ensemble/EnsembleAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* Ensemble::createAudio()
{
    return new EnsembleAU();
}

} // namespace QZ::VANE::COMP
