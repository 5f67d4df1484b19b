// Pens of the device context: a line width, a drawing mode and an RGB
// colour of 16-bit components, as the device context's pen state keeps
// them; and the brush, whose fills draw nothing.
#pragma once

#include <cstdint>

namespace QZ::UIA {

namespace DETAIL {

struct PenDetail {
    // Drawing modes.
    static constexpr int16_t eModeCopy = 8;
    static constexpr int16_t eModeInvert = 10; // strokes complement red, green and blue

    struct tRGB {
        uint16_t red = 0;
        uint16_t green = 0;
        uint16_t blue = 0;
        bool operator==(const tRGB&) const = default;
    };

    // The colour of a 0x00RRGGBB word, each byte x 257.
    static tRGB colourFromWord(uint32_t rgb)
    {
        return {uint16_t(((rgb >> 16) & 0xFF) * 257), uint16_t(((rgb >> 8) & 0xFF) * 257), uint16_t((rgb & 0xFF) * 257)};
    }

    int16_t width = 0; // strokes are one pixel wide whatever it says
    int16_t mode = 0;
    tRGB colour;
};

} // namespace DETAIL

class Pen {
public:
    explicit Pen(uint32_t rgb, int16_t mode = DETAIL::PenDetail::eModeCopy, int16_t width = 1)
        : m_detail{width, mode, DETAIL::PenDetail::colourFromWord(rgb)}
    {
    }
    const DETAIL::PenDetail& getDetail() const { return m_detail; }
    DETAIL::PenDetail& getDetail() { return m_detail; }

private:
    DETAIL::PenDetail m_detail;
};

class Brush {};

} // namespace QZ::UIA
