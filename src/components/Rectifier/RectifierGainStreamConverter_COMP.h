// Converts the "Gain" values that older versions stored: a value saved
// without converter data (version 1) loads as 0.729927 times itself; this
// version saves its number, 2, and loads its own values unchanged.
#pragma once

#include "src/components/Framework/StreamValueConverter_COMP.h"

#include <atomic>
#include <cstdint>

namespace QZ::VANE::COMP {

class RectifierGainStreamConverter : public StreamValueConverter<float> {
public:
    static constexpr int32_t c_iOldVersion = 1;
    static constexpr int32_t c_iVersion = 2;
    static constexpr float c_fOldGainScale = 0.729927f;

    // Each load is read under the version its own data gives: after a value
    // is converted the converter falls back to version 1, so a later load of
    // a value without converter data is converted again.
    float streamed2Real(const float& streamed) const override;
    // One chunk block (version 1) holding the S32 version 2; a write failure
    // throws ChunkBlockError.
    void save(QZ::GP::Stream& stream) override;
    // Reads the block; an item sets the version. Errors throw ChunkBlockError.
    void load(QZ::GP::Stream& stream) override;

    int32_t getVersion() const { return m_iVersion.load(std::memory_order_relaxed); }
    void setVersion(int32_t version) { m_iVersion.store(version, std::memory_order_relaxed); }

private:
    mutable std::atomic<int32_t> m_iVersion{c_iOldVersion};
};

} // namespace QZ::VANE::COMP
