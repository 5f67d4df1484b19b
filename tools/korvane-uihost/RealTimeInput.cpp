/*
 * Decodes the whole file in the constructor into left-right pairs, so run only copies samples and
 * never touches the disk.
 */
#include "tools/korvane-uihost/RealTimeInput.h"

#include <sndfile.h>

#include <chrono>
#include <thread>

namespace korvane_tools {

RealTimeInput::RealTimeInput(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = path.empty() ? nullptr : sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return;
    std::vector<float> frames(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    for (sf_count_t f = 0; f < info.frames; ++f) {
        const float* p = &frames[size_t(f) * size_t(info.channels)];
        m_stereo.push_back(p[0]);
        m_stereo.push_back(info.channels > 1 ? p[1] : p[0]);
    }
}

void RealTimeInput::run(double rate, const std::atomic<bool>& stop,
                        const std::function<void(float* left, float* right)>& render,
                        const std::function<bool(uint64_t end)>& pace)
{
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    auto next = std::chrono::steady_clock::now();
    // 256 frames at 48000 Hz give 5333 microseconds, the fraction dropped.
    const auto period = std::chrono::microseconds(int64_t(1e6 * kBlock / rate));
    for (uint64_t end = kBlock; !stop.load(); end += kBlock) {
        if (pace && !pace(end))
            break;
        // Without samples this loop writes nothing and the buffers start as zeros; otherwise the
        // position moves by whole pairs and may wrap mid-block.
        for (uint32_t f = 0; f < kBlock && !isSilent(); ++f) {
            left[f] = m_stereo[m_position];
            right[f] = m_stereo[m_position + 1];
            m_position = (m_position + 2) % m_stereo.size();
        }
        render(left.data(), right.data());
        if (!pace) {
            // Each deadline builds on the previous one, not on the current time, so after a late
            // block the waits shorten until the pace is regained.
            next += period;
            std::this_thread::sleep_until(next);
        }
    }
}

} // namespace korvane_tools
