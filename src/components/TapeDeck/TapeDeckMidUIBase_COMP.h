// What the mid panels of both tape decks share (forms 415 and 445): the
// transport and loop bindings, the file, time, loop zone and level
// displays, the file buttons, hiding the deck and audio files dropped on
// the panel. The head deck adds its tempo, transpose and tune controls;
// the tail deck its transfer to the head deck.
#pragma once

#include "src/components/Framework/ComponentUI_COMP.h"

#include <string>

namespace QZ::GP {
class FileName;
}

namespace QZ::VANE::COMP {

class TapeDeckBase;

class TapeDeckMidUIBase : public ComponentUI {
public:
    static constexpr unsigned kFocus = 2;
    static constexpr unsigned kOpen = 7;
    static constexpr unsigned kNewFile = 17;
    static constexpr unsigned kSave = 18;
    static constexpr unsigned kCurrentTime = 23;
    static constexpr unsigned kHide = 31;
    static constexpr unsigned kZone = 50;
    static constexpr unsigned kLeftMeter = 51;
    static constexpr unsigned kRightMeter = 52;
    static constexpr unsigned kTotalTime = 54;
    static constexpr unsigned kFileName = 58;
    static constexpr unsigned kEndMarker = 61;
    static constexpr unsigned kStartMarker = 65;
    static constexpr unsigned kNotArmed = 77;

    bool init() override;
    void registerParameterControls() override;
    bool onTimer(unsigned timerID) override;
    void onParameterChanged(ParameterBase* parameter) override;
    bool onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data) override;
    bool fillContextMenu(QZ::XGL::PopupMenuControl& menu, const QZ::GP::Point& point) override;
    bool onContextMenuCommand(const std::list<int>& path, const QZ::XGL::PopupMenuControl& menu) override;
    int getSwitchToSmallViewID() const override { return 32; }
    bool onDragDropRequest(QZ::UIA::DragDropRequestEventData* data) override;
    bool onDragDropReceive(QZ::UIA::DragDropReceiveEventData* data) override;
    bool onDragDropFinished(QZ::UIA::DragDropFinishedEventData*) override { return false; }

    void updateLevelMeters();
    void updateDisplays();
    void updateLables();

    // Opens the first audio file of a drop in the panel's deck.
    static bool receiveDrop(ComponentUI& panel, QZ::UIA::DragDropReceiveEventData* data);
    // The engine of the panel's deck under the caller's blocker; null
    // without a component.
    static TapeDeckBase* deckOf(ComponentUI& panel, QZ::VANE::AUDIO::RackBlocker& blocker);

protected:
    // The head deck's "Insert Position" or the tail deck's "Sync To Master"
    // on switches 104 and 105.
    virtual const char* getLinkParameter() const = 0;
    // The rack view's switch of this deck's visibility.
    virtual void switchVisibility() = 0;

private:
    // The file label's text for the deck's file.
    std::string fileText();

    std::string m_strShownFile;
};

} // namespace QZ::VANE::COMP
