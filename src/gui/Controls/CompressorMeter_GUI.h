// The gain-reduction meter of the compressor panels: lit and unlit
// pictures swapped, no peak lamp.
#pragma once

#include "src/gui/Controls/LevelMeter_GUI.h"

namespace QZ::VANE::GUI {

// Reuses the drawing and timing of LevelMeter and changes only the answers of its virtual getters.
// The high zone shares the level's picture pair, so crossing the high level makes no visible
// difference.
class CompressorMeter : public LevelMeter {
public:
    CompressorMeter() = default;

    static const char* getClassID() { return "CompressorMeter"; }
    static QZ::XGL::Control* createControl() { return new CompressorMeter(); }

    int32_t getLevelOffPicID() const override { return 243; }
    int32_t getLevelOnPicID() const override { return 241; }
    int32_t getHighOffPicID() const override { return 243; }
    int32_t getHighOnPicID() const override { return 241; }
    int32_t getPeakOffPicID() const override { return 243; }
    int32_t getPeakOnPicID() const override { return 241; }
    int32_t getPeakItemHeight() const override { return 0; }
    int32_t getPeakItemWidth() const override { return 0; }
    // setLevel then leaves the hold count alone and the drawing skips the lamp, so the zero peak
    // sizes never form a rectangle.
    bool hasPeakLamp() const override { return false; }
};

} // namespace QZ::VANE::GUI
