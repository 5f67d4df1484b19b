/*
 * Turns the edited breakpoints into the table for playing: milliseconds become seconds, slopes
 * become curve factors, and each start is the sum of the durations before it.
 */
#include "src/components/Modulators/MultiStepEnvelope/EnvelopeTable_COMP.h"

#include "dsp/src/EnvelopeSegment_DSP.h"
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelopeData_COMP.h"

#include <algorithm>

namespace QZ::VANE::COMP {

void EnvelopeTable::fill(const MultiStepEnvelopeData& data)
{
    entries.resize(data.breakPoints.size());
    float start = 0.0f;
    for (size_t i = 0; i < entries.size(); ++i) {
        const MultiStepEnvelopeData::BreakPoint& point = data.breakPoints[i];
        tEntry& entry = entries[i];
        // Times of 200, 500 and 300 ms give starts of 0, 0.2 and 0.7 s.
        entry.start = start;
        // Also a time that is not a number counts as 1 ms.
        entry.duration = (point.time >= 1.0f ? point.time : 1.0f) * 0.001f;
        entry.target = static_cast<float>(static_cast<double>(point.level) + 1e-12);
        entry.curve = QZ::DSP::EnvelopeSegment::curveFactor(point.slope);
        start += entry.duration;
    }
    // An empty envelope gives 0 here, which keeps the clamp's bounds in order.
    const int32_t last = std::max(count() - 1, 0);
    loopStart = std::clamp(data.loopStart, 0, last);
    loopEnd = std::clamp(data.loopEnd, 0, last);
}

} // namespace QZ::VANE::COMP
