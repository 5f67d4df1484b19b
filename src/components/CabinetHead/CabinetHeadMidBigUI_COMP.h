// The cabinet head's panel in the mid and the big view (form 59): the
// header, the master volume knob, the volume learn button and two meters of
// the kernel's output.
#pragma once

#include "src/components/Panels/TablePanelUI_COMP.h"

namespace QZ::VANE::COMP {

class CabinetHeadMidBigUI : public TablePanelUI {
public:
    // Form 59: to the small view 1, delete 9, on/off 37, preset name 26 and
    // menu 16; knob 6 "Master Volume", switch 112 "Learn Volume".
    static const tPanelTable c_aTable;
    enum eControl : unsigned {
        eLeftMeter = 51,
        eRightMeter = 52,
        eLearnVolume = 112,
    };
    // The meters' scale: full at 1.0, the high zone from 0.75.
    static constexpr float kMeterPeakLevel = 1.0f;
    static constexpr float kMeterHighLevel = 0.75f;

    CabinetHeadMidBigUI() : TablePanelUI(c_aTable) {}
    ~CabinetHeadMidBigUI() override = default;

    bool init() override;
    // The meters show the kernel's output peaks since the last tick.
    bool onTimer(unsigned int timerID) override;
};

} // namespace QZ::VANE::COMP
