/*
 * Creates the metronome's audio unit and its panels, with one panel class serving both the mid and
 * the big view.
 */
#include "src/components/Metronom/Metronom_COMP.h"

#include "src/components/Metronom/MetronomAU_COMP.h"
#include "src/components/Metronom/MetronomMidUI_COMP.h"
#include "src/components/Metronom/MetronomSmallUI_COMP.h"

namespace QZ::VANE::COMP {

Metronom::Metronom()
{
    // The mode must be set before storeViewMode stores it.
    initViewMode(eMid);
    storeViewMode();
}

ComponentAudio* Metronom::createAudio() { return new MetronomAU(); }
ComponentUI* Metronom::createSmallUI() { return new MetronomSmallUI(); }
ComponentUI* Metronom::createMidUI() { return new MetronomMidUI(); }
ComponentUI* Metronom::createBigUI() { return new MetronomMidUI(); }

} // namespace QZ::VANE::COMP
