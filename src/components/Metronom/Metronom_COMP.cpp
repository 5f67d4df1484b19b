#include "src/components/Metronom/Metronom_COMP.h"

#include "src/components/Metronom/MetronomAU_COMP.h"

namespace QZ::VANE::COMP {

Metronom::Metronom()
{
    initViewMode(eMid);
    storeViewMode();
}

ComponentAudio* Metronom::createAudio() { return new MetronomAU(); }

} // namespace QZ::VANE::COMP
