#include "src/components/Framework/ChunkBlockBool_COMP.h"

namespace QZ::VANE::COMP {

void BoolChunkBlockWrite::writeBool(bool value)
{
    ++m_iItemCount;
    m_pStream->writeBoolean(value);
    if (m_iItemCount < 0 || !storageOk())
        throw QZ::VANE::DB::ChunkBlockError();
}

bool BoolChunkBlockRead::readBool(bool& value)
{
    if (m_iItemCount == 0)
        return false;
    // Nothing of the block is left once the position has reached its end, as
    // for the other counted values.
    if (storagePos() >= m_iEndPos)
        return false;
    --m_iItemCount;
    const bool read = m_pStream->readBoolean();
    checkReadState();
    if (storagePos() > m_iEndPos)
        throw QZ::VANE::DB::ChunkBlockError();
    value = read;
    return true;
}

bool BoolChunkBlockRead::hasContentLeft() const
{
    return storagePos() < m_iEndPos;
}

} // namespace QZ::VANE::COMP
