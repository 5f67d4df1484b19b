/*
 * Keeps one level and turns it into lit and unlit picture segments. setLevel applies the instant
 * rise, the limited fall and the lamp hold, and asks for a redraw when the lit length or the lamp
 * changes. onDraw then picks a picture for each segment from that same length. Fall and hold
 * advance by calls, not by clock time, so a meter that is no longer fed keeps its last state.
 */
#include "src/gui/Controls/LevelMeter_GUI.h"

#include "gp/src/Common/Region_GP.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <algorithm>
#include <cmath>

namespace QZ::VANE::GUI {

LevelMeter::~LevelMeter() = default;

void LevelMeter::setLevel(float level)
{
    if (!std::isfinite(level) || level < kSilence)
        level = 0.0f;
    // This runs before the cap at 1.0 and before the early return: input above full scale can
    // reach a peak level above 1.0, and the hold keeps counting down under a steady level.
    if (hasPeakLamp()) {
        const int32_t expires = getPeakExpiresUpdateIntervalls();
        // With the default interval of 1/30 the hold starts at 66 and drops by one per quieter
        // call until 0. The inner max keeps the upper bound from falling below the lower one,
        // which std::clamp requires.
        const int32_t hold = std::clamp(level >= m_fPeakLevel ? expires : m_iPeakHold - 1, 0, std::max(expires, 0));
        if (hold != m_iPeakHold) {
            // Only going from or to 0 switches the lamp; a step from 66 to 65 looks the same.
            if (hold == 0 || m_iPeakHold == 0)
                invalidate(0);
            m_iPeakHold = hold;
        }
    }
    level = std::min(level, 1.0f);
    if (level == m_fLevel)
        return;
    // Only a level that moves the lit segments is drawn again: a meter fed
    // a steady signal (or silence) draws nothing from tick to tick.
    const int32_t shown = getLevelLength();
    // A higher level wins at once. From 1.0 down to silence the first call gives about 0.967, and
    // the full fall takes about 30 calls at the default interval.
    m_fLevel = std::max(level, m_fLevel - getUpdateIntervall());
    if (getLevelLength() != shown)
        invalidate(0);
}

int32_t LevelMeter::getUsableLength() const
{
    const QZ::GP::Rect& r = getPosition();
    const int32_t item = isOrientationVertical() ? getItemHeight() : getItemWidth();
    const int32_t length = isOrientationVertical() ? r.y2 - r.y1 : r.x2 - r.x1;
    // Integer division drops the part segment: 101 pixels with 2-pixel items give 100. An item
    // size of zero or less gives 0 and avoids the division.
    return item > 0 ? length / item * item : 0;
}

int32_t LevelMeter::getLevelLength() const { return int32_t(float(getUsableLength()) * m_fLevel); }

void LevelMeter::setHighLevel(float level)
{
    m_fHighLevel = level;
    invalidate(0);
}

void LevelMeter::setPeakLevel(float level)
{
    m_fPeakLevel = level;
    invalidate(0);
}

void LevelMeter::setFatPeakVisualisation(bool fat)
{
    m_bFatPeak = fat;
    invalidate(0);
}

int32_t LevelMeter::getPicID(eItem item) const
{
    switch (item) {
    case eLevelOff:
        return getLevelOffPicID();
    case eLevelOn:
        return getLevelOnPicID();
    case eHighOff:
        return getHighOffPicID();
    case eHighOn:
        return getHighOnPicID();
    case ePeakOff:
        return getPeakOffPicID();
    default:
        return getPeakOnPicID();
    }
}

void LevelMeter::onInit(QZ::XGL::Form* form)
{
    QZ::XGL::Control::onInit(form);
    for (uint32_t i = 0; i < eItemCount; ++i) {
        const int32_t id = getPicID(eItem(i));
        if (id == kNoPicture)
            continue;
        m_aItems[i].setDrawMode(QZ::XGL::eDrawPicture);
        // An item that already has a picture keeps it; the ID from the getter is only the default.
        if (m_aItems[i].getPicture() == nullptr) {
            m_aItems[i].setPictureID(uint32_t(id));
            initPanelItem(m_aItems[i]);
        }
    }
}

void LevelMeter::onDestroy()
{
    // The items are released before the base class shuts down, the reverse of the order in onInit.
    for (QZ::XGL::DETAIL::PanelItem& item : m_aItems)
        deInitPanelItem(item);
    QZ::XGL::Control::onDestroy();
}

void LevelMeter::drawSegment(QZ::UIA::Picture& picture, eItem item, const QZ::GP::Rect& segment,
                             const QZ::GP::Rect& clip)
{
    if (getPicID(item) == kNoPicture || m_aItems[item].getPicture() == nullptr || !segment.overlaps(clip))
        return;
    m_aItems[item].draw(picture, segment, 0, segment.intersection(clip));
}

bool LevelMeter::onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& region)
{
    const bool drawn = QZ::XGL::Control::onDraw(picture, region);
    QZ::GP::Rect clip = region.getBounds();
    // Areas that do not overlap become an empty rectangle, which ends the drawing at the next
    // test.
    if (picture.isClipping())
        clip = clip.overlaps(picture.getClipRect()) ? clip.intersection(picture.getClipRect()) : QZ::GP::Rect();
    if (clip.isEmpty())
        return drawn;
    if (isOrientationVertical())
        drawVertical(picture, clip);
    else
        drawHorizontal(picture, clip);
    return drawn;
}

