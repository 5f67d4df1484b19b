// Chunk blocks that also count one-byte booleans, as the component and
// parameter chunks store them (written 1 or 0, read true for any non-zero).
#pragma once

#include "src/database/ChunkBlock_DB.h"

namespace QZ::VANE::COMP {

class BoolChunkBlockWrite : public QZ::VANE::DB::ChunkBlockWrite {
public:
    using QZ::VANE::DB::ChunkBlockWrite::ChunkBlockWrite;
    using QZ::VANE::DB::ChunkBlockWrite::operator<<;

    // Writes one counted boolean; throws ChunkBlockError when the stream fails.
    void writeBool(bool value);
};

class BoolChunkBlockRead : public QZ::VANE::DB::ChunkBlockRead {
public:
    using QZ::VANE::DB::ChunkBlockRead::ChunkBlockRead;
    using QZ::VANE::DB::ChunkBlockRead::operator>>;

    // Reads one counted boolean; false (value untouched) when none is left.
    bool readBool(bool& value);
    // True while the stream stands before the block's end, so that a nested
    // block may still follow.
    bool hasContentLeft() const;
};

} // namespace QZ::VANE::COMP
