// Reads thresholds that the first version of the noise reduction stored.
//
// That version spread its threshold over -60 dB .. +10 dB (70x - 60); the
// present one spans -80 dB .. +10 dB (90x - 80). A stored value without the
// converter's own block is of the first version and becomes (7x + 2) / 9, the
// same level on the present scale; values saved now carry a block with the
// version 2 and read back unchanged.
//
// The version read from a chunk applies to the value of that same chunk
// only: streamed2Real, which the parameter calls right after, uses it and
// returns to version 1, so an older preset loaded after a newer one is still
// converted.
#pragma once

#include "src/components/Framework/StreamValueConverter_COMP.h"

#include <cstdint>

namespace QZ::VANE::COMP {

class ThresholdStreamConverter : public StreamValueConverter<float> {
public:
    static constexpr int32_t kFirstVersion = 1;
    static constexpr int32_t kVersion = 2;

    float real2Streamed(const float& x) const override { return x; }
    float streamed2Real(const float& x) const override;
    // Reads the converter's block: its item, when there is one, is the version.
    void load(QZ::GP::Stream& stream) override;
    // Writes a block of block version 1 holding the S32 version 2.
    void save(QZ::GP::Stream& stream) override;

    int32_t getVersion() const { return m_iVersion; }

private:
    // The version of the chunk being read; back to 1 once its value is converted.
    mutable int32_t m_iVersion = kFirstVersion;
};

} // namespace QZ::VANE::COMP
