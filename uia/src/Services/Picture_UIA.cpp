// The buffer, the clip rectangle and origin, points, lines and rectangles.
#include "uia/src/Services/Picture_UIA.h"

#include "uia/src/Services/PixelBlend_UIA.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

namespace QZ::UIA {

namespace {

// Bytes of the buffer of an empty picture.
constexpr int64_t kEmptyPictureBytes = 16;

// How many steps along one axis a walk from start needs to reach [lo, hi)
// moving in direction step (0 when it starts inside or moves away).
int64_t stepsToEnterRange(int64_t start, int32_t step, int64_t lo, int64_t hi)
{
    // With lo 0, a start of -3 moving up needs 3 steps; with hi 8, a start of 10 moving down needs
    // 3 steps to reach 7, the last value inside.
    if (step > 0 && start < lo)
        return lo - start;
    if (step < 0 && start >= hi)
        return start - (hi - 1);
    return 0;
}

// Whether a value moving in direction step has passed [lo, hi) for good.
bool leftRangeForGood(int64_t value, int32_t step, int64_t lo, int64_t hi)
{
    // A value still short of the range does not count as having left it, so a walk may begin
    // outside.
    return step > 0 ? value >= hi : value < lo;
}

// Ceiling of a / b for b > 0.
__int128 ceilDivPositive(__int128 a, int64_t b)
{
    // Division truncates towards zero, which already is the ceiling for a negative a: -3 / 2 gives
    // -1. Only a positive a with a remainder needs the extra one: 7 / 2 gives 4.
    const __int128 q = a / b;
    return (a % b != 0 && a > 0) ? q + 1 : q;
}

// Whether both ends of a segment lie beyond the same side of area.
bool segmentBeyondOneSide(const GP::Point& a, const GP::Point& b, const GP::Rect& area)
{
    // A quick rejection only: a diagonal that passes outside a corner of the area is not caught
    // here and is left to walkLineInside, which then plots nothing.
    return (a.x < area.x1 && b.x < area.x1) || (a.x >= area.x2 && b.x >= area.x2) || (a.y < area.y1 && b.y < area.y1)
        || (a.y >= area.y2 && b.y >= area.y2);
}

// Clamps the coordinates of an axis-parallel segment from start to end to
// [lo, hi): a start outside moves to the first row (or column) inside, an
// end beyond becomes the first one past the area in the direction of
// travel.
void clampSegmentAxis(int32_t& start, int32_t& end, int32_t lo, int32_t hi)
{
    // With [0, 8), a segment from 10 to -5 becomes 7 to -1 and still covers 7 down to 0, because
    // the end point is not drawn. Equal ends have no length and stay as they are.
    if (end > start) {
        start = std::max(start, lo);
        end = std::min(end, hi);
    } else if (end < start) {
        start = std::min(start, hi - 1);
        end = std::max(end, lo - 1);
    }
}

} // namespace

// Read by initPictureFunctions, so a change does not reach a picture whose fill routine is already
// chosen until that method runs again.
bool Picture::s_bAllowISSE2Fill = true;

Picture::Picture()
{
    // fillAreaUC calls through the pointer set here, so this must happen before the first fill.
    initPictureFunctions();
}

Picture::~Picture()
{
    freeData();
}

// Deletes the buffer only if the picture owns it, then returns to the owning state, on which
// reallocData and adoptPixels rely. Size and capacity are left to the caller.
void Picture::freeData()
{
    if (m_bOwnsData)
        delete[] m_pData;
    m_pData = nullptr;
    m_bOwnsData = true;
}

// Gives the picture a new size, with the origin back at 0, 0 and clipping off. Pixels are not
// rearranged or cleared when the buffer is reused, so the caller must draw over them. Negative
// sizes are refused before anything changes.
bool Picture::setSize(int32_t width, int32_t height, bool shrink)
{
    if (width < 0 || height < 0 || !reallocData(width, height, shrink))
        return false;
    m_iWidth = width;
    m_iHeight = height;
    m_origin = GP::Point();
    resetClipRect();
    return true;
}

bool Picture::reallocData(int32_t width, int32_t height, bool shrink)
{
    if (width < 0 || height < 0)
        return false;
    const int64_t need = int64_t(width) * height * 4;
    // A larger buffer is kept unless shrink asks for an exact fit. This also holds for a borrowed
    // buffer, which then stays in use.
    if (m_pData && (need == m_capacity || (need < m_capacity && !shrink)))
        return true;
    freeData();
    // The old buffer is gone from here on, so a failed allocation leaves a picture of size 0 by 0
    // without data.
    m_iWidth = m_iHeight = 0;
    m_capacity = 0;
    // An empty picture still gets a small buffer, so a null m_pData is not the mark of an empty
    // size.
    const int64_t bytes = need > 0 ? need : kEmptyPictureBytes;
    if (uint64_t(bytes) / 4 > SIZE_MAX / 4)
        return false;
    // The trailing parentheses zero the new pixels.
    m_pData = new (std::nothrow) uint32_t[size_t(bytes / 4)]();
    if (!m_pData)
        return false;
    m_capacity = bytes;
    return true;
}

void Picture::releaseDIB()
{
    freeData();
    m_capacity = 0;
}

// Draws into memory of the caller, which must outlive its use here and is never deleted by this
// class. Rows must follow each other without padding, since the width also serves as the stride.
void Picture::setBorrowedPixels(uint32_t* pixels, int32_t width, int32_t height)
{
    freeData();
    m_pData = pixels;
    // Must come after freeData, which sets the flag to true.
    m_bOwnsData = false;
    m_iWidth = width;
    m_iHeight = height;
    m_capacity = int64_t(width) * height * 4;
    m_origin = GP::Point();
    resetClipRect();
}

// Takes over the array, which freeData later releases with delete[]. The ownership flag needs no
// assignment because freeData has just set it.
void Picture::adoptPixels(std::unique_ptr<uint32_t[]> pixels, int32_t width, int32_t height)
{
    freeData();
    m_pData = pixels.release();
    m_iWidth = width;
    m_iHeight = height;
    m_capacity = std::max(int64_t(width) * height * 4, kEmptyPictureBytes);
    m_origin = GP::Point();
    resetClipRect();
}

int32_t Picture::getAnimationWidth() const
{
    if (getAnimationOrientation() == eFramesStacked)
        return m_iWidth;
    // The maximum keeps a frame count of 0 from dividing by zero. A remainder is dropped: 100
    // pixels in 3 frames give 33.
    return int32_t(uint32_t(m_iWidth) / std::max(getNumAnimations(), 1u));
}

int32_t Picture::getAnimationHeight() const
{
    if (getAnimationOrientation() != eFramesStacked)
        return m_iHeight;
    return int32_t(uint32_t(m_iHeight) / std::max(getNumAnimations(), 1u));
}

// --- Clip rectangle and origin ----------------------------------------------

GP::Rect Picture::getPictureArea() const
{
    // Drawing coordinates count from the origin, so the first buffer column has x = -m_origin.x. A
    // width of 100 with origin 10 spans -10 to 90.
    return {-m_origin.x, -m_origin.y, m_iWidth - m_origin.x, m_iHeight - m_origin.y};
}

GP::Rect Picture::getLineArea() const
{
    return m_bClipping ? m_clipRect : getPictureArea();
}

// Stores the part of r that lies inside the picture and has no negative coordinates. If nothing is
// left, the clip rectangle is empty but clipping is still on, so the checked drawing methods draw
// nothing.
void Picture::setClipRect(const GP::Rect& r)
{
    GP::Rect drawable = getPictureArea();
    if (!drawable.isEmpty() && drawable.x2 > 0 && drawable.y2 > 0) {
        drawable.x1 = std::max(drawable.x1, 0);
        drawable.y1 = std::max(drawable.y1, 0);
    } else {
        drawable = GP::Rect();
    }
    m_clipRect = (!r.isEmpty() && !drawable.isEmpty() && r.overlaps(drawable)) ? r.intersection(drawable) : GP::Rect();
    m_bClipping = true;
}

// Blends one colour through a mask of 8-bit coverage values, such as a glyph. pitch is the
// distance in bytes between mask rows and may differ from width.
void Picture::drawCoverage(const uint8_t* coverage, int32_t pitch, int32_t width, int32_t rows, int32_t x, int32_t y,
                           uint32_t rgb)
{
    const GP::Rect area = m_bClipping ? m_clipRect : GP::Rect(0, 0, m_iWidth, m_iHeight);
    const uint32_t colour = rgb & 0x00FFFFFFu;
    for (int32_t row = 0; row < rows; ++row) {
        const int32_t py = y + row;
        if (py < area.y1 || py >= area.y2)
            continue;
        const uint8_t* line = coverage + int64_t(row) * pitch;
        for (int32_t col = 0; col < width; ++col) {
            const int32_t px = x + col;
            // The coverage becomes the alpha of the colour, replacing any alpha in rgb: coverage
            // 128 with 0xFFAA0000 blends 0x80AA0000. Zero coverage is skipped.
            if (line[col] != 0 && px >= area.x1 && px < area.x2)
                setPixelUC(px, py, uint32_t(line[col]) << 24 | colour);
        }
    }
}

void Picture::resetClipRect()
{
    m_bClipping = false;
    // The rectangle is kept at the picture size even with clipping off, because checkClipRect
    // reads it without looking at m_bClipping.
    m_clipRect = GP::Rect(0, 0, m_iWidth, m_iHeight);
}

// Cuts r to the clip rectangle. A rectangle with reversed edges is put in order for the test and
// reversed again afterwards, so the caller keeps its direction. On false r is empty and both
// offsets are 0.
bool Picture::checkClipRect(GP::Rect& r, int32_t* dx, int32_t* dy) const
{
    const bool swapX = r.x2 < r.x1;
    const bool swapY = r.y2 < r.y1;
    if (swapX)
        std::swap(r.x1, r.x2);
    if (swapY)
        std::swap(r.y1, r.y2);
    if (dx)
        *dx = 0;
    if (dy)
        *dy = 0;
    if (r.isEmpty() || m_clipRect.isEmpty() || !r.overlaps(m_clipRect)) {
        r = GP::Rect();
        return false;
    }
    const GP::Rect cut = r.intersection(m_clipRect);
    // The offset is zero or negative: a left edge of -5 cut to 0 gives -5. Subtracting it from a
    // source position skips the columns cut away.
    if (dx && cut.x1 != r.x1)
        *dx = r.x1 - cut.x1;
    if (dy && cut.y1 != r.y1)
        *dy = r.y1 - cut.y1;
    r = cut;
    if (swapX)
        std::swap(r.x1, r.x2);
    if (swapY)
        std::swap(r.y1, r.y2);
    return true;
}

void Picture::setOrigin(const GP::Point& p)
{
    if (!m_bClipping) {
        m_origin = p;
        return;
    }
    GP::Rect moved = m_clipRect;
    // Shifts the clip rectangle against the origin so that it stays over the same buffer pixels:
    // moving the origin from 0 to 10 turns columns 20 to 50 into 10 to 40.
    moved.moveBy(m_origin.x - p.x, m_origin.y - p.y);
    m_origin = p;
    // Needs the new origin already stored, since setClipRect cuts against getPictureArea.
    setClipRect(moved);
}

// --- Unchecked primitives ---------------------------------------------------

void Picture::setPixelUC(int32_t x, int32_t y, uint32_t colour)
{
    uint32_t* p = pixelAddress(x, y);
    *p = DETAIL::blendColour(*p, colour);
}

void Picture::invertPixelUC(int32_t x, int32_t y)
{
    // Flips the alpha byte as well, unlike invertRGBPixel.
    uint32_t* p = pixelAddress(x, y);
    *p = ~*p;
}

// Has the signature of setPixelUC so that the line walk can take either one as its plot operation.
void Picture::invertRGBPixel(int32_t x, int32_t y, uint32_t /*unused*/)
{
    *pixelAddress(x, y) ^= 0x00FFFFFFu;
}

void Picture::drawLineHUC(int32_t x, int32_t y, int32_t length, uint32_t colour)
{
    if (length <= 0 || (colour >> 24) == 0)
        return;
    uint32_t* p = pixelAddress(x, y);
    // An opaque colour replaces the pixels outright, so they need not be read.
    if ((colour >> 24) == 255) {
        std::fill_n(p, length, colour);
        return;
    }
    for (int32_t i = 0; i < length; ++i)
        p[i] = DETAIL::blendColour(p[i], colour);
}

void Picture::drawLineVUC(int32_t x, int32_t y, int32_t length, uint32_t colour)
{
    if (length <= 0 || (colour >> 24) == 0)
        return;
    uint32_t* p = pixelAddress(x, y);
    // One row down is m_iWidth pixels further on.
    for (int32_t i = 0; i < length; ++i, p += m_iWidth)
        *p = DETAIL::blendColour(*p, colour);
}

// Draws from the first point up to, but not including, the second, so joined segments do not blend
// their shared point twice. From 0,0 to 4,2 the pixels are 0,0, 1,1, 2,1 and 3,2.
void Picture::drawLineUC(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour)
{
    // Doubled error terms along the major axis M (x when |dx| > |dy|) and
    // the minor axis n.
    const int32_t d2[2] = {2 * std::abs(x2 - x1), 2 * std::abs(y2 - y1)};
    const int M = d2[0] > d2[1] ? 0 : 1;
    const int n = 1 - M;
    if (d2[M] == 0)
        return; // both end points equal
    const int32_t step[2] = {x2 < x1 ? -1 : 1, y2 < y1 ? -1 : 1};
    const int32_t end = M == 0 ? x2 : y2;
    int32_t pos[2] = {x1, y1};
    // Starts half a major step back, which rounds the minor coordinate to the nearest row or
    // column. For 0,0 to 4,2 this is 4 - 4 = 0, so the first step already moves y.
    int32_t err = d2[n] - (d2[M] >> 1);
    for (;;) {
        setPixelUC(pos[0], pos[1], colour);
        pos[M] += step[M];
        if (pos[M] == end)
            break;
        if (err >= 0) {
            pos[n] += step[n];
            err -= d2[M];
        }
        err += d2[n];
    }
}

// Takes the points in pairs, each pair one segment, and ignores an odd last point. Pairs marked
// with kSkipSegment in the first x are left out; drawLines sets that mark.
void Picture::drawLinesUC(const GP::Point* points, uint32_t count, uint32_t colour)
{
    for (uint32_t i = 0; i + 1 < count; i += 2) {
        const GP::Point& a = points[i];
        const GP::Point& b = points[i + 1];
        if (a.x == kSkipSegment)
            continue;
        // The run helpers only go upwards, so a reversed segment is turned round without its end
        // point: y from 5 to 2 starts at min(5, 3) = 3 with length 3 and covers 3, 4 and 5.
        if (a.x == b.x)
            drawLineVUC(a.x, std::min(a.y, b.y + 1), std::abs(b.y - a.y), colour);
        else if (a.y == b.y)
            drawLineHUC(std::min(a.x, b.x + 1), a.y, std::abs(b.x - a.x), colour);
        else
            drawLineUC(a.x, a.y, b.x, b.y, colour);
    }
}

void Picture::drawRectangleUC(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
{
    drawLineHUC(x, y, w, colour);
    if (h >= 2)
        drawLineHUC(x, y + h - 1, w, colour);
    // The columns leave out the first and last row, so a translucent colour is not blended twice
    // at the corners.
    if (h > 2) {
        drawLineVUC(x, y + 1, h - 2, colour);
        drawLineVUC(x + w - 1, y + 1, h - 2, colour);
    }
}

// --- Checked lines and rectangles -------------------------------------------

bool Picture::cutToClip(int32_t& x, int32_t& y, int32_t& w, int32_t& h, int32_t* dx, int32_t* dy) const
{
    if (dx)
        *dx = 0;
    if (dy)
        *dy = 0;
    if (w <= 0 || h <= 0)
        return false;
    if (!m_bClipping)
        return true;
    GP::Rect r(x, y, x + w, y + h);
    if (!checkClipRect(r, dx, dy))
        return false;
    x = r.x1;
    y = r.y1;
    w = r.getWidth();
    h = r.getHeight();
    return true;
}

void Picture::drawLineH(int32_t x, int32_t y, int32_t length, uint32_t colour)
{
    // cutToClip works on references, so the fixed thickness of 1 needs a variable.
    int32_t h = 1;
    if (cutToClip(x, y, length, h))
        drawLineHUC(x, y, length, colour);
}

void Picture::drawLineV(int32_t x, int32_t y, int32_t length, uint32_t colour)
{
    int32_t w = 1;
    if (cutToClip(x, y, w, length))
        drawLineVUC(x, y, length, colour);
}

void Picture::drawRectangle(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
{
    if (w <= 0 || h <= 0)
        return;
    if (!m_bClipping)
        return drawRectangleUC(x, y, w, h, colour);
    const GP::Rect whole(x, y, x + w, y + h);
    GP::Rect cut = whole;
    if (!checkClipRect(cut, nullptr, nullptr))
        return;
    if (cut == whole)
        return drawRectangleUC(x, y, w, h, colour);

    // Only edges that survive the cut are drawn; the border of the clip rectangle must not appear
    // as an edge. A rectangle of one row has the same top and bottom, which is drawn once.
    const bool top = cut.y1 == y;
    const bool bottom = cut.y2 == y + h && !(top && h == 1);
    if (top)
        drawLineHUC(cut.x1, y, cut.getWidth(), colour);
    if (bottom)
        drawLineHUC(cut.x1, y + h - 1, cut.getWidth(), colour);
    // Columns skip a row already drawn as an edge. With y 0, h 10 and a clip starting at row 5,
    // the cut is 5 to 10, the bottom line takes row 9 and the columns cover 5 to 8.
    const int32_t rowsFrom = top ? cut.y1 + 1 : cut.y1;
    const int32_t rowsTo = bottom ? cut.y2 - 1 : cut.y2;
    if (rowsTo <= rowsFrom)
        return;
    if (cut.x1 == x)
        drawLineVUC(x, rowsFrom, rowsTo - rowsFrom, colour);
    if (cut.x2 == x + w)
        drawLineVUC(x + w - 1, rowsFrom, rowsTo - rowsFrom, colour);
}

// Plots the pixels drawLineUC would choose, but only those inside area, and jumps straight to the
// first candidate. Clipping the end points instead would change the slope and shift pixels.
void Picture::walkLineInside(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, const GP::Rect& area,
                             tPixelOp plot)
{
    // The walk of drawLineUC with the major axis M (x when |dx| > |dy|) and
    // the minor axis n. Before pixel k the minor coordinate has moved
    // increments(k) times, where increments(k) counts the m >= 0 with
    // m * d2[M] <= err0 + (k - 1) * d2[n]; so the state at any pixel is
    // known without walking to it.
    const int64_t d2[2] = {2 * std::llabs(int64_t(x2) - x1), 2 * std::llabs(int64_t(y2) - y1)};
    const int M = d2[0] > d2[1] ? 0 : 1;
    const int n = 1 - M;
    if (d2[M] == 0)
        return; // both end points equal
    const int32_t step[2] = {x2 < x1 ? -1 : 1, y2 < y1 ? -1 : 1};
    const int64_t start[2] = {x1, y1};
    const int64_t lo[2] = {area.x1, area.y1};
    const int64_t hi[2] = {area.x2, area.y2};
    // The number of pixels equals the major distance, as the end point is left out.
    const int64_t pixels = d2[M] / 2;
    const int64_t err0 = d2[n] - d2[M] / 2;

    auto increments = [&](int64_t k) -> int64_t {
        // For 0,0 to 4,2 err0 is 0 and the doubled distances are 8 and 4, so pixels 1, 2 and 3
        // have moved 1, 1 and 2 times. The wide type holds the product for far-off coordinates.
        const __int128 e = err0 + __int128(k - 1) * d2[n];
        return e < 0 ? 0 : int64_t(e / d2[M]) + 1;
    };

    // First pixel with the major coordinate inside, then with the minor one.
    int64_t k = stepsToEnterRange(start[M], step[M], lo[M], hi[M]);
    const int64_t minorNeed = stepsToEnterRange(start[n], step[n], lo[n], hi[n]);
    if (minorNeed > 0) {
        // The minor coordinate never changes, so a line that starts outside on that axis cannot
        // come in.
        if (d2[n] == 0)
            return;
        // Solves increments(k) >= minorNeed for the smallest k. In the same example a need of 2
        // gives 1 + 8 / 4 = 3, the first pixel with y = 2. The result is limited to pixels before
        // it is narrowed.
        const __int128 first = 1 + ceilDivPositive(__int128(minorNeed - 1) * d2[M] - err0, d2[n]);
        k = std::max<int64_t>(k, int64_t(std::min<__int128>(first, pixels)));
    }
    if (k >= pixels)
        return;

    // Rebuilds the error and position the stepwise walk would have at pixel k, so the loop can go
    // on with the same steps as drawLineUC.
    const int64_t moved = increments(k);
    int64_t err = int64_t(err0 + __int128(k) * d2[n] - __int128(moved) * d2[M]);
    int64_t pos[2];
    pos[M] = start[M] + k * step[M];
    pos[n] = start[n] + moved * step[n];
    for (; k < pixels; ++k) {
        // Neither coordinate ever turns back, so once one has passed the area no later pixel can
        // be inside.
        if (leftRangeForGood(pos[M], step[M], lo[M], hi[M]) || leftRangeForGood(pos[n], step[n], lo[n], hi[n]))
            break;
        if (pos[0] >= lo[0] && pos[0] < hi[0] && pos[1] >= lo[1] && pos[1] < hi[1])
            (this->*plot)(int32_t(pos[0]), int32_t(pos[1]), colour);
        pos[M] += step[M];
        if (err >= 0) {
            pos[n] += step[n];
            err -= d2[M];
        }
        err += d2[n];
    }
}

void Picture::drawLineWith(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, tPixelOp plot)
{
    const GP::Rect area = getLineArea();
    if (area.isEmpty() || segmentBeyondOneSide({x1, y1}, {x2, y2}, area))
        return;
    walkLineInside(x1, y1, x2, y2, colour, area, plot);
}

void Picture::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour)
{
    const GP::Rect area = getLineArea();
    if (area.isEmpty() || segmentBeyondOneSide({x1, y1}, {x2, y2}, area))
        return;
    // With both ends inside, every pixel between them is inside too, and the plain walk needs no
    // tests.
    if (area.contains(x1, y1) && area.contains(x2, y2))
        return drawLineUC(x1, y1, x2, y2, colour);
    walkLineInside(x1, y1, x2, y2, colour, area, &Picture::setPixelUC);
}

void Picture::invertLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The colour is not used by invertRGBPixel. Alpha bytes stay as they are.
    drawLineWith(x1, y1, x2, y2, 0, &Picture::invertRGBPixel);
}

// Works in two passes and changes the caller's points: segments are clamped or marked as skipped,
// then drawLinesUC draws what remains.
void Picture::drawLines(GP::Point* points, uint32_t count, uint32_t colour)
{
    const GP::Rect area = getLineArea();
    for (uint32_t i = 0; i + 1 < count; i += 2) {
        GP::Point& a = points[i];
        GP::Point& b = points[i + 1];
        if (a.x == kSkipSegment)
            continue;
        if (area.isEmpty() || segmentBeyondOneSide(a, b, area)) {
            a.x = kSkipSegment;
        } else if (a.x == b.x) {
            // The shared x is known to be inside, since a segment beyond one side was rejected
            // above; only y needs clamping.
            clampSegmentAxis(a.y, b.y, area.y1, area.y2);
        } else if (a.y == b.y) {
            clampSegmentAxis(a.x, b.x, area.x1, area.x2);
        } else if (!area.contains(a.x, a.y) || !area.contains(b.x, b.y)) {
            // A diagonal crossing the border is drawn at once, before the segments of the second
            // pass, and then marked so that it is not drawn again.
            walkLineInside(a.x, a.y, b.x, b.y, colour, area, &Picture::setPixelUC);
            a.x = kSkipSegment;
        }
    }
    drawLinesUC(points, count, colour);
}

// --- Whole picture ----------------------------------------------------------

void Picture::clear(uint32_t colour)
{
    // Overwrites the whole buffer without blending and without regard to clipping or origin.
    if (m_pData)
        std::fill_n(m_pData, int64_t(m_iWidth) * m_iHeight, colour);
}

void Picture::flipVertical()
{
    // Swaps rows from the outside in; with an odd height the middle row stays where it is.
    for (int32_t i = 0; i < m_iHeight / 2; ++i) {
        uint32_t* upper = m_pData + int64_t(i) * m_iWidth;
        uint32_t* lower = m_pData + int64_t(m_iHeight - 1 - i) * m_iWidth;
        std::swap_ranges(upper, upper + m_iWidth, lower);
    }
}

void Picture::grabPicture(int32_t x, int32_t y, int32_t w, int32_t h, Picture& target) const
{
    // setSize resets the target's origin and clipping, so 0, 0 is its first pixel and the whole
    // area can be written.
    if (target.setSize(w, h, true))
        target.copyArea(0, 0, w, h, *this, x, y);
}

// Colours a picture whose channels are masks: red is a grey base for all channels, green weighs
// colourB and blue weighs colourA. Alpha is kept.
void Picture::processLayers(uint32_t colourA, uint32_t colourB)
{
    const bool skipTransparent = hasAlphaChannel();
    const int64_t count = int64_t(m_iWidth) * m_iHeight;
    for (int64_t i = 0; i < count; ++i) {
        uint32_t& p = m_pData[i];
        if (skipTransparent && (p >> 24) == 0)
            continue;
        const uint32_t base = (p >> 16) & 0xFF;
        const uint32_t maskG = (p >> 8) & 0xFF;
        const uint32_t maskB = p & 0xFF;
        uint32_t out = p & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            // For a base of 200, green 0, blue 255 and a channel of 100 in colourA, the sum is 200
            // + 100 = 300 and is held at 255 so that it does not spill into the next channel.
            const uint32_t a = (colourA >> shift) & 0xFF;
            const uint32_t b = (colourB >> shift) & 0xFF;
            out |= std::min<uint32_t>(base + (b * maskG + a * maskB) / 255, 255) << shift;
        }
        p = out;
    }
}

} // namespace QZ::UIA
