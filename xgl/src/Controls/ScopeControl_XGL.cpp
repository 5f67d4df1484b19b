/*
 * Draws a row of column heights as a trace, as bars or as a mix of the two, over a panel
 * background. setData copies heights into m_columns, which onInit and changes of width rebuild
 * with one entry per pixel; onDraw paints the background and then lets m_eBehaviour choose the
 * draw method. Until onInit has built the columns, setData does nothing and onDraw stops after the
 * background. read and write keep colours, behaviour and background in a versioned record.
 */
#include "xgl/src/Controls/ScopeControl_XGL.h"

#include "gp/src/Common/Stream_GP.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Detail/RecordVersion_XGL.h"

#include <algorithm>

namespace QZ::XGL {

ScopeControl::ScopeControl() = default;

void ScopeControl::doRegister()
{
    addControlClass(&ScopeControl::getClassID, &ScopeControl::createControl);
    addControlClass("scope.dll", &ScopeControl::createControl);
}

Control* ScopeControl::createControl() { return new ScopeControl; }

void ScopeControl::setColor(uint32_t color)
{
    if (color == m_uColor)
        return;
    m_uColor = color;
    invalidate(0);
}

void ScopeControl::setLineColor(uint32_t color)
{
    if (color == m_uLineColor)
        return;
    m_uLineColor = color;
    invalidate(0);
}

void ScopeControl::setBehaviour(eBehaviour behaviour)
{
    if (behaviour == m_eBehaviour)
        return;
    m_eBehaviour = behaviour;
    invalidate(0);
}

void ScopeControl::setData(const uint32_t* values, size_t count)
{
    if (!m_bHasColumns || !values)
        return;
    const size_t n = std::min(count, m_columns.size());
    // The conversion turns 0xFFFFFFFF into -1, which equals kNoPoint, so unsigned input can still
    // mark gaps. With fewer values than columns, the remaining columns keep their old heights.
    std::transform(values, values + n, m_columns.begin(), [](uint32_t v) { return int32_t(v); });
    invalidate(0);
}

void ScopeControl::resetColumns()
{
    const GP::Rect& r = getPosition();
    // A negative width has to become 0 before the cast, since as a size_t it would ask for an
    // enormous vector.
    m_columns.assign(size_t(std::max(r.getWidth(), 0)), r.getHeight() / 2);
    m_bHasColumns = true;
}

void ScopeControl::setPosition(const GP::Rect& rect)
{
    // Taken before the base call replaces the rectangle; resetColumns then works from the new one.
    // A change of height alone keeps the stored values.
    const int32_t oldWidth = getPosition().getWidth();
    Control::setPosition(rect);
    if (m_bHasColumns && rect.getWidth() != oldWidth)
        resetColumns();
}

bool ScopeControl::isTransparent() const { return m_background.isTransparent(); }

void ScopeControl::onInit(Form* form)
{
    BackgroundPanelControl::onInit(form);
    resetColumns();
}

void ScopeControl::drawOsc(UIA::Picture& picture, uint32_t color) const
{
    const GP::Rect& r = getPosition();
    const int32_t w = int32_t(m_columns.size());
    if (w < 1 || r.getWidth() < 1)
        return;
    // Turns a height into a screen row inside the rectangle: with y1 = 10 and y2 = 110, height 0
    // gives row 109, and height 200 gives -91, clamped to 10.
    const auto rowOf = [&](int32_t i) { return std::clamp(r.y2 - 1 - m_columns[size_t(i)], r.y1, r.y2 - 1); };
    picture.beginLineBunch();
    // Each pass joins column i to column i + 1, so the last column serves as an end point and a
    // single column draws nothing.
    for (int32_t i = 0; i + 1 < w; ++i) {
        if (m_columns[size_t(i)] == kNoPoint)
            continue;
        // A point followed by a gap has no partner to join, so it becomes one pixel.
        if (m_columns[size_t(i) + 1] == kNoPoint)
            picture.drawLineH(r.x1 + i, rowOf(i), 1, color);
        else
            picture.drawLine(r.x1 + i, rowOf(i), r.x1 + i + 1, rowOf(i + 1), color);
    }
    picture.endLineBunch();
}

void ScopeControl::drawSpectrum(UIA::Picture& picture) const
{
    const GP::Rect& r = getPosition();
    const int32_t h = r.getHeight();
    if (m_columns.empty() || r.getWidth() < 1)
        return;
    picture.beginLineBunch();
    for (size_t i = 0; i < m_columns.size(); ++i) {
        // Capped so that the bar stays inside: for h = 100 a value of 250 becomes 99 and fills 100
        // rows. The bar includes the bottom row, hence v + 1, while 0 leaves the column empty.
        const int32_t v = std::min(m_columns[i], h - 1);
        if (v != 0)
            picture.drawLineV(r.x1 + int32_t(i), r.y2 - 1 - v, v + 1, m_uColor);
    }
    picture.endLineBunch();
}

void ScopeControl::drawSpectrumMiddle(UIA::Picture& picture) const
{
    const GP::Rect& r = getPosition();
    const int32_t h = r.getHeight();
    if (m_columns.empty() || r.getWidth() < 1)
        return;
    const int32_t half = h / 2;
    const int32_t middle = r.y1 + half;
    picture.beginLineBunch();
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const int32_t v = std::min(m_columns[i], h - 1);
        const int32_t x = r.x1 + int32_t(i);
        // With y1 = 10, y2 = 110 and middle 60, a value of 70 fills rows 39 to 59 and a value of
        // 20 fills rows 60 to 89; exactly half draws no bar.
        if (v > half)
            picture.drawLineV(x, r.y2 - 1 - v, v + middle - r.y2 + 1, m_uColor);
        else if (v < half)
            picture.drawLineV(x, middle, half - v, m_uColor);
    }
    picture.endLineBunch();
    drawOsc(picture, m_uLineColor);
}

