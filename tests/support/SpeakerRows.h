// A speaker-load row made for tests and benchmarks (no cabinet data here):
// section 0 resonates at about 110 Hz (poles -15 +- j110 Hz over a double
// zero at -300 Hz, weighted 0.1), section 1 is off (gain 0) and section 2 passes
// the signal unchanged (zero and pole coincide), coupling 1. The load so rises
// about four times at its resonance and stays near 1 above a few hundred hertz.
#pragma once

namespace korvane_test {

inline constexpr float kResonantSpeakerRow[24] = {
    -300.0f, 0.0f, -300.0f, 0.0f, -15.0f, 110.0f, -15.0f, -110.0f, 0.1f,      // section 0
    -100.0f, 0.0f, -100.0f, 0.0f, -50.0f, 200.0f, -50.0f, -200.0f, 0.0f,      // section 1
    -5.0f,   0.0f, -5.0f,   0.0f, 1.0f,                                        // section 2
    1.0f};                                                                      // coupling

inline constexpr float kResonanceHz = 110.0f;

} // namespace korvane_test
