/*
 * Turns the big view into the mid view on request and on load.
 */
#include "src/components/Framework/NoBigViewComponent_COMP.h"

namespace QZ::VANE::COMP {

void NoBigViewComponent::setViewMode(eViewMode mode)
{
    Component::setViewMode(mode == eBig ? eMid : mode);
}

void NoBigViewComponent::load(QZ::GP::Stream& stream)
{
    Component::load(stream);
    // Taken first, so the last call can set it again after the detour through eMid.
    const eViewMode shown = getViewMode();
    if (getStoredViewMode() == eBig) {
        initViewMode(eMid);
        storeViewMode();
    }
    initViewMode(shown == eBig ? eMid : shown);
}

} // namespace QZ::VANE::COMP
