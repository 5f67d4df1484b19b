/*
 * Brings stored thresholds to the present scale: load notes a chunk's version, and the next
 * conversion uses it once and resets it.
 */
#include "src/components/NoiseReduction/ThresholdStreamConverter_COMP.h"

#include "src/database/ChunkBlock_DB.h"

namespace QZ::VANE::COMP {

// An old 0.5 becomes 5.5 / 9 = 0.611, which is -25 dB on both scales.
float ThresholdStreamConverter::streamed2Real(const float& x) const
{
    const int32_t version = m_iVersion;
    m_iVersion = kFirstVersion;
    // 90 x result - 80 = 70x - 60.
    return version == kFirstVersion ? (7.0f * x + 2.0f) * 0.11111111f : x;
}

void ThresholdStreamConverter::load(QZ::GP::Stream& stream)
{
    QZ::VANE::DB::ChunkBlockRead block(&stream);
    int32_t version = 0;
    // A block without an item leaves the version as it was.
    if (block >> version)
        m_iVersion = version;
    block.endBlockRead();
}

void ThresholdStreamConverter::save(QZ::GP::Stream& stream)
{
    QZ::VANE::DB::ChunkBlockWrite block(&stream, 1);
    block << kVersion;
    block.endBlockWrite();
}

} // namespace QZ::VANE::COMP
