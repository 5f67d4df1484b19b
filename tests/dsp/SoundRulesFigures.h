// The stored ear-level figures of a kernel's output (see SoundFigures.h):
// the sketch of a take at a moderate setting, and the RMS, third-octave
// spectrum and pluck envelope of a take at an extreme one.
#pragma once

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
