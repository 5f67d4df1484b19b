#include "src/components/Modulators/LFO/LFO_COMP.h"

#include "src/components/Modulators/LFO/LFOAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* LFO::createAudio() { return new LFOAU(); }

} // namespace QZ::VANE::COMP
