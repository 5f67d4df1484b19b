// A horizontal segmented level meter of component panels.
#pragma once

#include "src/gui/Controls/LevelMeter_GUI.h"

namespace QZ::VANE::GUI {

// Lays the segment meter on its side, so the level grows from left to right and the lamp sits at
// the right end. All unlit parts share picture 604, while level, high zone and lamp each have
// their own lit picture.
class HorizontalLevelMeter : public LevelMeter {
public:
    HorizontalLevelMeter() = default;

    static const char* getClassID() { return "HorizontalLevelMeter"; }
    static QZ::XGL::Control* createControl() { return new HorizontalLevelMeter(); }

    int32_t getLevelOffPicID() const override { return 604; }
    int32_t getLevelOnPicID() const override { return 605; }
    int32_t getHighOffPicID() const override { return 604; }
    int32_t getHighOnPicID() const override { return 606; }
    int32_t getPeakOffPicID() const override { return 604; }
    int32_t getPeakOnPicID() const override { return 607; }
    bool isOrientationVertical() const override { return false; }
};

} // namespace QZ::VANE::GUI