void LevelMeter::drawVertical(QZ::UIA::Picture& picture, const QZ::GP::Rect& clip)
{
    const QZ::GP::Rect& r = getPosition();
    const int32_t h = getItemHeight();
    // A step of zero or less would keep the loop below from ending.
    if (h <= 0)
        return;
    const int32_t usable = getUsableLength();
    const int32_t levelLine = r.y2 - getLevelLength();
    // With 100 usable pixels and the default 0.72 this lies 72 pixels above the bottom, leaving 36
    // normal segments of height 2 and 14 high ones.
    const int32_t highLine = r.y2 - int32_t(float(usable) * m_fHighLevel);
    int32_t litFrom = levelLine;
    int32_t litTo = r.y2;
    // In bipolar mode the lit band runs between centre and level: for y 0 to 100 and level 0.75
    // the level line is 25, so segments with tops 26 to 50 are lit. At 0.5 both ends meet and one
    // segment stays lit.
    if (m_bBiPolar) {
        const int32_t centre = (r.y1 + r.y2) / 2;
        litFrom = std::min(levelLine, centre);
        litTo = std::max(levelLine, centre);
    }
    // Segments are stacked from the bottom edge, so a leftover part segment stays empty at the
    // top.
    for (int32_t top = r.y2 - h; top >= r.y1; top -= h) {
        const QZ::GP::Rect segment(r.x1, top, r.x2, top + h);
        eItem item;
        if (top < highLine)
            item = top >= levelLine ? eHighOn : eHighOff;
        else
            item = top >= litFrom && top <= litTo ? eLevelOn : eLevelOff;
        drawSegment(picture, item, segment, clip);
    }
    // Drawn last, because the lamp covers the topmost pixels where segments may already have been
    // painted.
    if (hasPeakLamp())
        drawSegment(picture, m_iPeakHold > 0 ? ePeakOn : ePeakOff,
                    QZ::GP::Rect(r.x1, r.y1, r.x2, r.y1 + getPeakItemHeight()), clip);
}

void LevelMeter::drawHorizontal(QZ::UIA::Picture& picture, const QZ::GP::Rect& clip)
{
    const QZ::GP::Rect& r = getPosition();
    const int32_t w = getItemWidth();
    if (w <= 0)
        return;
    const int32_t usable = getUsableLength();
    const int32_t levelLine = r.x1 + getLevelLength();
    const int32_t highLine = r.x1 + int32_t(float(usable) * m_fHighLevel);
    int32_t litFrom = r.x1;
    int32_t litTo = levelLine;
    if (m_bBiPolar) {
        const int32_t centre = (r.x1 + r.x2) / 2;
        litFrom = std::min(levelLine, centre);
        litTo = std::max(levelLine, centre);
    }
    for (int32_t left = r.x1; left + w <= r.x2; left += w) {
        const int32_t right = left + w;
        const QZ::GP::Rect segment(left, r.y1, right, r.y2);
        eItem item;
        // Segments are judged by their right edge, so one lights only when the level covers it
        // whole: a length of 33 lights 16 segments of width 2, up to pixel 32.
        if (right > highLine)
            item = right > levelLine ? eHighOff : eHighOn;
        else
            item = right >= litFrom && right <= litTo ? eLevelOn : eLevelOff;
        drawSegment(picture, item, segment, clip);
    }
    if (hasPeakLamp())
        drawSegment(picture, m_iPeakHold > 0 ? ePeakOn : ePeakOff,
                    QZ::GP::Rect(r.x2 - getPeakItemWidth(), r.y1, r.x2, r.y2), clip);
}

} // namespace QZ::VANE::GUI
