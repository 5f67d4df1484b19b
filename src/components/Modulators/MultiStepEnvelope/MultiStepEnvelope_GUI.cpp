/*
 * Draws a breakpoint envelope and lets the mouse edit it in a data block that the owner attaches.
 * A breakpoint stores the length of the segment that leads to it, not its position, so absolute
 * times are running sums, which the block's scale (ms per pixel) and scroll position turn into
 * pixels. A press picks a drag mode by hit tests, moves then write straight into the block, and
 * listeners are told after the change. Changes of position, font or style rebuild the areas;
 * changes of scale, scroll or grid base rebuild the grid and ruler values that drawing reads.
 */
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelope_GUI.h"

#include "gp/src/Common/Region_GP.h"
#include "src/gui/Controls/KorvaneControl_GUI.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Fonts/Font_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Fonts/FontManager_XGL.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace QZ::VANE::GUI {

namespace {
// The first two are button numbers, the other two are actions, so the shared value 2 does not
// clash.
constexpr uint32_t kEnvLeft = 1;
constexpr uint32_t kEnvRight = 2;
constexpr uint32_t kEnvRelease = 2;
constexpr uint32_t kEnvDoubleClick = 3;
// Drawing reaches this far outside the clip (the squares and strokes).
constexpr int32_t kSlack = 10;

bool nearClip(const QZ::GP::Rect& clip, int32_t x) { return x >= clip.x1 - kSlack && x <= clip.x2 + kSlack; }

// The right and bottom edges lie outside: a width from 6 to 100 takes x = 99 but not 100. An empty
// rectangle holds no point.
bool insideRect(const QZ::GP::Rect& r, int32_t x, int32_t y)
{
    return r.x1 < r.x2 && r.y1 < r.y2 && r.x1 <= x && x < r.x2 && r.y1 <= y && y < r.y2;
}

float clampTime(float ms) { return std::clamp(ms, MultiStepEnvelope::kMinTime, MultiStepEnvelope::kMaxTime); }
float clampScale(float s) { return std::clamp(s, MultiStepEnvelope::kMinScale, MultiStepEnvelope::kMaxScale); }
} // namespace

MultiStepEnvelope::~MultiStepEnvelope() = default;

// ---- geometry and mappings

int32_t MultiStepEnvelope::count() const { return m_pData ? int32_t(m_pData->breakPoints.size()) : 0; }

// Without data the scale is 1, so that the division in xOfTime stays defined.
float MultiStepEnvelope::getDataScale() const { return m_pData ? m_pData->dataScale : 1.0f; }
float MultiStepEnvelope::getDataPos() const { return m_pData ? m_pData->dataPos : 0.0f; }
bool MultiStepEnvelope::getGridMode() const { return m_pData && m_pData->gridMode; }

MultiStepEnvelope::eEditMode MultiStepEnvelope::getEditMode() const
{
    return !m_pData || m_pData->slideMode ? eSlide : eFixed;
}

// With the area starting at x = 6, a scroll position of 100 ms and 5 ms per pixel, 350 ms lands on
// 250 / 5 + 6 = 56. The result is not limited to the area, so drawing has to clip.
int32_t MultiStepEnvelope::xOfTime(float ms) const
{
    return int32_t((ms - getDataPos()) / getDataScale() + float(m_rArea.x1));
}

// The highest level lies on the area's top row and the lowest on its last row, y2 - 1. For an area
// from 3 to 104 and levels 0 to 1, level 0.8 gives 103 - 80 = 23. Equal limits put everything on
// the last row instead of dividing by zero.
int32_t MultiStepEnvelope::yOfLevel(float level) const
{
    const float range = m_fMaxLevel - m_fMinLevel;
    const float height = float(m_rArea.y2 - m_rArea.y1 - 1);
    return int32_t(float(m_rArea.y2 - 1) - (range != 0.0f ? height * (level - m_fMinLevel) / range : 0.0f));
}

// Reverses yOfLevel: in an area from 3 to 104 row 23 gives 80 / 100 = 0.8. The clamp keeps a drag
// that leaves the area within the level limits.
float MultiStepEnvelope::levelAt(int32_t y) const
{
    const int32_t height = m_rArea.y2 - m_rArea.y1 - 1;
    if (height <= 0) // an area one pixel high has no levels
        return m_fMinLevel;
    const float level = float(m_rArea.y2 - y - 1) * (m_fMaxLevel - m_fMinLevel) / float(height) + m_fMinLevel;
    return std::clamp(level, m_fMinLevel, m_fMaxLevel);
}

float MultiStepEnvelope::translateTimeToGrid(float ms) const
{
    if (m_fGridSpacing <= 0.0f)
        return ms;
    // Half a step is added before cutting, which rounds to the nearest line: with a spacing of 50,
    // 130 ms becomes 150 and 120 ms becomes 100.
    return std::trunc((ms + m_fGridSpacing / 2.0f) / m_fGridSpacing) * m_fGridSpacing;
}

// Reverses xOfTime, but snaps in grid mode, so clicks and breakpoint drags land on grid lines
// without further code.
float MultiStepEnvelope::timeAt(int32_t x) const
{
    const float ms = getDataPos() + float(x - m_rArea.x1) * getDataScale();
    return getGridMode() ? translateTimeToGrid(ms) : ms;
}

// Sums the segment lengths up to and including the index: lengths 0, 250, 250, 250 give 500 for
// index 2. A negative index gives 0, which lets callers pass i - 1 for the first segment, and an
// index past the end gives the total time.
float MultiStepEnvelope::getBreakPointAbsTime(int32_t index) const
{
    if (index < 0 || count() == 0)
        return 0.0f;
    const int32_t last = std::min(index, count() - 1);
    float sum = 0.0f;
    for (int32_t i = 0; i <= last; ++i)
        sum += m_pData->breakPoints[size_t(i)].time;
    return sum;
}

