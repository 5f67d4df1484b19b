#include "src/components/TapeDeck1/TapeDeck1_COMP.h"

#include "src/components/TapeDeck1/TapeDeck1AU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* TapeDeck1::createAudio() { return new TapeDeck1AU(); }

} // namespace QZ::VANE::COMP
