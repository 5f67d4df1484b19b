// The title bar's master level meters, with a larger peak lamp.
#pragma once

#include "src/gui/Controls/HorizontalLevelMeter_GUI.h"

namespace QZ::VANE::GUI {

// Changes only the picture IDs and the peak lamp's size, through virtual getters; all other
// behaviour is inherited from the base meter.
class TitleBarLevelMeter : public HorizontalLevelMeter {
public:
    TitleBarLevelMeter() = default;

    static const char* getClassID() { return "TitleBarLevelMeter"; }
    static QZ::XGL::Control* createControl() { return new TitleBarLevelMeter(); }

    // The level and the high items share picture 610 for off and differ only for on, 648 against
    // 611.
    int32_t getLevelOffPicID() const override { return 610; }
    int32_t getLevelOnPicID() const override { return 648; }
    int32_t getHighOffPicID() const override { return 610; }
    int32_t getHighOnPicID() const override { return 611; }
    int32_t getPeakOffPicID() const override { return 615; }
    int32_t getPeakOnPicID() const override { return 612; }
    int32_t getPeakItemHeight() const override { return 8; }
    int32_t getPeakItemWidth() const override { return 8; }
};

} // namespace QZ::VANE::GUI
