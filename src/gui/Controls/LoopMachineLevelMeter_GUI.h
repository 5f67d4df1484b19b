// The loop machine's level bar: lit segments only; its thresholds are never
// reached, so it has no high zone and its peak lamp never lights.
#pragma once

#include "src/gui/Controls/HorizontalLevelMeter_GUI.h"

namespace QZ::VANE::GUI {

class LoopMachineLevelMeter : public HorizontalLevelMeter {
public:
    LoopMachineLevelMeter()
    {
        setHighLevel(100.0f);
        setPeakLevel(100.0f);
    }

    static const char* getClassID() { return "LoopMachineLevelMeter"; }
    static QZ::XGL::Control* createControl() { return new LoopMachineLevelMeter(); }

    int32_t getLevelOffPicID() const override { return kNoPicture; }
    int32_t getLevelOnPicID() const override { return 7; }
    int32_t getHighOffPicID() const override { return kNoPicture; }
    int32_t getHighOnPicID() const override { return kNoPicture; }
    int32_t getPeakOffPicID() const override { return kNoPicture; }
    int32_t getPeakOnPicID() const override { return kNoPicture; }
};

} // namespace QZ::VANE::GUI
