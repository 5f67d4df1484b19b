/*
 * Creates the tail deck's audio unit and its two panels; no pointer to them is kept here, so
 * ownership passes to the caller.
 */
#include "src/components/TapeDeck2/TapeDeck2_COMP.h"

#include "src/components/TapeDeck2/TapeDeck2MidUI_COMP.h"
#include "src/components/TapeDeck2/TapeDeck2SmallUI_COMP.h"

#include "src/components/TapeDeck2/TapeDeck2AU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* TapeDeck2::createAudio() { return new TapeDeck2AU(); }
ComponentUI* TapeDeck2::createSmallUI() { return new TapeDeck2SmallUI(); }
ComponentUI* TapeDeck2::createMidUI() { return new TapeDeck2MidUI(); }

} // namespace QZ::VANE::COMP