float MultiStepEnvelope::calculateTotalTime() const { return getBreakPointAbsTime(count() - 1); }

float MultiStepEnvelope::slopeShare(float slope)
{
    return slope <= 0.5f ? 2.0f * slope * slope : (4.0f - 2.0f * slope) * slope - 1.0f;
}

float MultiStepEnvelope::calcYValue(float x1, float y1, float x2, float y2, float slope, float x) const
{
    // A segment without width would divide by zero below.
    if (x1 == x2)
        return y1;
    // The limits have to keep the slope above 0, where the share is 0 and k has no finite value.
    float s = std::clamp(slope, m_fMinSlope, m_fMaxSlope);
    // At exactly 0.5 k becomes 1 and the formula turns into 0 / 0; the nudge gives an almost
    // straight line instead.
    if (std::fabs(s - 0.5f) < 1e-5f)
        s = 0.49999f;
    // Chooses k so that the exponential passes through slopeShare in the middle. Slope 0.25 has
    // share 0.125, so root is 7, k is 49, and halfway (7 - 1) / (49 - 1) is 0.125 again.
    const float root = 1.0f / slopeShare(s) - 1.0f;
    const float k = root * root;
    return (std::pow(k, (x - x1) / (x2 - x1)) - 1.0f) / (k - 1.0f) * (y2 - y1) + y1;
}

void MultiStepEnvelope::layoutGeometry()
{
    const QZ::GP::Rect& r = getPosition();
    m_rArea = QZ::GP::Rect(r.x1 + 6, r.y1 + 3, r.x2 - 4, r.y2 - 4);
    // Reset first, so that switching the ruler off leaves no old rectangle for the press test to
    // hit.
    m_rRuler = QZ::GP::Rect();
    if (m_uStyles & eRuler) {
        const int32_t h = m_pFont ? m_pFont->getCharHeight() : 10;
        // The ruler takes its strip from the area's bottom: with a character height of 12 and a
        // control bottom of 200, the area ends at 181 and the ruler starts at 184.
        m_rArea.y2 = r.y2 - h - 7;
        m_rRuler = QZ::GP::Rect(r.x1 + 6, r.y2 - h - 4, r.x2 - 4, r.y2 + 5);
    }
    layoutScale();
}

void MultiStepEnvelope::layoutScale()
{
    const float scale = getDataScale();
    // Here d is the distance of grid lines in pixels, halved or doubled towards 8 to 16. A base of
    // 500 ms at 5 ms per pixel starts at 100 and ends at 12.5, which makes the spacing 62.5 ms and
    // the factor 32.
    float d = m_fGridBase / scale;
    m_fGridFactor = 4.0f;
    // The factor's limit of 128 allows five halvings from 4, so lines may stay wider apart than 16
    // pixels when zoomed in far.
    while (d > 16.0f && m_fGridFactor < 128.0f) {
        d /= 2.0f;
        m_fGridFactor *= 2.0f;
    }
    // This loop ends only for a positive d, which is one reason why setGridBaseTime refuses zero
    // and negative values.
    while (d < 8.0f) {
        d *= 2.0f;
        m_fGridFactor /= 2.0f;
    }
    m_fGridSpacing = scale * d;

    const int32_t width = m_rArea.x2 - m_rArea.x1;
    // From here on the ruler counts in seconds, while the envelope's times stay in ms.
    const float start = getDataPos() * 0.001f;
    const float end = start + float(width) * scale * 0.001f;
    const float span = end - start;
    // An area without width has no ruler to work out, and the logarithm below needs a positive
    // span. The former ruler values stay.
    if (width <= 0 || !(span > 0.0f))
        return;
    const int p = int(std::floor(std::log10(span)));
    const float unit = std::pow(10.0f, float(p));
    char text[32];
    int32_t labelWidth = 0;
    // The rounded times at both ends of the view serve as samples for the label width, which
    // limits how many labels fit side by side.
    for (float value : {std::ceil(start / unit) * unit, std::floor(end / unit) * unit}) {
        std::snprintf(text, sizeof text, "%.*f", std::max(p - 1, 0), double(value));
        const int32_t w = m_pFont ? m_pFont->getStringWidth(text, -1) : int32_t(6 * std::strlen(text));
        labelWidth = std::max(labelWidth, w);
    }
    m_iRulerLabelWidth = labelWidth;
    const int32_t labels = std::clamp(width / (labelWidth + 8), 1, 10);
    const float b = span / float(labels);
    // Rounds the wanted distance up to 1, 2, 5 or 10 times a power of ten. A span of 3.5 s with
    // ten labels asks for 0.35 s; mantissa 3.5 picks 5, so the step is 0.5 s with one decimal.
    const int i = int(std::floor(std::log10(b)));
    const float mantissa = b / std::pow(10.0f, float(i));
    const int c = mantissa > 5.0f ? 10 : mantissa > 2.0f ? 5 : mantissa > 1.0f ? 2 : 1;
    const float step = float(c) * std::pow(10.0f, float(i));
    m_iRulerDecimals = i < 0 ? -i : 0;
    const float first = std::ceil(start / step) * step;
    const int32_t steps = int32_t(span / step);
    const int32_t pixels = steps != 0 ? width / steps : 0;
    // Decides into how many parts a labelled step is split. Seven steps on 700 pixels are 100
    // pixels each, so a step of 0.5 s gets five parts of 0.1 s; steps narrower than 20 pixels stay
    // whole.
    if (pixels < 50)
        m_iRulerMajorEvery = (pixels < 20 || c == 5) ? 1 : 2;
    else
        m_iRulerMajorEvery = (c == 1 || c == 5 || c == 10) ? 5 : 2;
    m_fRulerMinorStep = step / float(m_iRulerMajorEvery);
    // Steps back from the first label to the first small mark in view. With a view from 0.75 s,
    // step 0.5 and parts of 0.1, the label is at 1.0 and k is 2, so marks start at 0.8 with phase
    // 3, and mark 2 is the labelled one, as 3 + 2 is divisible by 5.
    const int32_t k = int32_t((first - start) / m_fRulerMinorStep);
    m_fRulerFirst = first - float(k) * m_fRulerMinorStep;
    m_iRulerPhase = k > 0 ? m_iRulerMajorEvery - k : k;
    m_iRulerCount = int32_t((end - m_fRulerFirst) / m_fRulerMinorStep);
}

