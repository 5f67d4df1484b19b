// The fixed circuit constants of the VevozIdu kernel, shared by the kernel and
// by its data generator (tools/vevozidu), which solves the resume map and fits
// the equaliser from them. docs/vevozidu.md describes the circuit.
#pragma once

namespace QZ::DSP::VevozIduDesign {

// Stage lanes: first triode, second triode, splitter side 1, splitter side 2.
inline constexpr int kStageCurve[4] = {29, 30, 31, 32};
inline constexpr int kPowerCurve = 33;
inline constexpr float kStageScale[4] = {3485.05786f, 18333.2715f, 789.296143f, 499.160217f};
inline constexpr float kStageOffset[4] = {168.448f, 258.816f, 116.736f, 168.448f};
// Cathodes follow k x (supply - plate), which is subtracted from the grid
// (the grid rises by k x (plate - supply)): the first stage's through a
// low-pass at note -11, the second stage's at once; the splitter has none.
inline constexpr float kCathodeFactor[4] = {0.0260539651f, 0.015f, 0.0f, 0.0f};

// B+ = (v - 0.5) x 1190 + 595 with a floor of 1 (Variac 0 would leave the
// supply scale and every reciprocal dividing by zero).
inline constexpr float kVariacSpan = 1190.0f;
inline constexpr float kBPlusFloor = 1.0f;
// The power plates' node idles at 350/595 of B+; the plates see
// k x node - 484 with k = 726 / node at idle, so they idle at 242 V.
inline constexpr float kPowerNodeShare = 0.5882353f;
inline constexpr float kPlateScaleNumerator = 726.0f;
inline constexpr float kPlateOffset = -484.0f;
inline constexpr float kPlateIdle = 242.0f;
inline constexpr float kMinPowerNode = 50.0f; // below it k stays at 726 / 50
inline constexpr float kMinPlateScale = 14.52f;
// The screen node follows 0.74 x the reservoir and idles at 0.5251412 B+,
// so the reservoir idles at 0.5251412 / 0.74 of B+.
inline constexpr float kScreenWeight = 0.74f;
inline constexpr float kScreenShare = 0.5251412f;
// The common supply of the four stages follows 0.66 x the power node through
// a low-pass at note -53 and idles at 231/595 of B+, never below 1 V.
inline constexpr float kStageSupplyWeight = 0.66f;
inline constexpr float kStageSupplyShare = 0.3882353f;
inline constexpr float kStageSupplyFloor = 1.0f;

// Push-pull stage: index = ((drive - grid state + bias + screen share x
// screen node) x grid scale) / plate voltage + offset (the offset is solved by
// the generator so that the reservoir holds its idle voltage at defaults).
inline constexpr float kGridScale = 20000.0f;
inline constexpr float kScreenFactor = 0.004f;
inline constexpr float kDriveFactor = 0.06f;
inline constexpr float kBiasPerKnob = -0.5f;

// Sag and response laws: sigma = -40 (v - 0.5) - 2; R_0 = 26; D_0 = -1000.
inline constexpr float kSagCentre = -2.0f;
inline constexpr float kResponseOffset = 26.0f;
inline constexpr float kDischarge = -1000.0f;

// Tone pivot of the equaliser's tilt lanes (hertz).
inline constexpr double kTonePivotHz = 650.0;

// Volume knee: at or below it the channel gain is linear in the knob.
inline constexpr float kVolumeKnee = 0.045f;
inline constexpr double kKneeSlope = 11.118749037824555;

} // namespace QZ::DSP::VevozIduDesign
