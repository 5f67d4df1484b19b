// The horizontal meter of pedal-style panels, in 7-pixel-high segments.
#pragma once

#include "src/gui/Controls/PedalLevelMeter_GUI.h"

namespace QZ::VANE::GUI {

// Shows the level as a row of 2-pixel-wide segments using picture 906 alone. Unlit segments, the
// high zone and the peak lamp have no picture, so nothing is painted for them and the panel behind
// stays visible.
class HorizPedalLevelMeter : public PedalLevelMeter {
public:
    HorizPedalLevelMeter()
    {
        // The stored level is capped at 1.0, so a threshold of 2.0 lies beyond the last segment
        // and every segment counts as normal level.
        setHighLevel(2.0f);
        setPeakLevel(2.0f);
    }

    static const char* getClassID() { return "HorizPedalLevelMeter"; }
    static QZ::XGL::Control* createControl() { return new HorizPedalLevelMeter(); }

    int32_t getLevelOffPicID() const override { return kNoPicture; }
    int32_t getLevelOnPicID() const override { return 906; }
    int32_t getHighOffPicID() const override { return kNoPicture; }
    int32_t getHighOnPicID() const override { return kNoPicture; }
    int32_t getPeakOffPicID() const override { return kNoPicture; }
    int32_t getPeakOnPicID() const override { return kNoPicture; }
    bool isOrientationVertical() const override { return false; }
    int32_t getItemHeight() const override { return 7; }
    int32_t getItemWidth() const override { return 2; }
};

} // namespace QZ::VANE::GUI
