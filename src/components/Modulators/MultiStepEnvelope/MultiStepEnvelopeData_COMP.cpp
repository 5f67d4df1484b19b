/*
 * Holds the editable envelope and stores it as one chunk block. save() and load() must go through
 * the items in the same order, so a change to one needs the same change in the other. load() fills
 * and repairs a copy and replaces the object only at the end, so a throw on the way changes
 * nothing.
 */
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelopeData_COMP.h"

#include "gp/src/Common/IStorage_GP.h"
#include "src/components/Framework/ChunkBlockBool_COMP.h"

#include <algorithm>
#include <cmath>

namespace QZ::VANE::COMP {

namespace {

// A breakpoint takes four items and 13 bytes (three floats and a bool).
constexpr int64_t kBreakPointBytes = 13;

float finiteOr(float value, float replacement) { return std::isfinite(value) ? value : replacement; }

} // namespace

void MultiStepEnvelopeData::setDefaultEnvelope()
{
    breakPoints = {{200.0f, 1.0f, 0.5f, false}, {500.0f, 0.75f, 0.75f, false}, {300.0f, 0.0f, 0.75f, false}};
    loopStart = 0;
    loopEnd = 1;
}

void MultiStepEnvelopeData::save(QZ::GP::Stream& stream) const
{
    BoolChunkBlockWrite block(&stream, kItemVersion);
    block << static_cast<uint32_t>(breakPoints.size());
    for (const BreakPoint& point : breakPoints) {
        block << point.time << point.level << point.slope;
        block.writeBool(point.locked);
    }
    block << loopStart << loopEnd << zoomFocus << dataScale;
    block.writeBool(gridMode);
    block.writeBool(slideMode);
    block << dataPos;
    block.endBlockWrite();
}

void MultiStepEnvelopeData::load(QZ::GP::Stream& stream)
{
    BoolChunkBlockRead block(&stream);
    // Starting from the current values lets items that a shorter block lacks keep them.
    MultiStepEnvelopeData loaded = *this;
    uint32_t count = 0;
    block >> count;
    const int64_t bytesLeft = block.getEndPos() - stream.getStorage()->getPos();
    // Checked before resize() so that a damaged count cannot claim memory: with 100 bytes left, 7
    // breakpoints (91 bytes) pass this test and 8 (104) are refused. The products are 64 bits wide
    // so that a huge count cannot wrap.
    if (count > kMaxBreakPoints || static_cast<int64_t>(count) * 4 > block.getItemCount() ||
        static_cast<int64_t>(count) * kBreakPointBytes > bytesLeft)
        throw QZ::VANE::DB::ChunkBlockError();
    loaded.breakPoints.resize(count);
    for (BreakPoint& point : loaded.breakPoints) {
        block >> point.time;
        block >> point.level;
        block >> point.slope;
        block.readBool(point.locked);
    }
    block >> loaded.loopStart;
    block >> loaded.loopEnd;
    block >> loaded.zoomFocus;
    block >> loaded.dataScale;
    block.readBool(loaded.gridMode);
    block.readBool(loaded.slideMode);
    block >> loaded.dataPos;
    block.endBlockRead();
    loaded.repair();
    loaded.redraw = true;
    *this = std::move(loaded);
}

void MultiStepEnvelopeData::repair()
{
    for (BreakPoint& point : breakPoints) {
        // Only values that are not finite are replaced; a finite time below 1 ms stays and is
        // raised when the table is filled.
        point.time = finiteOr(point.time, 1.0f);
        point.level = finiteOr(point.level, 0.0f);
        point.slope = finiteOr(point.slope, 0.5f);
    }
    // With three breakpoints a loop end of 7 becomes 2; with none both indexes become 0.
    const int32_t last = std::max(static_cast<int32_t>(breakPoints.size()) - 1, 0);
    loopStart = std::clamp(loopStart, 0, last);
    loopEnd = std::clamp(loopEnd, 0, last);
}

float MultiStepEnvelopeData::getAbsoluteTime(int index) const
{
    float time = 0.0f;
    // An index past the end gives the total time and a negative one gives 0. In the default
    // envelope index 1 gives 200 + 500 = 700 ms.
    for (int i = 0; i <= index && i < static_cast<int>(breakPoints.size()); ++i)
        time += breakPoints[static_cast<size_t>(i)].time;
    return time;
}

} // namespace QZ::VANE::COMP
