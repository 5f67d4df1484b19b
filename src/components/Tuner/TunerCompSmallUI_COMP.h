// The tuner's small panel (form 184): a strip with the switch to the mid
// view and the hide switch.
#pragma once

#include "src/components/Framework/ComponentUI_COMP.h"

namespace QZ::VANE::COMP {

class TunerCompSmallUI : public ComponentUI {
public:
    static constexpr unsigned kHide = 12;

    bool onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data) override;
    bool fillContextMenu(QZ::XGL::PopupMenuControl& menu, const QZ::GP::Point& point) override;
    bool onContextMenuCommand(const std::list<int>& path, const QZ::XGL::PopupMenuControl& menu) override;
    int getSwitchToMidViewID() const override { return 1; }

    // Hides (or shows) the tuner in the rack view, which suspends it.
    static void switchTunerVisibility(ComponentUI& panel);
};

} // namespace QZ::VANE::COMP
