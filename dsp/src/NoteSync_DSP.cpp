#include "dsp/src/NoteSync_DSP.h"

#include "dsp/src/ExpTable_DSP.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace QZ::DSP {

NoteSync::tRate NoteSync::syncedRate(float note)
{
    // Note -36.3763 is 1 Hz; adding 1236.3763 counts octaves from there plus
    // 100, which keeps the truncated value positive for any LFO rate, so the
    // truncation rounds to the nearest octave.
    float octaves = (note + 1236.3763f) * 0.083333336f + 0.5f;
    // A broken note (NaN, far beyond any rate) reads at an end of the range.
    if (!(octaves > 0.0f))
        octaves = 0.0f;
    else if (octaves > 1000.0f)
        octaves = 1000.0f;
    const int32_t octave = static_cast<int32_t>(octaves);
    tRate r;
    r.fPlainNote = static_cast<float>(octave) * 12.0f - 1236.3763f;
    r.fPlainRate = ExpTable::getFreqFromPitch(r.fPlainNote);
    const float d = note - r.fPlainNote;
    if (d > 3.0f) {
        r.fRate = r.fPlainRate * 1.3333334f;
        r.eNoteKind = eDotted;
    } else if (d < -3.0f) {
        r.fRate = r.fPlainRate * 0.75f;
        r.eNoteKind = eTriplet;
    } else {
        r.fRate = r.fPlainRate;
        r.eNoteKind = eStraight;
    }
    r.fCyclesPerBeat = 0.5f * r.fRate;
    return r;
}

NoteSync::tDelay NoteSync::syncedDelay(double seconds)
{
    float b = static_cast<float>(std::log(2.0 * seconds) / std::log(2.0));
    // No time (0, negative, NaN) or an absurd one: the nearest end of a range
    // far beyond any delay line (2^-40 .. 2^40 seconds).
    if (!(b > -40.0f))
        b = -40.0f;
    else if (b > 40.0f)
        b = 40.0f;
    // Nearest integer, independent of the rounding mode (b - floor(b) is exact).
    float whole = std::floor(b);
    if (b - whole > 0.5f)
        whole += 1.0f;
    const int32_t c = static_cast<int32_t>(whole);
    const float frac = b - whole;
    tDelay d;
    d.fPlainSeconds = std::ldexp(1.0f, c - 1);
    if (frac > 0.25f) {
        d.fSeconds = d.fPlainSeconds * 4.0f / 3.0f;
        d.eNoteKind = eTriplet;
    } else if (frac < -0.25f) {
        d.fSeconds = d.fPlainSeconds * 0.75f;
        d.eNoteKind = eDotted;
    } else {
        d.fSeconds = d.fPlainSeconds;
        d.eNoteKind = eStraight;
    }
    return d;
}

void NoteSync::noteValueText(float plainRate, eKind kind, std::string& text)
{
    static const float c_factor[] = {2.0f, 4.0f, 1.0f};
    static const char* const c_format[] = {"%.0f/%.0f", "%.0f/%.0f.", "%.0f/%.0fT"};
    const float n = c_factor[kind] * plainRate;
    double numerator = 1.0;
    double denominator = n;
    if (!(n >= 0.8f)) {
        numerator = 1.0 / n;
        denominator = 1.0;
    }
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, c_format[kind], numerator, denominator);
    text = buffer;
}

} // namespace QZ::DSP
