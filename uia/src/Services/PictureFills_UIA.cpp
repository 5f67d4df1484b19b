// Fills and inversion of rectangles, and the choice of the fill routine.
#include "uia/src/Services/Picture_UIA.h"

#include "gp/src/Common/SystemInfo_GP.h"
#include "uia/src/Services/PixelBlend_UIA.h"

#include <algorithm>
#include <cstdint>
#include <emmintrin.h>

namespace QZ::UIA {

namespace {

// Calls row(start, count) for each row of the rectangle, or once when the
// rectangle is one contiguous run (a single row, or rows of full width).
template <class RowFn>
void forEachFillRun(uint32_t* first, int32_t stride, int32_t w, int32_t h, RowFn row)
{
    if (h < 2 || w == stride) {
        row(first, int64_t(w) * h);
        return;
    }
    for (int32_t j = 0; j < h; ++j)
        row(first + int64_t(j) * stride, int64_t(w));
}

void fillRunScalar(uint32_t* p, int64_t count, uint32_t colour)
{
    if ((colour >> 24) == 255) {
        std::fill_n(p, count, colour);
        return;
    }
    const uint32_t a = colour >> 24;
    for (int64_t i = 0; i < count; ++i)
        p[i] = DETAIL::mixPixel(p[i], colour, a, 256 - a);
}

bool isAligned16(const uint32_t* p)
{
    return (reinterpret_cast<uintptr_t>(p) & 15) == 0;
}

// Runs shorter than this gain nothing from the vector loops, whose set-up
// and alignment steps would then dominate.
constexpr int64_t kShortestVectorRun = 8;

void fillRunOpaqueSSE2(uint32_t* p, int64_t count, uint32_t colour)
{
    if (count < kShortestVectorRun)
        return fillRunScalar(p, count, colour);
    for (; count > 0 && !isAligned16(p); --count)
        *p++ = colour;
    const __m128i c = _mm_set1_epi32(int32_t(colour));
    for (; count >= 8; count -= 8, p += 8) {
        _mm_store_si128(reinterpret_cast<__m128i*>(p), c);
        _mm_store_si128(reinterpret_cast<__m128i*>(p + 4), c);
    }
    for (; count > 0; --count)
        *p++ = colour;
}

// Four pixels per register: each byte widened to a 16-bit lane, the lane
// multiplied by 256 - a and a x colour added (at most 255 x 256, so no
// lane overflows), shifted down by 8 and packed. The alpha lanes have
// weight 0 and addend 0, so blended pixels get alpha 0.
void fillRunBlendSSE2(uint32_t* p, int64_t count, uint32_t colour)
{
    if (count < kShortestVectorRun)
        return fillRunScalar(p, count, colour);
    const uint32_t a = colour >> 24;
    for (; count > 0 && !isAligned16(p); --count, ++p)
        *p = DETAIL::mixPixel(*p, colour, a, 256 - a);

    const auto inv = int16_t(256 - a);
    const auto r = int16_t(a * ((colour >> 16) & 0xFF));
    const auto g = int16_t(a * ((colour >> 8) & 0xFF));
    const auto b = int16_t(a * (colour & 0xFF));
    const __m128i weight = _mm_set_epi16(0, inv, inv, inv, 0, inv, inv, inv);
    const __m128i addend = _mm_set_epi16(0, r, g, b, 0, r, g, b);
    const __m128i zero = _mm_setzero_si128();
    for (; count >= 4; count -= 4, p += 4) {
        const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
        __m128i lo = _mm_unpacklo_epi8(v, zero);
        __m128i hi = _mm_unpackhi_epi8(v, zero);
        lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(lo, weight), addend), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(hi, weight), addend), 8);
        _mm_store_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(lo, hi));
    }
    for (; count > 0; --count, ++p)
        *p = DETAIL::mixPixel(*p, colour, a, 256 - a);
}

} // namespace

void Picture::initPictureFunctions()
{
    constexpr uint32_t kNeedsForSSE2 = GP::SystemInfo::eMMX | GP::SystemInfo::eSSE | GP::SystemInfo::eSSE2;
    m_pFillRoutine = &Picture::fillAreaUC_SCALAR;
    if ((GP::SystemInfo::s_eSIMDSupport & kNeedsForSSE2) == kNeedsForSSE2 && s_bAllowISSE2Fill)
        m_pFillRoutine = &Picture::fillAreaUC_ISSE2;
}

void Picture::fillAreaUC(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
{
    (this->*m_pFillRoutine)(x, y, w, h, colour);
}

void Picture::fillAreaUC_SCALAR(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
{
    if ((colour >> 24) == 0 || w <= 0 || h <= 0)
        return;
    forEachFillRun(pixelAddress(x, y), m_iWidth, w, h,
                   [colour](uint32_t* p, int64_t count) { fillRunScalar(p, count, colour); });
}

void Picture::fillAreaUC_ISSE2(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
{
    if ((colour >> 24) == 0 || w <= 0 || h <= 0)
        return;
    if ((colour >> 24) == 255)
        forEachFillRun(pixelAddress(x, y), m_iWidth, w, h,
                       [colour](uint32_t* p, int64_t count) { fillRunOpaqueSSE2(p, count, colour); });
    else
        forEachFillRun(pixelAddress(x, y), m_iWidth, w, h,
                       [colour](uint32_t* p, int64_t count) { fillRunBlendSSE2(p, count, colour); });
}

void Picture::fillArea(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
{
    if (cutToClip(x, y, w, h))
        fillAreaUC(x, y, w, h, colour);
}

void Picture::invertAreaUC(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (w <= 0 || h <= 0)
        return;
    forEachFillRun(pixelAddress(x, y), m_iWidth, w, h, [](uint32_t* p, int64_t count) {
        for (int64_t i = 0; i < count; ++i)
            p[i] ^= 0x00FFFFFFu;
    });
}

void Picture::invertArea(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (cutToClip(x, y, w, h))
        invertAreaUC(x, y, w, h);
}

} // namespace QZ::UIA
