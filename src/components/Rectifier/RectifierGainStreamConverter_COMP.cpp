/*
 * Holds the stream version from a load until the next conversion uses it up.
 */
#include "src/components/Rectifier/RectifierGainStreamConverter_COMP.h"

#include "src/database/ChunkBlock_DB.h"

namespace QZ::VANE::COMP {

float RectifierGainStreamConverter::streamed2Real(const float& streamed) const
{
    // One atomic step takes the version and puts 1 back. After a loaded 2, a stored 0.5 stays 0.5;
    // without converter data it becomes about 0.365.
    const int32_t version = m_iVersion.exchange(c_iOldVersion, std::memory_order_relaxed);
    return version == c_iOldVersion ? c_fOldGainScale * streamed : streamed;
}

void RectifierGainStreamConverter::save(QZ::GP::Stream& stream)
{
    QZ::VANE::DB::ChunkBlockWrite block(&stream, 1);
    block << c_iVersion;
    block.endBlockWrite();
}

void RectifierGainStreamConverter::load(QZ::GP::Stream& stream)
{
    QZ::VANE::DB::ChunkBlockRead block(&stream);
    int32_t version = 0;
    // A block without an item leaves the version as it was.
    if (block >> version)
        setVersion(version);
    block.endBlockRead();
}

} // namespace QZ::VANE::COMP
