// Shared value-to-text functions: the display text of a parameter's
// normalised value, as panels, hints and host automation show it.
//
// Each function replaces `text`; the component argument lets a component's own
// functions look at its state, the shared ones ignore it. They run on the main
// thread (panels) or when the host asks for a value's text, never on the audio
// thread. Arithmetic is done in single precision, then formatted as double.
#pragma once

#include <string>

namespace QZ::VANE::COMP {

class Component;

using ValueToTextFunction = void (*)(float normalised, std::string& text, Component* component);

namespace CONV {

void on_off(float x, std::string& text, Component* component);           // "on" from 0.5, else "off"
void false_true(float x, std::string& text, Component* component);       // "true" from 0.5, else "false"
void hz(float x, std::string& text, Component* component);               // "60 Hz" from 0.5, else "50 Hz"
void plus_minus(float x, std::string& text, Component* component);       // "+" from 0.5, else "-"
void variac(float x, std::string& text, Component* component);           // 0..220 VAC
void zero_to_ten(float x, std::string& text, Component* component);      // 0.00..10.00
void zero_to_eleven(float x, std::string& text, Component* component);   // 0.00..9.99, then 11.00 at the top
void one_to_ten(float x, std::string& text, Component* component);       // 1.00..10.00
void one_to_twelve(float x, std::string& text, Component* component);    // 1.00..12.00
void zero_to_one(float x, std::string& text, Component* component);      // 0.00..1.00
void minus_one_to_one(float x, std::string& text, Component* component); // -1.00..+1.00
void percent(float x, std::string& text, Component* component);          // " 0.0 %".."100.0 %"
void left_to_right(float x, std::string& text, Component* component);    // "Left", " 50 Left", "Center", ...
// "Center" at 0.5, low at 0, high at 1, else "%3.0f " of |200x - 100| and
// the word of the nearer end (low below 0.5).
void between(float x, std::string& text, const char* low, const char* high);
void lexical(float x, std::string& text, Component* component);          // the number, 7 significant digits
void master_volume(float x, std::string& text, Component* component);    // "-Inf dB" .. " +0.0dB"
// The level law behind master_volume: 0 (silence) at x = 0, 1.0 at x = 1,
// the amplitude of a 0 .. -38.17 dB fader rescaled to start at silence.
float masterVolumeGain(float x);

} // namespace CONV
} // namespace QZ::VANE::COMP
