// The host's transport and tempo for one audio block. Users preset it to
// 120 beats per minute and 4/4 before the host fills it.
#pragma once

#include "ab/src/BeatTickTime_AB.h"

#include <cstdint>

namespace QZ::AB {

struct TimeInfo {
    enum eFlags : uint32_t {
        ePlaying = 0x2,
        eCycleActive = 0x4,
        eBarStartValid = 0x800,
        eCycleValid = 0x1000,
        eTimeSigValid = 0x2000
    };

    uint32_t flags = 0;
    BeatTickTime position;      // song position
    BeatTickTime barStart;      // start of the bar the position lies in (eBarStartValid)
    float tempo = 120.0f;       // beats per minute
    BeatTickTime cycleStart;
    BeatTickTime cycleEnd;
    int32_t numerator = 4;      // time signature
    int32_t denominator = 4;
};

} // namespace QZ::AB
