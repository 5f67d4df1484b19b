/*
 * Binds the loop options on top of the shared controls, calling ComponentUI directly rather than
 * the mid panel's version, so Beat and Beat Lamp are listed here again.
 */
#include "src/components/LoopStation/LoopStationBigUI_COMP.h"

namespace QZ::VANE::COMP {

void LoopStationBigUI::registerParameterControls()
{
    ComponentUI::registerParameterControls();
    bindCommonControls();
    for (const auto& [id, name] :
         {std::pair<unsigned, const char*>{52, "Reverse"}, {53, "Multiply Overdub"}, {55, "Sync"},
          {57, "Auto Start Record"}, {15, "Record Pan"}, {56, "Loop Select"}, {23, "Beat Lamp"}, {108, "Beat"}})
        connectPoller(id, name);
}

} // namespace QZ::VANE::COMP
