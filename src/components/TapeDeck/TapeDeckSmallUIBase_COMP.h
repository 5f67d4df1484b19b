// What the small panels of both tape decks share (forms 417 and 418): the
// switch to the mid panel, the hide switch and the hide entry, and audio
// files dropped on the strip.
#pragma once

#include "src/components/Framework/ComponentUI_COMP.h"

namespace QZ::VANE::COMP {

class TapeDeckSmallUIBase : public ComponentUI {
public:
    static constexpr unsigned kHide = 12;

    bool onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data) override;
    bool fillContextMenu(QZ::XGL::PopupMenuControl& menu, const QZ::GP::Point& point) override;
    bool onContextMenuCommand(const std::list<int>& path, const QZ::XGL::PopupMenuControl& menu) override;
    int getSwitchToMidViewID() const override { return 32; }
    bool onDragDropRequest(QZ::UIA::DragDropRequestEventData* data) override;
    bool onDragDropReceive(QZ::UIA::DragDropReceiveEventData* data) override;
    bool onDragDropFinished(QZ::UIA::DragDropFinishedEventData*) override { return false; }

protected:
    virtual void switchVisibility() = 0;
};

} // namespace QZ::VANE::COMP
