// The meter of pedal-style panels: follows the level at once in both
// directions and has no peak lamp.
#pragma once

#include "src/gui/Controls/LevelMeter_GUI.h"

namespace QZ::VANE::GUI {

class PedalLevelMeter : public LevelMeter {
public:
    PedalLevelMeter()
    {
        setUpdateInterval(1.0f);
    }

    static const char* getClassID() { return "PedalLevelMeter"; }
    static QZ::XGL::Control* createControl() { return new PedalLevelMeter(); }

    int32_t getLevelOffPicID() const override { return 241; }
    int32_t getLevelOnPicID() const override { return 3; }
    int32_t getHighOffPicID() const override { return 241; }
    int32_t getHighOnPicID() const override { return 3; }
    int32_t getPeakOffPicID() const override { return 241; }
    int32_t getPeakOnPicID() const override { return 3; }
    bool hasPeakLamp() const override { return false; }
    int32_t getPeakExpiresUpdateIntervalls() const override { return 0; }
};

} // namespace QZ::VANE::GUI