void MultiStepEnvelope::relayoutAndInvalidate()
{
    layoutScale();
    invalidate(2);
}

void MultiStepEnvelope::setPosition(const QZ::GP::Rect& rect)
{
    // The base call comes first, because layoutGeometry reads the rectangle back through
    // getPosition.
    QZ::XGL::Control::setPosition(rect);
    layoutGeometry();
}

// ---- life on a form

void MultiStepEnvelope::takeFont(uint32_t id)
{
    QZ::XGL::FontManager* fonts = getFontManager();
    // The old font is released by its number, so this has to happen before m_uFontResource is
    // overwritten.
    if (m_pFont != nullptr && fonts != nullptr)
        fonts->releaseResource(m_uFontResource);
    m_uFontResource = id;
    m_pFont = fonts != nullptr && id != 0 ? fonts->allocResource(id, false) : nullptr;
    // The ruler's height and label widths depend on the font.
    layoutGeometry();
}

// Off a form only the number is stored; onInit then loads the font.
void MultiStepEnvelope::setFontResource(uint32_t id)
{
    if (getForm() != nullptr)
        takeFont(id);
    else
        m_uFontResource = id;
}

void MultiStepEnvelope::onInit(QZ::XGL::Form* form)
{
    QZ::XGL::Control::onInit(form);
    // The timer is what makes onEvent look at the data's redraw flag.
    if (form != nullptr)
        form->addTimerListener(this, kTimerID, 0);
    takeFont(m_uFontResource);
}

void MultiStepEnvelope::onDestroy()
{
    // Timer and font are given back before the base's onDestroy, while the form and the font
    // manager can still be asked for.
    if (QZ::XGL::Form* form = getForm())
        form->removeTimerListener(this, kTimerID);
    if (m_pFont != nullptr && getFontManager() != nullptr)
        getFontManager()->releaseResource(m_uFontResource);
    // Cleared so that a later takeFont does not release the font twice. The number stays, so
    // onInit can load it again.
    m_pFont = nullptr;
    QZ::XGL::Control::onDestroy();
}

bool MultiStepEnvelope::getInvalidRegion(QZ::GP::Region& region, uint32_t aspects)
{
    if (aspects == 0)
        return false;
    if (aspects != 1)
        return QZ::XGL::Control::getInvalidRegion(region, aspects);
    // Aspect 1 stands for a moved cursor, and two columns one pixel wide are enough for it: the
    // one last drawn and the new one. Using the drawn position, not the previous one, also erases
    // the right column when the cursor moved several times between two paints.
    QZ::GP::Region columns;
    for (float ms : {m_fDrawnCursor, m_fCursor}) {
        const int32_t x = xOfTime(ms);
        QZ::GP::Region column(QZ::GP::Rect(x, m_rArea.y1, x + 1, m_rArea.y2));
        QZ::GP::Region sum;
        QZ::GP::Region::add(sum, columns, column);
        columns = sum;
    }
    QZ::GP::Region merged;
    QZ::GP::Region::add(merged, region, columns);
    region = merged;
    return true;
}

// ---- the panel's operations

void MultiStepEnvelope::setEnvelopeData(QZ::VANE::COMP::MultiStepEnvelopeData* data)
{
    // Only the pointer is kept, so the block has to live as long as it is attached. Null is
    // allowed and acts as an empty envelope.
    m_pData = data;
    layoutScale();
    invalidate(2);
}

// The index is stored unchecked, with -1 for no selection; code that reads a breakpoint through it
// tests the range first.
void MultiStepEnvelope::setSelection(int32_t index)
{
    if (index == m_iSelection)
        return;
    m_iSelection = index;
    invalidate(2);
}

void MultiStepEnvelope::setGridMode(bool on)
{
    if (m_pData == nullptr || m_pData->gridMode == on)
        return;
    // Stored times stay as they are; the grid takes effect on later clicks and drags.
    m_pData->gridMode = on;
    invalidate(2);
}

void MultiStepEnvelope::setEditMode(eEditMode mode)
{
    // Needs no repaint, as the mode matters only to how setBreakPointAbsTime treats the following
    // segments.
    if (m_pData != nullptr)
        m_pData->slideMode = mode == eSlide;
}

void MultiStepEnvelope::setDataScale(float msPerPixel)
{
    // Clamped before the comparison, so zooming on at a limit causes no new layout or repaint.
    const float scale = clampScale(msPerPixel);
    if (m_pData == nullptr || m_pData->dataScale == scale)
        return;
    m_pData->dataScale = scale;
    relayoutAndInvalidate();
}

void MultiStepEnvelope::setDataPos(float ms)
{
    const float pos = std::max(ms, 0.0f);
    if (m_pData == nullptr || m_pData->dataPos == pos)
        return;
    m_pData->dataPos = pos;
    relayoutAndInvalidate();
}

