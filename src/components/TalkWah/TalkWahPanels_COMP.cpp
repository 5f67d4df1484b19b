/*
 * Builds the three panel sizes of component 22000, a new one per factory call; mid is a
 * PedalSweepPanel on "Mouth", the others plain EffectPanels.
 */
#include "src/components/TalkWah/TalkWahPanels_COMP.h"

#include "src/components/TalkWah/TalkWah_COMP.h"

namespace QZ::VANE::COMP {

TalkWahSmallUI::TalkWahSmallUI()
    : EffectPanel(22000, Component::eSmall)
{
}

TalkWahMidUI::TalkWahMidUI()
    : PedalSweepPanel(22000, "Mouth")
{
}

TalkWahBigUI::TalkWahBigUI()
    : EffectPanel(22000, Component::eBig)
{
}

ComponentUI* TalkWah::createSmallUI() { return new TalkWahSmallUI(); }

ComponentUI* TalkWah::createMidUI() { return new TalkWahMidUI(); }

ComponentUI* TalkWah::createBigUI() { return new TalkWahBigUI(); }

} // namespace QZ::VANE::COMP
