// Value texts the modifiers share.
#pragma once

#include <string>

namespace QZ::VANE::COMP {

class Component;

struct ModifierTexts {
    // "%5.0f ms": the time constant 1000 / f of the corner f at a note number
    // (the exponential table's note look-up).
    static void timeOfNote(float note, std::string& text);
    // "%1.2f" of the offset v - 1.
    static void offset(float value, std::string& text, Component* component);
};

} // namespace QZ::VANE::COMP