void ScopeControl::drawSpectrum2Colors(UIA::Picture& picture) const
{
    drawSpectrum(picture);
    drawOsc(picture, m_uLineColor);
}

void ScopeControl::onDraw(UIA::Picture& picture)
{
    drawBackground(picture);
    if (!m_bHasColumns)
        return;
    switch (m_eBehaviour) {
    case eOscilloscope:
        drawOsc(picture, m_uColor);
        break;
    case eSpectrum:
        drawSpectrum(picture);
        break;
    case eSpectrumTrace:
        drawSpectrum2Colors(picture);
        break;
    case eSpectrumMiddle:
        drawSpectrumMiddle(picture);
        break;
    default:
        break;
    }
}

bool ScopeControl::read(GP::Stream& stream)
{
    if (!Control::read(stream))
        return false;
    const uint32_t version = stream.readU32();
    if (!stream.isOk() || version == 0)
        return false;
    if (!DETAIL::isKnownRecordVersion(version, kRecordVersion, "Scope control"))
        return false;
    if (version >= 2)
        m_uColor = stream.readU32();
    if (version == 4) {
        m_uLineColor = stream.readU32();
        m_eBehaviour = eBehaviour(stream.readU32());
    } else if (version == 3) {
        // Version 3 stored a single flag for bars or trace and no line colour, so m_uLineColor
        // keeps its present value.
        m_eBehaviour = stream.readBoolean() ? eSpectrum : eOscilloscope;
    } else {
        m_uLineColor = m_uColor;
        m_background.setDrawMode(eDrawNothing);
    }
    if (version >= 3 && !m_background.read(stream))
        return false;
    return stream.isOk();
}

bool ScopeControl::write(GP::Stream& stream)
{
    if (!Control::write(stream))
        return false;
    // The field order must match the version 4 path in read; a changed layout needs a new version
    // number and its own branch there.
    stream.writeU32(kRecordVersion);
    stream.writeU32(m_uColor);
    stream.writeU32(m_uLineColor);
    stream.writeU32(m_eBehaviour);
    m_background.write(stream);
    return stream.isOk();
}

} // namespace QZ::XGL