void MultiStepEnvelope::setCursorPosition(float ms)
{
    if (ms == m_fCursor)
        return;
    m_fCursor = ms;
    // Aspect 1 limits the repaint to the cursor columns, see getInvalidRegion.
    invalidate(1);
}

void MultiStepEnvelope::setToOptimalZoom()
{
    const int32_t width = m_rArea.x2 - m_rArea.x1;
    if (count() > 0 && width > 0)
        setDataScale(calculateTotalTime() / float(width));
}

void MultiStepEnvelope::fitAll()
{
    // One pixel less than the width keeps the last breakpoint inside: 750 ms in an area of 501
    // pixels gives 1.5 ms per pixel and puts it on the last column, provided the scale limits
    // allow that.
    const int32_t width = m_rArea.x2 - m_rArea.x1 - 1;
    if (width > 0) // an area one pixel wide cannot show a time span
        setDataScale(calculateTotalTime() / float(width));
    setDataPos(0.0f);
}

void MultiStepEnvelope::setGridBaseTime(float ms)
{
    // Written as a negated comparison, so that a value that is not a number is refused too.
    if (ms == m_fGridBase || !(ms > 0.0f))
        return;
    m_fGridBase = ms;
    relayoutAndInvalidate();
}

void MultiStepEnvelope::setStyles(uint32_t styles)
{
    if (styles == m_uStyles)
        return;
    m_uStyles = styles;
    layoutGeometry();
    invalidate(2);
}

void MultiStepEnvelope::setMinMaxLevel(float low, float high)
{
    // Levels already stored are not clamped; the new limits count from the next mapping or edit
    // on.
    m_fMinLevel = low;
    m_fMaxLevel = high;
}

void MultiStepEnvelope::setMinMaxSlope(float low, float high)
{
    m_fMinSlope = low;
    m_fMaxSlope = high;
}

void MultiStepEnvelope::setMinMaxBreakPoints(uint32_t low, uint32_t high)
{
    // onRightPress tests these limits; insertBreakPoint and deleteBreakPoint do not.
    m_uMinBreakPoints = low;
    m_uMaxBreakPoints = high;
}

void MultiStepEnvelope::setLoopStart(int32_t index)
{
    if (m_pData != nullptr && m_pData->loopStart != index) {
        m_pData->loopStart = index;
        invalidate(2);
    }
}

void MultiStepEnvelope::setLoopEnd(int32_t index)
{
    if (m_pData != nullptr && m_pData->loopEnd != index) {
        m_pData->loopEnd = index;
        invalidate(2);
    }
}

void MultiStepEnvelope::setBreakPoint(int32_t index, const BreakPoint& point)
{
    if (index < 0 || index >= count())
        return;
    BreakPoint& bp = m_pData->breakPoints[size_t(index)];
    const float level = std::clamp(point.level, m_fMinLevel, m_fMaxLevel);
    // A change of the lock alone needs no repaint, as the lock is not drawn.
    const bool changed = bp.level != level || bp.time != point.time || bp.slope != point.slope;
    bp.level = level;
    bp.time = point.time;
    bp.slope = point.slope;
    bp.locked = point.locked;
    if (changed)
        invalidate(2);
}

// Later breakpoints move back by the new one's length unless the caller shortens the next segment
// first, as onRightPress does. An index equal to the count appends.
void MultiStepEnvelope::insertBreakPoint(int32_t index, const BreakPoint& point)
{
    if (m_pData == nullptr || index < 0 || index > count())
        return;
    if (index == count()) {
        m_pData->breakPoints.push_back(point);
        return;
    }
    m_pData->breakPoints.insert(m_pData->breakPoints.begin() + index, point);
    // Edges at or behind the new breakpoint move along, so they stay on the same points: a loop
    // from 1 to 2 becomes 1 to 3 after inserting at 2.
    if (m_pData->loopStart >= index)
        ++m_pData->loopStart;
    if (m_pData->loopEnd >= index)
        ++m_pData->loopEnd;
    invalidate(2);
}

void MultiStepEnvelope::deleteBreakPoint(int32_t index, bool keepTimes)
{
    if (index < 0 || index >= count())
        return;
    auto& points = m_pData->breakPoints;
    // Handing the removed length to the next segment keeps later breakpoints in place: lengths 0,
    // 250, 250, 250 without number 1 become 0, 500, 250.
    if (keepTimes && index + 1 < count())
        points[size_t(index) + 1].time += points[size_t(index)].time;
    points.erase(points.begin() + index);
    // An edge on the removed breakpoint keeps its number and so falls to the following point. The
    // loop can collapse this way, which is why onRightPress calls checkLoopIntegrity afterwards.
    if (m_pData->loopStart > index)
        --m_pData->loopStart;
    if (m_pData->loopEnd > index)
        --m_pData->loopEnd;
    // For an emptied list this gives -1, no selection.
    if (m_iSelection >= count())
        m_iSelection = count() - 1;
    invalidate(2);
}

bool MultiStepEnvelope::checkLoopIntegrity()
{
    if (m_pData == nullptr)
        return false;
    int32_t& start = m_pData->loopStart;
    int32_t& end = m_pData->loopEnd;
    const int32_t n = count();
    bool changed = false;
    // The order matters: capping the end can push it onto or before the start, so the start is
    // corrected after that. With four breakpoints and both edges on 3, the end becomes 2 and the
    // start 1.
    if (start > end) {
        std::swap(start, end);
        changed = true;
    }
    if (end >= n - 1) { // a release segment always follows the loop
        end = n - 2;
        changed = true;
    }
    if (end <= start) {
        start = end - 1;
        if (start < 0) {
            start = end;
            end = end + 1;
        }
        changed = true;
    }
    if (start < 0) {
        start = 0;
        changed = true;
    }
    if (end < 0) {
        end = 0;
        changed = true;
    }
    return changed;
}

