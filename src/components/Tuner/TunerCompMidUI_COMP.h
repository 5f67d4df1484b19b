// The tuner's mid panel (form 19): the strobe with the note name, the
// naming style menu, the display choice and silent mode.
#pragma once

#include "src/components/Framework/ComponentUI_COMP.h"

namespace QZ::VANE::GUI {
class TunerStrobe;
}

namespace QZ::VANE::COMP {

class TunerCompMidUI : public ComponentUI {
public:
    static constexpr unsigned kNoteLabel = 1;
    static constexpr unsigned kStrobe = 3;
    static constexpr unsigned kNamingMenu = 4;
    static constexpr unsigned kHide = 12;

    bool onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data) override;
    bool init() override;
    void registerParameterControls() override;
    bool fillContextMenu(QZ::XGL::PopupMenuControl& menu, const QZ::GP::Point& point) override;
    bool onContextMenuCommand(const std::list<int>& path, const QZ::XGL::PopupMenuControl& menu) override;
    int getSwitchToSmallViewID() const override { return 7; }
    int getSwitchToBigViewID() const override { return 5; }

    QZ::VANE::GUI::TunerStrobe* getStrobe() const { return m_pStrobe; }

    // Both big panels share these: the strobe of the form with its panel
    // and note label, the naming style menu set to the component's mode,
    // and a choice in that menu stored in the component.
    static QZ::VANE::GUI::TunerStrobe* setUpStrobe(ComponentUI& panel, unsigned strobeID, unsigned menuID);
    static void chooseNaming(ComponentUI& panel, QZ::VANE::GUI::TunerStrobe* strobe, unsigned menuID);

private:
    QZ::VANE::GUI::TunerStrobe* m_pStrobe = nullptr; // owned by the form
};

} // namespace QZ::VANE::COMP
