// What the audio rack tells the A part of a parallel path (signal-flow mode
// 1) at every compilation: how deeply it is nested and its running number
// among all A parts in rack order.
#pragma once

namespace QZ::VANE::COMP {

class SplitBaseNumbering {
public:
    virtual ~SplitBaseNumbering() = default;
    virtual void setSplitBaseDepth(int depth) = 0;
    virtual void setSplitBaseIndex(int index) = 0;
};

} // namespace QZ::VANE::COMP
