// The multi-step envelope as the user edits and saves it: breakpoints (each
// the end of a segment: its duration, the level it reaches and its curve),
// the loop, and the editor's view.
//
// Saved as one chunk block of item version 1 with 4n + 8 items: U32 n; per
// breakpoint F32 time, F32 level, F32 slope, bool locked; S32 loop start,
// S32 loop end, F32 zoom focus, F32 data scale, bool grid mode, bool slide
// mode, F32 data position. A shorter block (an older writer) loads the items
// present and leaves the rest.
#pragma once

#include <cstdint>
#include <vector>

namespace QZ::GP {
class Stream;
}

namespace QZ::VANE::COMP {

class MultiStepEnvelopeData {
public:
    struct BreakPoint {
        float time = 0.0f;  // ms of the segment that ends here
        float level = 0.0f; // reached at the end of the segment
        float slope = 0.0f; // curve, 0..1; 0.5 is straight
        bool locked = false;
    };

    static constexpr int32_t kItemVersion = 1;
    // More breakpoints than this in a block are refused as damage.
    static constexpr uint32_t kMaxBreakPoints = 255;

    // Three breakpoints (200 ms to 1.0, 500 ms to 0.75, 300 ms to 0), loop
    // 0..1; the view is left alone.
    void setDefaultEnvelope();

    // Throws ChunkBlockError when the stream fails.
    void save(QZ::GP::Stream& stream) const;
    // Throws ChunkBlockError for a damaged block (also a breakpoint count
    // above kMaxBreakPoints or more than the block can hold, refused before
    // anything is allocated); the data then keeps what it had. Times, levels
    // and slopes that are not finite become 1 ms, 0 and 0.5; the loop
    // indexes are held inside the breakpoints. Sets redraw.
    void load(QZ::GP::Stream& stream);

    // The time in ms from the trigger to breakpoint index.
    float getAbsoluteTime(int index) const;

    std::vector<BreakPoint> breakPoints;
    int32_t loopStart = 0;
    int32_t loopEnd = 0;
    float zoomFocus = 0.0f;
    float dataScale = 4.0f; // ms per pixel of the editor
    float dataPos = 0.0f;   // ms at the editor's left edge
    bool redraw = true;
    bool gridMode = true;
    bool slideMode = true;

private:
    void repair();
};

} // namespace QZ::VANE::COMP
