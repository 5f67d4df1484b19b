// Marks for parameters that are not ordinary settings.
#pragma once

namespace QZ::VANE::COMP {

class ParameterBase;

// A lamp or state read-out (limiting, gate closed): two-state, not stored
// with presets, not offered to host automation. Returns the parameter.
ParameterBase* markAsLamp(ParameterBase* parameter);

// A switch that starts an activity of the audio side (learning): two-state,
// never a modulation target, not stored, so a loaded preset never starts it.
ParameterBase* markAsActionSwitch(ParameterBase* parameter);

} // namespace QZ::VANE::COMP
