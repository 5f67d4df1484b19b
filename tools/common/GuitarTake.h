// Synthesised guitar takes: plucked strings (Karplus-Strong) strummed as
// chords, mono, at any sample rate. korvane-render's --demo plays the demo
// take; the factory bank is levelled on the demo take and on the louder
// chord take, which the same generator makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace korvane_tools {

// One strum: the strings' frequencies in Hz, low string first (0: the
// string is not played), struck from the low string up or from the high
// string down.
struct Strum {
    double strings[6] = {};
    bool upward = false;
};

// A take: the strums in order, one every strumSeconds, each string struck
// strumDelaySeconds after the previous one with a noise burst of amplitude
// pluck; every string rings on to the end, tailSeconds after the last strum.
struct TakePlan {
    std::vector<Strum> strums;
    double strumSeconds = 1.0;
    double strumDelaySeconds = 0.012;
    double tailSeconds = 1.0;
    float pluck = 0.25f;
    uint32_t seed = 1234;
};

inline std::vector<float> pluckedTake(const TakePlan& plan, double rate)
{
    const size_t strumFrames = size_t(rate * plan.strumSeconds);
    std::vector<float> take(strumFrames * plan.strums.size() + size_t(rate * plan.tailSeconds), 0.0f);
    std::mt19937 noise(plan.seed);
    std::uniform_real_distribution<float> burst(-1.0f, 1.0f);
    for (size_t k = 0; k < plan.strums.size(); ++k) {
        const Strum& strum = plan.strums[k];
        size_t struck = 0;
        for (size_t n = 0; n < 6; ++n) {
            const double frequency = strum.strings[strum.upward ? 5 - n : n];
            if (frequency <= 0.0)
                continue;
            const size_t start = k * strumFrames + struck++ * size_t(rate * plan.strumDelaySeconds);
            std::vector<float> line(size_t(rate / frequency));
            for (float& x : line)
                x = burst(noise) * plan.pluck;
            for (size_t i = start, p = 0; i < take.size(); ++i, p = (p + 1) % line.size()) {
                const float next = line[(p + 1) % line.size()];
                take[i] += line[p];
                line[p] = 0.996f * 0.5f * (line[p] + next);
            }
        }
    }
    return take;
}

// Chord shapes in standard tuning.
namespace chords {
constexpr Strum kE = {{82.41, 123.47, 164.81, 207.65, 246.94, 329.63}};
constexpr Strum kA = {{110.0, 164.81, 220.0, 277.18, 329.63, 0.0}};
constexpr Strum kB = {{123.47, 185.0, 246.94, 311.13, 369.99, 0.0}};
constexpr Strum kG = {{98.0, 123.47, 146.83, 196.0, 246.94, 392.0}};
constexpr Strum kD = {{0.0, 110.0, 146.83, 220.0, 293.66, 369.99}};
constexpr Strum kC = {{0.0, 130.81, 164.81, 196.0, 261.63, 329.63}};
constexpr Strum up(Strum s)
{
    s.upward = true;
    return s;
}
} // namespace chords

// The demo take: E, A, B, E, one strum a second, then a second of ringing
// (5 s; -22.5 dBFS RMS, peaks at -4 dBFS).
inline std::vector<float> demoTake(double rate)
{
    using namespace chords;
    TakePlan plan;
    plan.strums = {kE, kA, kB, kE};
    return pluckedTake(plan, rate);
}

// The louder chord take: G, D, C, G strummed down and up twice a second,
// harder than the demo (5 s; -17.9 dBFS RMS, 4.6 dB above the demo take).
inline std::vector<float> chordTake(double rate)
{
    using namespace chords;
    TakePlan plan;
    plan.strums = {kG, up(kG), kD, up(kD), kC, up(kC), kG, up(kG)};
    plan.strumSeconds = 0.5;
    plan.tailSeconds = 1.0;
    plan.pluck = 0.3f;
    plan.seed = 5678;
    return pluckedTake(plan, rate);
}

} // namespace korvane_tools
