// Audio Out's mid panel, also its big view: preset and master volume, the
// preset volume's learn button, the limiter switch with its lamp and two
// meters of the host output.
#pragma once

#include "src/components/Framework/ComponentUI_COMP.h"

namespace QZ::VANE::COMP {

class AudioOutCompMidUI : public ComponentUI {
public:
    enum eControl : unsigned {
        eSmallView = 1,
        ePresetVolume = 7,
        eMasterVolume = 12,
        eLeftMeter = 51,
        eRightMeter = 52,
        eLimiterLamp = 84,
        eLimiter = 104,
        eLearnVolume = 112,
    };

    int getSwitchToSmallViewID() const override { return eSmallView; }
    bool init() override;
    void registerParameterControls() override;
    bool onTimer(unsigned int timerID) override;
};

} // namespace QZ::VANE::COMP
