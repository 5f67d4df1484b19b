// Written by korvane-vevozidu-data (tools/vevozidu); design in docs/vevozidu.md.
// Regenerate with korvane-vevozidu-data --write <source root>; do not edit.
#pragma once

namespace QZ::DSP::VevozIduData {

// Knob tapers, coefficients of v^0 .. v^6: the volumes' audio taper (through
// the knee 0.0013739618015173871 at 0.045) and the tone's loaded linear taper.
inline constexpr float kVolumeTaper[7] = {0.0f, 0.0220941453f, 0.226686039f, -1.02107606f, 3.53800548f, -4.32316546f, 2.55745586f};
inline constexpr float kToneTaper[7] = {0.0f, 0.769227664f, 0.177568322f, 0.0406476162f, 0.0103218278f, 0.00100558369f, 0.00122898573f};
// Largest distance from the audio law: 0.00055225370497069548; from the tone law: 6.4707209035397284e-08.

// Equaliser fits, coefficients of t^0 .. t^n in the taper t, evaluated in
// double precision.
// The tilt weight of the low-passes below the pivot (tone taper); largest relative error 7.9864608527162394e-07.
inline constexpr double kTiltLow[9] = {1.4762176467644414, -0.80113910885046302, -0.39619590104086633, 0.099530148702976606, 0.14992130835046477, 0.13399021594027172, -0.19395873929639293, 0.055416782673181002, -8.0586287034222425e-12};
// The tilt weight of their complements (tone taper); largest relative error 7.9864608018451601e-07.
inline constexpr double kTiltHigh[9] = {0.523782353235552, 0.8011391088506713, 0.39619590103820201, -0.099530148686972311, -0.14992130840252527, -0.13399021584304113, 0.19395873919219536, -0.055416782613640678, -5.9969857011992748e-12};
// The normal channel's top corner in Hz (normal volume taper); largest relative error 0.00081986569366803341.
inline constexpr double kNormalCornerHz[13] = {10601.630494271774, -103661.55463719674, 1005499.4971502827, -7760124.4239077186, 44451590.224603027, -182720836.43836117, 533810825.68697989, -1102755966.4290798, 1593818293.7959476, -1573101648.3689501, 1008969110.0253941, -378735698.44253093, 63122616.427393973};
// The bright capacitor's corner in Hz (bright volume taper); largest relative error 0.0030101816455946557.
inline constexpr double kBrightCornerHz[13] = {1209.3486998514866, 397.32497647154207, 31593.338842061414, -566664.59953582042, 5629504.1455446118, -33540006.55735261, 128082330.35863648, -324212236.08720785, 550084315.20759404, -618624166.9102484, 442436706.11701894, -182232374.97187257, 32922644.1350534};
// The bright capacitor's treble weight (bright volume taper); largest relative error 2.9391433106873421e-05.
inline constexpr double kBrightTreble[13] = {4.9999341328898312, -19.98494233036039, 79.201156466845887, -301.28602245079321, 1030.9030783924761, -2942.9777952684844, 6598.0528007561843, -11134.770595921431, 13670.311292674673, -11751.160496373812, 6672.8291649853381, -2242.0734819894824, 336.95593631738939};

// Resume map at B+ = 595: each stage's idle plate as a share of the stage
// supply, the reservoir's share of B+, and the power stage's index offset.
inline constexpr float kIdlePlate[4] = {0.504419386f, 0.681764066f, 0.823403478f, 0.160682499f};
inline constexpr float kReservoirShare = 0.709650234f;
inline constexpr float kPowerIndexOffset = 58.3072387f;

} // namespace QZ::DSP::VevozIduData