void MultiStepEnvelope::applyDefaultValues()
{
    if (m_pData == nullptr)
        return;
    // The points are appended to whatever the list holds, at 0, 250, 500 and 750 ms. The loop
    // spans the level stretch between the middle two, and the last segment remains as release.
    for (const BreakPoint& bp : {BreakPoint{0.0f, 1.0f, 0.5f, false}, BreakPoint{250.0f, 0.8f, 0.5f, false},
                                 BreakPoint{250.0f, 0.8f, 0.5f, false}, BreakPoint{250.0f, 0.0f, 0.5f, false}})
        m_pData->breakPoints.push_back(bp);
    setLoopStart(1);
    setLoopEnd(2);
    m_uMinBreakPoints = 4;
    m_uMaxBreakPoints = 256;
}

// A plain flag that refuses a second taker instead of waiting. It keeps a listener called from
// onRightPress from starting another such edit, and breakpoint drags pause while it is set.
bool MultiStepEnvelope::lockUpdate()
{
    if (m_bUpdateLock)
        return false;
    m_bUpdateLock = true;
    return true;
}

// ---- hit tests

int32_t MultiStepEnvelope::hitBreakPoint(int32_t x, int32_t y) const
{
    const int32_t n = count();
    if (n == 0)
        return -1;
    // The start handle sits at time 0 on the last breakpoint's level. It is tested first and
    // reported as n, one past the last index, so callers must sort it out before indexing.
    if ((m_uStyles & eStartHandle) && std::abs(x - xOfTime(0.0f)) < 4 &&
        std::abs(y - yOfLevel(m_pData->breakPoints.back().level)) < 5)
        return n;
    // Where breakpoints overlap, the lowest index wins.
    for (int32_t i = 0; i < n; ++i)
        if (std::abs(x - xOfTime(getBreakPointAbsTime(i))) < 5 &&
            std::abs(y - yOfLevel(m_pData->breakPoints[size_t(i)].level)) < 5)
            return i;
    return -1;
}

// Compares x alone, so a press at any height near a segment's middle counts.
int32_t MultiStepEnvelope::hitSlope(int32_t x) const
{
    for (int32_t i = 0; i < count(); ++i) {
        const int32_t previous = xOfTime(i == 0 ? 0.0f : getBreakPointAbsTime(i - 1));
        const int32_t middle = previous + (xOfTime(getBreakPointAbsTime(i)) - previous) / 2;
        if (std::abs(x - middle) < 5)
            return i;
    }
    return -1;
}

// Returns the edge's breakpoint index, not which edge it is; if both are in reach, the lower one
// wins.
int32_t MultiStepEnvelope::hitLoopEdge(int32_t x) const
{
    if (m_pData == nullptr)
        return -1;
    const int32_t edges[] = {std::min(m_pData->loopStart, m_pData->loopEnd), std::max(m_pData->loopStart, m_pData->loopEnd)};
    for (int32_t edge : edges)
        if (edge >= 0 && edge < count() && std::abs(x - xOfTime(getBreakPointAbsTime(edge))) < 3)
            return edge;
    return -1;
}

int32_t MultiStepEnvelope::nearestBreakPoint(int32_t x, bool rightOnly) const
{
    const int32_t n = count();
    if (n == 0)
        return -1;
    // Looks for the first breakpoint right of x. With points at 50 and 100, x = 60 gives the
    // second with rightOnly and the first without; a tie goes to the right one, and past the end
    // the last is returned.
    for (int32_t i = 0; i < n; ++i) {
        const int32_t xi = xOfTime(getBreakPointAbsTime(i));
        if (xi <= x)
            continue;
        if (!rightOnly && i > 0 && std::abs(x - xOfTime(getBreakPointAbsTime(i - 1))) < xi - x)
            return i - 1;
        return i;
    }
    return n - 1;
}

// ---- mouse

void MultiStepEnvelope::send(uint32_t event, int32_t x, int32_t y, int32_t value)
{
    // The report lives on the stack, so its address is valid only during this call.
    EnvelopeEventData report;
    report.uiaEvent = QZ::UIA::eEvtMouseButton;
    report.x = x;
    report.y = y;
    report.value = value;
    notifyListeners(event, &report, false);
}

void MultiStepEnvelope::onRightPress(int32_t x, int32_t y)
{
    const int32_t hit = hitBreakPoint(x, y);
    setSelection(hit);
    if (!lockUpdate())
        return;
    const int32_t n = count();
    if (hit < 0 && n < int32_t(m_uMaxBreakPoints) - 1) {
        const float t = timeAt(x);
        BreakPoint point{0.0f, levelAt(y), m_fNewSlope, false};
        int32_t at = 0;
        // Finds the first breakpoint at or after the click, which is the place for the new one.
        while (at < n && getBreakPointAbsTime(at) < t)
            ++at;
        if (at < n) { // split the segment that holds the click
            // With lengths 0, 250, 250, 250 a click at 400 ms gets 150 and leaves 100 to the next
            // segment, so later breakpoints stay put. This must precede the insertion, after which
            // the index names the new point.
            point.time = t - getBreakPointAbsTime(at - 1);
            m_pData->breakPoints[size_t(at)].time -= point.time;
        } else {
            // Behind the end the envelope grows: a click at 900 ms after a total of 750 adds a
            // segment of 150.
            point.time = t - calculateTotalTime();
        }
        insertBreakPoint(at, point);
        setSelection(at);
        checkLoopIntegrity();
        send(eLoopChanged, x, y);
        send(eStructureChanged, x, y);
    } else if (hit >= 0 && hit < n && !m_pData->breakPoints[size_t(hit)].locked && n > int32_t(m_uMinBreakPoints)) {
        deleteBreakPoint(hit, true);
        checkLoopIntegrity();
        // The old index no longer fits after the removal, so the next point to the right of the
        // click is selected.
        setSelection(nearestBreakPoint(x, true));
        send(eLoopChanged, x, y);
        send(eStructureChanged, x, y);
    }
    // Sent even if nothing was inserted or deleted. The lock is still held here, so a listener
    // that calls back finds it taken.
    send(eChanged, x, y);
    unlockUpdate();
}

