/*
 * Creates the head deck's audio unit and its two panels; no pointer to them is kept here, so
 * ownership passes to the caller.
 */
#include "src/components/TapeDeck1/TapeDeck1_COMP.h"

#include "src/components/TapeDeck1/TapeDeck1MidUI_COMP.h"
#include "src/components/TapeDeck1/TapeDeck1SmallUI_COMP.h"

#include "src/components/TapeDeck1/TapeDeck1AU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* TapeDeck1::createAudio() { return new TapeDeck1AU(); }
ComponentUI* TapeDeck1::createSmallUI() { return new TapeDeck1SmallUI(); }
ComponentUI* TapeDeck1::createMidUI() { return new TapeDeck1MidUI(); }

} // namespace QZ::VANE::COMP
