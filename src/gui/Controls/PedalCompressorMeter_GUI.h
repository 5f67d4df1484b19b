// The compressor pedal's meter: 11-pixel-wide segments of one picture.
#pragma once

#include "src/gui/Controls/CompressorMeter_GUI.h"

namespace QZ::VANE::GUI {

// All three zones name the same off picture and no on picture, so the zones do not differ in the
// artwork they name.
class PedalCompressorMeter : public CompressorMeter {
public:
    PedalCompressorMeter()
    {
        // Set in the constructor, so it replaces whatever peak level the base constructor left.
        setPeakLevel(2.0f);
    }

    static const char* getClassID() { return "PedalCompressorMeter"; }
    static QZ::XGL::Control* createControl() { return new PedalCompressorMeter(); }

    int32_t getLevelOffPicID() const override { return 934; }
    int32_t getLevelOnPicID() const override { return kNoPicture; }
    int32_t getHighOffPicID() const override { return 934; }
    int32_t getHighOnPicID() const override { return kNoPicture; }
    int32_t getPeakOffPicID() const override { return 934; }
    int32_t getPeakOnPicID() const override { return kNoPicture; }
    int32_t getItemHeight() const override { return 2; }
    int32_t getItemWidth() const override { return 11; }
    // The peak size goes through the virtual item getters, so a subclass that overrides those
    // changes both sizes together; here both are 11 by 2.
    int32_t getPeakItemHeight() const override { return getItemHeight(); }
    int32_t getPeakItemWidth() const override { return getItemWidth(); }
};

} // namespace QZ::VANE::GUI
