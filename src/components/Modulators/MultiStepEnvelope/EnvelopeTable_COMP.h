// The breakpoint table the envelope's audio thread reads: per segment its
// start and duration in seconds, its target level and curve factor, with the
// loop it was built for. The audio unit owns two; the user-interface thread
// fills the one the audio thread does not read (see MultiStepEnvelopeAudioData).
#pragma once

#include <cstdint>
#include <vector>

namespace QZ::VANE::COMP {

class MultiStepEnvelopeData;

struct EnvelopeTable {
    struct tEntry {
        float start;    // seconds from the trigger to the segment's start
        float duration; // seconds, at least 1 ms
        float target;   // the breakpoint's level (+1e-12)
        float curve;    // the curve factor of the slope
    };

    // Fills the table from the data (user-interface thread; may allocate).
    void fill(const MultiStepEnvelopeData& data);

    int32_t count() const { return static_cast<int32_t>(entries.size()); }

    std::vector<tEntry> entries;
    int32_t loopStart = 0;
    int32_t loopEnd = 0;
};

} // namespace QZ::VANE::COMP
