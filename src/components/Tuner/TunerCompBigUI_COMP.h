// The tuner's big panel (form 176): the strobe with note, cents and the
// sharp and flat indicators, the naming style, the display choice, silent
// mode, and the reference tone (fork, pitch steps, drop, reference).
#pragma once

#include "src/components/Framework/ComponentUI_COMP.h"

namespace QZ::VANE::GUI {
class TunerStrobe;
}

namespace QZ::VANE::COMP {

class TunerCompBigUI : public ComponentUI {
public:
    static constexpr unsigned kStrobe = 4;
    static constexpr unsigned kNamingMenu = 9;
    static constexpr unsigned kCentsLabel = 10;
    static constexpr unsigned kFlat = 14;
    static constexpr unsigned kInTune = 15;
    static constexpr unsigned kSharp = 20;
    static constexpr unsigned kHide = 40;
    static constexpr unsigned kToneUp = 106;
    static constexpr unsigned kToneDown = 107;

    bool onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data) override;
    bool init() override;
    void registerParameterControls() override;
    bool fillContextMenu(QZ::XGL::PopupMenuControl& menu, const QZ::GP::Point& point) override;
    bool onContextMenuCommand(const std::list<int>& path, const QZ::XGL::PopupMenuControl& menu) override;
    int getSwitchToMidViewID() const override { return 5; }

    // One semitone of the reference tone, undoable.
    void doTuneStep(int step);
    QZ::VANE::GUI::TunerStrobe* getStrobe() const { return m_pStrobe; }

private:
    QZ::VANE::GUI::TunerStrobe* m_pStrobe = nullptr; // owned by the form
};

} // namespace QZ::VANE::COMP
