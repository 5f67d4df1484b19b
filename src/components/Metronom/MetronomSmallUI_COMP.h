// The metronome's small panel (form 28): the beat number, the switch to the
// full panel and the hide switch.
#pragma once

#include "src/components/Framework/ComponentUI_COMP.h"

namespace QZ::VANE::COMP {

class MetronomAU;

class MetronomSmallUI : public ComponentUI {
public:
    static constexpr unsigned kBeat = 5;
    static constexpr unsigned kHide = 12;

    bool onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data) override;
    bool fillContextMenu(QZ::XGL::PopupMenuControl& menu, const QZ::GP::Point& point) override;
    bool onContextMenuCommand(const std::list<int>& path, const QZ::XGL::PopupMenuControl& menu) override;
    int getSwitchToMidViewID() const override { return 1; }
    bool onTimer(unsigned timerID) override;

    // Both panels: the metronome's audio unit (null without a component)
    // and the rack view's switch of its visibility.
    static MetronomAU* audioOf(const ComponentUI& panel);
    static void switchMetronomVisibility(ComponentUI& panel);

private:
    int m_nLastBeat = 1;
};

} // namespace QZ::VANE::COMP
