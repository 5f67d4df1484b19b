// One PCM sample in a byte buffer: how many bytes it takes and how its
// value is packed in either byte order (1 least significant byte first,
// 2 most significant first). Both converter families decode and encode
// samples through these, so the byte layout lives in one place.
#pragma once

#include <bit>
#include <cstdint>

namespace QZ::MEDIA::DETAIL {

// The 3-byte signed sample type (three bytes, no padding).
struct S24 {
    uint8_t b[3];
};
static_assert(sizeof(S24) == 3);

template <typename T, int order>
struct PcmSample;

template <int order>
struct PcmSample<unsigned char, order> {
    static constexpr unsigned kBytes = 1;
    static int32_t get(const uint8_t* p) { return p[0]; }
    static void put(uint8_t* p, int32_t v) { p[0] = static_cast<uint8_t>(v); }
};

template <int order>
struct PcmSample<signed char, order> {
    static constexpr unsigned kBytes = 1;
    static int32_t get(const uint8_t* p) { return static_cast<int8_t>(p[0]); }
    static void put(uint8_t* p, int32_t v) { p[0] = static_cast<uint8_t>(v); }
};

template <int order>
struct PcmSample<short, order> {
    static constexpr unsigned kBytes = 2;
    static int32_t get(const uint8_t* p)
    {
        return order == 1 ? static_cast<int16_t>(p[0] | p[1] << 8) : static_cast<int16_t>(p[0] << 8 | p[1]);
    }
    static void put(uint8_t* p, int32_t v)
    {
        const auto u = static_cast<uint16_t>(v);
        p[order == 1 ? 0 : 1] = static_cast<uint8_t>(u);
        p[order == 1 ? 1 : 0] = static_cast<uint8_t>(u >> 8);
    }
};

// The 24-bit value is kept in the top 24 bits of a signed 32-bit word.
template <int order>
struct PcmSample<S24, order> {
    static constexpr unsigned kBytes = 3;
    static int32_t get(const uint8_t* p)
    {
        const uint32_t lo = order == 1 ? p[0] : p[2];
        const uint32_t hi = order == 1 ? p[2] : p[0];
        return static_cast<int32_t>(hi << 24 | uint32_t(p[1]) << 16 | lo << 8);
    }
    static void put(uint8_t* p, int32_t v)
    {
        const auto u = static_cast<uint32_t>(v);
        p[order == 1 ? 0 : 2] = static_cast<uint8_t>(u >> 8);
        p[1] = static_cast<uint8_t>(u >> 16);
        p[order == 1 ? 2 : 0] = static_cast<uint8_t>(u >> 24);
    }
};

template <int order>
struct PcmSample<int, order> {
    static constexpr unsigned kBytes = 4;
    static uint32_t bits(const uint8_t* p)
    {
        return order == 1 ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                          : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
    }
    static void putBits(uint8_t* p, uint32_t u)
    {
        for (int i = 0; i < 4; ++i)
            p[order == 1 ? i : 3 - i] = static_cast<uint8_t>(u >> (8 * i));
    }
    static int32_t get(const uint8_t* p) { return static_cast<int32_t>(bits(p)); }
    static void put(uint8_t* p, int32_t v) { putBits(p, static_cast<uint32_t>(v)); }
};

template <int order>
struct PcmSample<float, order> {
    static constexpr unsigned kBytes = 4;
    static float get(const uint8_t* p) { return std::bit_cast<float>(PcmSample<int, order>::bits(p)); }
    static void put(uint8_t* p, float v) { PcmSample<int, order>::putBits(p, std::bit_cast<uint32_t>(v)); }
};

} // namespace QZ::MEDIA::DETAIL
