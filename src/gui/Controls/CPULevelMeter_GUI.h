// The tool bar's CPU load meter.
#pragma once

#include "src/gui/Controls/HorizontalLevelMeter_GUI.h"

namespace QZ::VANE::GUI {

// Supplies the horizontal level meter with its picture IDs. Level, high and peak share one pair,
// 608 for off and 606 for on, so the IDs draw no distinction between the three.
class CPULevelMeter : public HorizontalLevelMeter {
public:
    CPULevelMeter() = default;

    static const char* getClassID() { return "CPULevelMeter"; }
    static QZ::XGL::Control* createControl() { return new CPULevelMeter(); }

    int32_t getLevelOffPicID() const override { return 608; }
    int32_t getLevelOnPicID() const override { return 606; }
    int32_t getHighOffPicID() const override { return 608; }
    int32_t getHighOnPicID() const override { return 606; }
    int32_t getPeakOffPicID() const override { return 608; }
    int32_t getPeakOnPicID() const override { return 606; }
};

} // namespace QZ::VANE::GUI
