/*
 * Redirects a small or big view without a form (ID 0) to the mid view, also after loading.
 */
#include "src/components/Framework/DrivePedalComponent_COMP.h"

namespace QZ::VANE::COMP {

Component::eViewMode DrivePedalComponent::viewWithPanel(uint32_t mode) const
{
    switch (mode) {
    case eSmall:
        return getSmallUIID() != 0 ? eSmall : eMid;
    case eBig:
        return getBigUIID() != 0 ? eBig : eMid;
    default:
        return eMid;
    }
}

void DrivePedalComponent::load(QZ::GP::Stream& stream)
{
    Component::load(stream);
    const eViewMode shown = viewWithPanel(getViewMode());
    // The stored mode passes through the current one, so the shown mode is put back last.
    initViewMode(viewWithPanel(getStoredViewMode()));
    storeViewMode();
    initViewMode(shown);
}

} // namespace QZ::VANE::COMP
