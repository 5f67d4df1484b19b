// One step of the tuner's reference tone from its panel's arrow buttons: an
// undoable edit of "Tone Pitch" by one semitone, limited to 0..127 (the
// parameter itself keeps 1..127).
#pragma once

namespace QZ::VANE::COMP {
class Component;
}

namespace QZ::VANE::GUI {

class TunerToneStep {
public:
    TunerToneStep() = delete;

    // Adds the record "<component name> Tone Pitch" with the new value to the
    // undo buffer, which performs it; false without the parameter or a rack.
    static bool step(QZ::VANE::COMP::Component* tuner, int step);
};

} // namespace QZ::VANE::GUI
