// An integer rectangle: the top-left corner (x1, y1) is inside, the
// bottom-right corner (x2, y2) is not, so the rectangle covers
// x1 <= x < x2 and y1 <= y < y2.
#pragma once

#include "gp/src/Common/Point_GP.h"

#include <algorithm>
#include <cstdint>

namespace QZ::GP {

struct Rect {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;

    constexpr Rect() = default;
    constexpr Rect(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : x1(left)
        , y1(top)
        , x2(right)
        , y2(bottom)
    {
    }
    constexpr Rect(const Point& topLeft, const Point& bottomRight)
        : Rect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y)
    {
    }

    void setLTWH(int32_t left, int32_t top, int32_t width, int32_t height)
    {
        *this = Rect(left, top, left + width, top + height);
    }

    constexpr bool isEmpty() const { return x1 >= x2 || y1 >= y2; }
    constexpr int32_t getWidth() const { return x2 - x1; }
    constexpr int32_t getHeight() const { return y2 - y1; }
    constexpr Point getTopLeft() const { return {x1, y1}; }
    constexpr Point getBottomRight() const { return {x2, y2}; }

    // Whether the two rectangles share a pixel (both must be non-empty).
    constexpr bool overlaps(const Rect& r) const
    {
        return x1 < r.x2 && r.x1 < x2 && y1 < r.y2 && r.y1 < y2;
    }
    // Whether r lies wholly inside this rectangle.
    constexpr bool encloses(const Rect& r) const
    {
        return x1 <= r.x1 && r.x2 <= x2 && y1 <= r.y1 && r.y2 <= y2;
    }
    constexpr bool contains(int32_t x, int32_t y) const
    {
        return x1 <= x && x < x2 && y1 <= y && y < y2;
    }
    // The common part; may be empty (then not normalised).
    constexpr Rect intersection(const Rect& r) const
    {
        return {std::max(x1, r.x1), std::max(y1, r.y1), std::min(x2, r.x2), std::min(y2, r.y2)};
    }
    void moveBy(int32_t dx, int32_t dy)
    {
        x1 += dx;
        x2 += dx;
        y1 += dy;
        y2 += dy;
    }

    constexpr bool operator==(const Rect&) const = default;
};

} // namespace QZ::GP
