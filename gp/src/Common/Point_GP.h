// An integer point of the user interface's pixel grid.
#pragma once

#include <cstdint>

namespace QZ::GP {

struct Point {
    int32_t x = 0;
    int32_t y = 0;

    constexpr Point() = default;
    constexpr Point(int32_t px, int32_t py)
        : x(px)
        , y(py)
    {
    }

    void set(int32_t px, int32_t py)
    {
        x = px;
        y = py;
    }

    constexpr bool operator==(const Point&) const = default;
};

} // namespace QZ::GP