bool MultiStepEnvelope::onPress(const QZ::UIA::MouseButtonEventData& press)
{
    // A further press during a drag is swallowed, so it cannot change the drag's mode.
    if (m_eDragMode != eDragNone)
        return true;
    if (insideRect(m_rRuler, press.x, press.y)) {
        m_eDragMode = eDragScroll;
    } else if (press.button == kEnvRight) {
        if (insideRect(m_rArea, press.x, press.y) && m_pData != nullptr)
            onRightPress(press.x, press.y);
        return true;
    } else if (m_pData != nullptr) {
        // Breakpoints are tested before loop edges and segment middles: those two compare x alone
        // and would otherwise hide breakpoints in the same column.
        const int32_t hit = hitBreakPoint(press.x, press.y);
        const int32_t n = count();
        if (hit >= 0) {
            // The test for the start handle must come first, as n is no valid index. The handle
            // changes a level but no time.
            m_bTimeLocked = hit == n || m_pData->breakPoints[size_t(hit)].locked;
            // The start handle is the last breakpoint's level.
            setSelection(hit == n ? n - 1 : hit);
            m_eDragMode = eDragBreakPoint;
        } else if ((m_uStyles & eLoop) && (m_iLoopEdge = hitLoopEdge(press.x)) >= 0) {
            setSelection(-1);
            m_eDragMode = eDragLoopEdge;
        } else if (const int32_t segment = hitSlope(press.x); segment >= 0) {
            // A segment is known by the breakpoint that ends it, which also holds its slope.
            setSelection(segment);
            m_eDragMode = eDragSlope;
        } else if (n > 0) {
            setSelection(nearestBreakPoint(press.x, true));
        }
    }
    if (m_eDragMode != eDragNone) {
        // With the capture, moves outside the control still reach the drag.
        setMouseCapture();
        m_lastMouse = QZ::GP::Point(press.x, press.y);
    }
    return true;
}

void MultiStepEnvelope::setBreakPointAbsTime(float ms)
{
    const int32_t i = m_iSelection;
    if (i < 0 || i >= count())
        return;
    auto& points = m_pData->breakPoints;
    const float d = ms - getBreakPointAbsTime(i - 1);
    // Slide mode changes this length alone, so everything behind moves along: moving the second of
    // 0, 250, 250, 250 to 300 ms puts the later points at 550 and 800.
    if (m_pData->slideMode) {
        points[size_t(i)].time = clampTime(d);
        return;
    }
    // In fixed mode the next segment gives or takes the difference: the same move to 300 makes the
    // lengths 300 and 200, and the later points stay at 500 and 750.
    float delta = points[size_t(i)].time - std::max(d, kMinTime);
    if (i + 1 < count()) {
        const float next = clampTime(points[size_t(i) + 1].time + delta);
        // Recomputed from what the neighbour could really take, so a breakpoint dragged beyond the
        // next one stops kMinTime before it.
        delta = next - points[size_t(i) + 1].time;
        points[size_t(i) + 1].time = next;
    }
    points[size_t(i)].time = clampTime(points[size_t(i)].time - delta);
}

void MultiStepEnvelope::onDrag(int32_t x, int32_t y)
{
    // Last position minus the new one: 10 pixels to the left at 5 ms per pixel scroll the view 50
    // ms forward, and moving up gives a positive dy.
    const int32_t dx = m_lastMouse.x - x;
    const int32_t dy = m_lastMouse.y - y;
    m_lastMouse = QZ::GP::Point(x, y);
    switch (m_eDragMode) {
    case eDragScroll:
        setDataPos(std::max(getDataPos() + float(dx) * getDataScale(), 0.0f));
        send(eViewChanged, x, y, 0);
        break;
    case eDragBreakPoint:
        // The range is tested on each move, since the list may have changed after the press.
        if (m_bUpdateLock || m_iSelection < 0 || m_iSelection >= count())
            break;
        m_pData->breakPoints[size_t(m_iSelection)].level = levelAt(y);
        if (!m_bTimeLocked)
            setBreakPointAbsTime(timeAt(x));
        send(eChanged, x, y);
        invalidate(2);
        break;
    case eDragLoopEdge: {
        const int32_t t = nearestBreakPoint(x, false);
        bool changed = false;
        // The remembered breakpoint index tells which edge is held. The start may not reach the
        // end, and the end may not reach the start.
        if (m_iLoopEdge <= m_pData->loopStart) {
            if (t != m_pData->loopStart && t < m_pData->loopEnd) {
                m_pData->loopStart = t;
                changed = true;
            }
        } else if (m_iLoopEdge >= m_pData->loopEnd && t != m_pData->loopEnd) {
            changed = true;
            if (t > m_pData->loopStart)
                m_pData->loopEnd = t;
        }
        changed |= checkLoopIntegrity();
        // Remembers the breakpoint near the mouse, not the edge, so the next move decides afresh
        // which edge it shifts.
        m_iLoopEdge = t;
        if (changed) {
            send(eLoopChanged, x, y);
            invalidate(2);
        }
        break;
    }
    case eDragSlope: {
        const int32_t i = m_iSelection;
        if (i < 0 || i >= count())
            break;
        BreakPoint& bp = m_pData->breakPoints[size_t(i)];
        // The first segment starts from the last breakpoint's level, as the start handle shows.
        const float previous = i == 0 ? m_pData->breakPoints.back().level : m_pData->breakPoints[size_t(i) - 1].level;
        const float change = 0.01f * float(dy);
        // The sign follows the segment's direction so that the handle goes with the mouse: 20
        // pixels up turn 0.5 into 0.7 on a rising segment and into 0.3 on a falling one, within
        // the limits.
        bp.slope = std::clamp(previous >= bp.level ? bp.slope - change : bp.slope + change, m_fMinSlope, m_fMaxSlope);
        send(eChanged, x, y);
        invalidate(2);
        break;
    }
    default:
        break;
    }
}

