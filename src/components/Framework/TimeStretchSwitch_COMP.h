// Audio data whose playback can be time-stretched (the first tape deck): the
// sound database switches it from the "TimeStretchQuality" preference.
#pragma once

namespace QZ::VANE::COMP {

class TimeStretchSwitch {
public:
    virtual ~TimeStretchSwitch() = default;
    virtual void setTimeStretchEnabled(bool enabled) = 0;
};

} // namespace QZ::VANE::COMP
