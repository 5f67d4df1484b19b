// A stream converter that stores the numbering version its value was saved
// in: a chunk block of item version 1 holding one counted S32, always the
// current version 2. Reading takes the version from that block; an empty
// block (a value saved before the converter existed) reads as version 1.
#pragma once

#include "src/components/Framework/StreamValueConverter_COMP.h"
#include "src/database/ChunkBlock_DB.h"

#include <cstdint>

namespace QZ::VANE::COMP {

template <typename T>
class VersionStreamConverter : public StreamValueConverter<T> {
public:
    static constexpr int32_t kCurrentVersion = 2;

    void save(QZ::GP::Stream& stream) override
    {
        QZ::VANE::DB::ChunkBlockWrite block(&stream, 1);
        block << kCurrentVersion;
        block.endBlockWrite();
    }

    // Throws ChunkBlockError for a block whose bounds are broken.
    void load(QZ::GP::Stream& stream) override
    {
        QZ::VANE::DB::ChunkBlockRead block(&stream);
        int32_t version = 0;
        if (block >> version)
            m_iVersion = version;
        block.endBlockRead();
    }

    int32_t getVersion() const { return m_iVersion; }
    // Before each load: a value whose block turns out empty is version 1.
    void resetVersion() { m_iVersion = 1; }

private:
    int32_t m_iVersion = 1;
};

} // namespace QZ::VANE::COMP