bool MultiStepEnvelope::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    if (event == QZ::UIA::eEvtTimer) {
        // Setting this flag in the data asks for a repaint without calling the control; it is
        // cleared here, on the next timer event.
        if (m_pData != nullptr && m_pData->redraw) {
            m_pData->redraw = false;
            invalidate(2);
        }
        return false;
    }
    if (event == QZ::UIA::eEvtMouseButton && data != nullptr) {
        const auto& button = *static_cast<const QZ::UIA::MouseButtonEventData*>(data);
        if (button.action == kEnvDoubleClick) {
            if (button.button == kEnvLeft && m_pData != nullptr) {
                fitAll();
                send(eViewChanged, button.x, button.y, 0);
            }
            return true;
        }
        if (button.action == kEnvRelease) {
            if (m_eDragMode != eDragNone) {
                releaseMouseCapture();
                m_eDragMode = eDragNone;
            }
            return true;
        }
        return onPress(button);
    }
    if (event == QZ::UIA::eEvtMouseMove && data != nullptr && m_eDragMode != eDragNone) {
        const auto& move = *static_cast<const QZ::UIA::MouseMoveEventData*>(data);
        onDrag(move.x, move.y);
        return true;
    }
    return false;
}

// ---- drawing

void MultiStepEnvelope::drawPoint(QZ::UIA::Picture& picture, const QZ::GP::Rect& clip, int32_t x, int32_t y,
                                  bool selected)
{
    if (!nearClip(clip, x))
        return;
    if (selected)
        picture.fillArea(x - 3, y - 3, 7, 7, kCurveColor);
    else
        picture.drawRectangle(x - 3, y - 3, 7, 7, kCurveColor);
}

void MultiStepEnvelope::drawConnection(QZ::UIA::Picture& picture, const QZ::GP::Rect& clip, int32_t x1, int32_t y1,
                                       int32_t x2, int32_t y2, int32_t index, float slope, bool thin)
{
    // A segment can span the whole clip with both ends far outside, and without this test it would
    // vanish when zoomed in.
    const bool crosses = x1 <= clip.x1 && x2 >= clip.x2;
    if (!nearClip(clip, x1) && !nearClip(clip, x2) && !crosses)
        return;
    // Curve values are computed only for columns in the clip, however long the segment is; at
    // least one column remains.
    const int32_t from = std::max(x1, clip.x1);
    const int32_t to = std::max(std::min(clip.x2, x2), from + 1);
    const float size = thin ? 1.0f : 2.0f;
    // Nearly vertical segments are one straight line, because calcYValue gives only y1 for a
    // segment without width.
    if (x2 - x1 <= 1 && (from == x1 || from == x2)) {
        KorvaneControl::drawAntiAliasedLine(picture, {float(from), float(y1)}, {float(from), float(y2)}, kCurveColor,
                                            clip, size);
    } else {
        auto curve = [&](int32_t x) {
            return calcYValue(float(x1), float(y1), float(x2), float(y2), slope, float(x));
        };
        for (int32_t x = from + 1; x <= to; ++x)
            KorvaneControl::drawAntiAliasedLine(picture, {float(x - 1), curve(x - 1)}, {float(x), curve(x)},
                                                kCurveColor, clip, size);
    }
    const int32_t mx = (x1 + x2) / 2;
    // slopeShare is also the height at which the curve passes its middle, so the handle sits on
    // the curve.
    const int32_t my = y1 + int32_t(slopeShare(slope) * float(y2 - y1) + 0.5f);
    if (!nearClip(clip, mx))
        return;
    picture.drawLineH(mx - 1, my - 2, 3, kCurveColor);
    picture.drawLineH(mx - 1, my + 2, 3, kCurveColor);
    picture.drawLineV(mx - 2, my - 1, 3, kCurveColor);
    picture.drawLineV(mx + 2, my - 1, 3, kCurveColor);
    if (index == m_iSelection)
        picture.fillArea(mx - 1, my - 1, 3, 3, kCurveColor);
}

void MultiStepEnvelope::drawScale(QZ::UIA::Picture& picture, const QZ::GP::Rect& clip)
{
    (void)clip;
    char text[32];
    for (int32_t i = 0; i <= m_iRulerCount && m_fRulerMinorStep > 0.0f; ++i) {
        // Computed from the first mark each time rather than added up, so rounding errors do not
        // pile up along the ruler.
        const float t = m_fRulerFirst + float(i) * m_fRulerMinorStep;
        const int32_t x = xOfTime(1000.0f * t);
        const bool major = m_iRulerMajorEvery != 0 && (m_iRulerPhase + i) % m_iRulerMajorEvery == 0;
        picture.drawLineV(x, m_rRuler.y1 + 1, major ? 2 : 1, kRulerColor);
        if (major && m_pFont != nullptr) {
            std::snprintf(text, sizeof text, "%.*f", m_iRulerDecimals, double(t));
            m_pFont->draw(picture, x - 1, m_rRuler.y1 + 4, m_rRuler.x2 - x + 1, m_rRuler.y2 - m_rRuler.y1 - 4, text);
        }
    }
}

