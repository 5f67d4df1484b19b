// The stored ear-level figures of a kernel's output (see SoundFigures.h):
// the sketch of a take at a moderate setting, and the RMS, third-octave
// spectrum and pluck envelope of a take at an extreme one.
#pragma once

// The rules a kernel's new arithmetic order is held to against the stored
// figures of the order before it.
constexpr double kSketchLimitDb = -80.0;
constexpr double kBandToleranceDb = 0.5;
constexpr double kRmsToleranceDb = 0.1;
constexpr double kEnvelopeToleranceDb = 1.0;
constexpr int kEnvelopeSkippedWindows = 2; // the first 20 ms

constexpr int c_iSketchSize = 64;
constexpr int c_iBands = 27;
constexpr int c_iEnvelopeWindows = 50;

struct tSketchFigures {
    double rms;
    double sketch[c_iSketchSize];
};

struct tExtremeFigures {
    double rmsDb;
    double bands[c_iBands];
    double envelope[c_iEnvelopeWindows];
};
