/*
 * Ties the form's control numbers to parameters by name, so the strings must match exactly.
 */
#include "src/components/Modulators/AmpFollower/AmpFollowerMidUI_COMP.h"

namespace QZ::VANE::COMP {

void AmpFollowerMidUI::registerParameterControls()
{
    ComponentUI::registerParameterControls();
    connectPollers({{55, "Volume"}, {54, "Offset"}, {84, "Attack"}, {85, "Decay"}});
}

} // namespace QZ::VANE::COMP
