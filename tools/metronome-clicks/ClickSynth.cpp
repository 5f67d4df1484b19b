/*
 * Turns a fixed table of designs into samples and those into file bytes. The caller passes each
 * design to renderClick, then hands its result to wavFileOf, which puts a 44-byte header in front.
 */
#include "ClickSynth.h"

#include <algorithm>
#include <cmath>

namespace korvane_tools {

const std::vector<ClickDesign>& clickDesigns()
{
    static const std::vector<ClickDesign> designs = {
        {"hiclave.wav", 2500.0, 2.76, 0.25, 0.007, 0.8},
        {"lowclave.wav", 1750.0, 2.76, 0.25, 0.009, 0.7},
    };
    return designs;
}

std::vector<int16_t> renderClick(const ClickDesign& d)
{
    // The cast truncates: 0.045 s at 44100 Hz is 1984.5, so 1984 frames.
    const auto frames = static_cast<size_t>(kClickSeconds * kClickRate);
    std::vector<double> v(frames);
    double peak = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kClickRate;
        // Starting from zero avoids a jump at the first sample; the ramp reaches 1 at frame 23.
        const double rise = std::min(1.0, t / kRiseSeconds);
        const double w = 2.0 * M_PI * d.frequency * t;
        v[i] = rise * std::exp(-t / d.decay) * (std::sin(w) + d.partialGain * std::sin(d.partial * w));
        peak = std::max(peak, std::fabs(v[i]));
    }
    std::vector<int16_t> out(frames);
    // Dividing by the measured peak puts the loudest sample at d.peak of full scale: 0.8 gives
    // ±26214. A d.peak above 1 would overflow int16_t.
    for (size_t i = 0; i < frames; ++i)
        out[i] = static_cast<int16_t>(std::lround(v[i] / peak * d.peak * 32767.0));
    return out;
}

std::vector<uint8_t> wavFileOf(const std::vector<int16_t>& samples, uint32_t rate)
{
    std::vector<uint8_t> bytes;
    // Shifting writes the low byte first whatever the host's byte order, as RIFF needs.
    auto put = [&](uint32_t value, int size) {
        for (int b = 0; b < size; ++b)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * b)));
    };
    auto tag = [&](const char* four) { bytes.insert(bytes.end(), four, four + 4); };
    const auto data = static_cast<uint32_t>(samples.size() * 2);
    tag("RIFF");
    // Counts the bytes after this field: 1984 samples give 36 + 3968 = 4004.
    put(36 + data, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(data, 4);
    for (int16_t s : samples)
        put(static_cast<uint16_t>(s), 2);
    return bytes;
}

} // namespace korvane_tools
