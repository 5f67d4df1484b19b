// The audio the two editor programs feed the plug-in with: a WAV file read
// whole and looped (its first two channels; a mono file feeds both), or
// silence, handed out block by block at the pace of real time or of a
// caller's clock.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korvane_tools {

class RealTimeInput {
public:
    static constexpr uint32_t kBlock = 256;

    // Silence when the path is empty or the file cannot be read.
    explicit RealTimeInput(const std::string& path);
    bool isSilent() const { return m_stereo.empty(); }
    // Calls render with the next block's two input channels until stop is
    // set: about every block length at the rate, or, with a pace, whenever
    // pace allows the block that ends at the given frame (false: stop).
    void run(double rate, const std::atomic<bool>& stop, const std::function<void(float* left, float* right)>& render,
             const std::function<bool(uint64_t end)>& pace = {});

private:
    std::vector<float> m_stereo; // interleaved
    size_t m_position = 0;
};

} // namespace korvane_tools
