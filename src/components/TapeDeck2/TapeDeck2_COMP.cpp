#include "src/components/TapeDeck2/TapeDeck2_COMP.h"

#include "src/components/TapeDeck2/TapeDeck2AU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* TapeDeck2::createAudio() { return new TapeDeck2AU(); }

} // namespace QZ::VANE::COMP