void MultiStepEnvelope::drawArea(QZ::UIA::Picture& picture, const QZ::GP::Rect& clip)
{
    if (getGridMode() && m_fGridSpacing > 0.0f) {
        // Starting on a multiple of the spacing puts the lines on the times that
        // translateTimeToGrid snaps to.
        const float firstLine = std::ceil(timeAt(clip.x1 - kSlack) / m_fGridSpacing) * m_fGridSpacing;
        for (float t = std::max(firstLine, 0.0f);; t += m_fGridSpacing) {
            const int32_t x = xOfTime(t);
            if (x > clip.x2 + kSlack)
                break;
            picture.drawLineV(x, m_rArea.y1 + 1, m_rArea.y2 - m_rArea.y1 - 2, kGridColor);
        }
    }
    picture.drawLineH(clip.x1, (m_rArea.y1 + m_rArea.y2) / 2, clip.x2 - clip.x1, kGridColor);
    const int32_t n = count();
    if (n == 0)
        return;
    const auto& points = m_pData->breakPoints;
    const bool startHandle = (m_uStyles & eStartHandle) != 0;
    // With the start handle, drawing begins at time 0 on the last level and includes the segment
    // to the first breakpoint; without it, that segment is left out.
    int32_t px = startHandle ? xOfTime(0.0f) : xOfTime(getBreakPointAbsTime(0));
    int32_t py = yOfLevel(startHandle ? points.back().level : points.front().level);
    drawPoint(picture, clip, px, py, startHandle ? m_iSelection == n - 1 : m_iSelection == 0);
    for (int32_t i = startHandle ? 0 : 1; i < n; ++i) {
        const int32_t x = xOfTime(getBreakPointAbsTime(i));
        const int32_t y = yOfLevel(points[size_t(i)].level);
        drawConnection(picture, clip, px, py, x, y, i, points[size_t(i)].slope, false);
        drawPoint(picture, clip, x, y, m_iSelection == i);
        px = x;
        py = y;
    }
    if (m_uStyles & eLoop) {
        const int32_t start = m_pData->loopStart;
        const int32_t end = m_pData->loopEnd;
        // A loop from 1 to 3 gets the loop colour, a loop of one segment such as 1 to 2 the other.
        const uint32_t colour = end - start >= 2 ? kLoopColor : kShortLoopColor;
        // The edges are stored apart from the list and can lie outside it, so each is tested
        // before it is used as an index.
        const bool validStart = start >= 0 && start < n;
        const bool validEnd = end >= 0 && end < n;
        const int32_t xs = validStart ? xOfTime(getBreakPointAbsTime(start)) : 0;
        const int32_t xe = validEnd ? xOfTime(getBreakPointAbsTime(end)) : 0;
        const int32_t height = m_rArea.y2 - m_rArea.y1;
        if (validStart)
            picture.drawLineV(xs, m_rArea.y1, height, colour);
        if (validEnd)
            picture.drawLineV(xe, m_rArea.y1, height, kLoopColor);
        if (validStart && validEnd) {
            const int32_t ye = yOfLevel(points[size_t(end)].level);
            const int32_t left = std::max(xs, m_rArea.x1);
            const int32_t right = std::min(xe, m_rArea.x2);
            if (right > left)
                picture.drawLineH(left, ye, right - left, colour);
            // The thin curve shows the loop's first segment as it runs when entered from the end's
            // level instead of the start's own.
            if (end - start > 1) {
                const int32_t next = start + 1;
                drawConnection(picture, clip, xs, ye, xOfTime(getBreakPointAbsTime(next)),
                               yOfLevel(points[size_t(next)].level), next, points[size_t(next)].slope, true);
            }
        }
    }
    if (m_uStyles & eCursor) {
        const int32_t x = xOfTime(m_fCursor);
        if (nearClip(clip, x))
            picture.drawLineV(x, m_rArea.y1, m_rArea.y2 - m_rArea.y1, kCursorColor);
        // getInvalidRegion needs this to erase the column when the cursor moves on.
        m_fDrawnCursor = m_fCursor;
    }
    if ((m_uStyles & eRuler) && clip.y2 > m_rRuler.y1 && clip.y1 < m_rRuler.y2)
        drawScale(picture, clip);
}

bool MultiStepEnvelope::onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& update)
{
    const bool clipping = picture.isClipping();
    const QZ::GP::Rect previous = picture.getClipRect();
    for (const QZ::GP::Rect& r : update) {
        QZ::GP::Rect clip = r;
        // Cut to the control's own rectangle, since the ruler's rectangle reaches 5 pixels below
        // it.
        clip.x1 = std::max(clip.x1, getPosition().x1);
        clip.y1 = std::max(clip.y1, getPosition().y1);
        clip.x2 = std::min(clip.x2, getPosition().x2);
        clip.y2 = std::min(clip.y2, getPosition().y2);
        if (clip.x2 <= clip.x1 || clip.y2 <= clip.y1)
            continue;
        picture.setClipRect(clip);
        drawArea(picture, clip);
    }
    // Puts the picture's clipping back as it was found, so that whatever is drawn next is not cut
    // to this control.
    if (clipping)
        picture.setClipRect(previous);
    else
        picture.resetClipRect();
    return true;
}

} // namespace QZ::VANE::GUI
