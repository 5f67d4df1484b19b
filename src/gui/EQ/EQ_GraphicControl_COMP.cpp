/*
 * Shows a multi-band equaliser as a curve with one block per band, and edits a band's gain from
 * the height of the mouse. The control is split into columns whose edges lie in m_aColumns in the
 * same coordinates as the mouse; hit tests, blocks and automation strips all rely on them. They
 * therefore have to be refreshed whenever the position, the unit or the unit's band bounds change.
 * A press selects the band and starts the host gesture, moves write undo records, and release or
 * lost capture ends the drag. m_iHintBand serves both as the hovered band and as the one being
 * dragged.
 */
#include "src/gui/EQ/EQ_GraphicControl_COMP.h"

#include "src/components/EQ_Graphic/EQ_GraphicAU_COMP.h"
#include "src/gui/Controls/ParameterUndoRecord_GUI.h"
#include "rtas/Synth_RTAS.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"

#include <algorithm>
#include <cmath>

namespace QZ::VANE::COMP {

namespace {
constexpr const char* kBandNames[EQ_GraphicControl::kBands] = {"Band 1", "Band 2", "Band 3", "Band 4",
                                                               "Band 5", "Band 6", "Band 7", "Band 8"};
}

EQ_GraphicControl::EQ_GraphicControl()
    : EQCurveControl(kBands)
{
    // Fills the column edges even before a unit exists, so hit tests have values to compare with.
    updateBounds();
}

void EQ_GraphicControl::doRegister() { addControlClass(&getClassID, &createControl); }

void EQ_GraphicControl::setComponent(EQ_GraphicAU* unit, QZ::RTAS::Synth* host)
{
    m_pUnit = unit;
    if (unit != nullptr)
        for (int32_t band = 0; band < kBands; ++band)
            m_aParams[size_t(band)] = unit->findParameterByName(kBandNames[band]);
    updateCurve();
    updateBounds();
    // Automation follows the first band's slot: without one it is switched off for all bands, and
    // the loop below then finds no ids.
    setAutomationID(automationIDOf(m_aParams[0]));
    if (host == nullptr)
        return;
    for (uint32_t band = 0; band < uint32_t(kBands); ++band)
        if (getAutomationID(band) >= 0)
            host->updateControlColorForID(getAutomationID(band));
}

void EQ_GraphicControl::updateBounds()
{
    const QZ::GP::Rect& r = getPosition();
    // A negative width is treated as 0, since the unit takes an unsigned one.
    const int32_t width = std::max(r.getWidth(), 0);
    if (m_pUnit != nullptr) {
        m_pUnit->getBandBounds(m_aColumns.data(), unsigned(width));
    } else {
        // Without a unit the bands get equal shares: for 8 bands and width 100 the first edges are
        // 0, 13 (12.5 rounded up) and 25.
        for (int32_t k = 0; k < kEdges; ++k)
            m_aColumns[size_t(k)] = unsigned(std::lround(double(width) * k / kBands));
    }
    // Both branches give edges relative to the control; adding x1 turns them into mouse
    // coordinates.
    for (unsigned& column : m_aColumns)
        column += unsigned(r.x1);
}

// Needs a unit. The base class asks hasAudioUnit() before it calls this or readCurve.
bool EQ_GraphicControl::isCurveDirty() { return m_pUnit->getFilterCurveDirty(); }

void EQ_GraphicControl::readCurve(unsigned* values, unsigned width, unsigned height)
{
    m_pUnit->getFilterCurve(values, width, height);
}

void EQ_GraphicControl::setPosition(const QZ::GP::Rect& rect)
{
    // The base must store the rectangle first, because updateBounds reads it back. Unlike the
    // curve, the edges change on a pure move too.
    EQCurveControl::setPosition(rect);
    updateBounds();
}

void EQ_GraphicControl::onInit(QZ::XGL::Form* form)
{
    EQCurveControl::onInit(form);
    updateBounds();
}

// --- Geometry -------------------------------------------------------------

int32_t EQ_GraphicControl::findParamFromX(int32_t x) const
{
    const auto ux = unsigned(x);
    if (ux < m_aColumns[0] || ux >= m_aColumns[kBands])
        return -1;
    // A band owns its left edge but not its right one: with edges 0, 13 and 25, x = 12 is band 0
    // and x = 13 is band 1. A band of zero width is passed over.
    for (int32_t k = 0; k < kBands; ++k)
        if (ux < m_aColumns[size_t(k) + 1])
            return k;
    return -1;
}

int32_t EQ_GraphicControl::getMiddleColumn(int32_t band) const
{
    const unsigned from = m_aColumns[size_t(band)];
    const unsigned to = m_aColumns[size_t(band) + 1];
    // The middle is rounded up: edges 13 and 25 give 13 + (13 >> 1) = 19.
    return int32_t(from + ((to - from + 1) >> 1));
}

// --- Events ---------------------------------------------------------------

bool EQ_GraphicControl::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    return HintBase::onEvent(event, data) || handleCurveEvent(event, data);
}

bool EQ_GraphicControl::handleCurveEvent(uint32_t event, QZ::UIA::EventData* data)
{
    switch (event) {
    case QZ::UIA::eEvtTimer:
        refreshCurveIfDirty();
        // Band bounds have a dirty flag of their own, so they are tested even when the curve has
        // not changed. The tick is reported as unhandled either way.
        if (m_pUnit != nullptr && m_pUnit->getBandBoundsDirty()) {
            updateBounds();
            invalidate(0);
        }
        return false;
    case QZ::UIA::eEvtMouseButton: {
        const auto* button = static_cast<const QZ::UIA::MouseButtonEventData*>(data);
        return button != nullptr && button->button == QZ::VANE::GUI::eLeftButton && onButton(*button);
    }
    case QZ::UIA::eEvtMouseMove: {
        const auto* move = static_cast<const QZ::UIA::MouseMoveEventData*>(data);
        if (move == nullptr)
            return false;
        if (hasMouseCapture()) {
            // The band chosen at the press is kept and x is ignored, so a drag that strays
            // sideways does not alter the neighbouring bands.
            if (m_iHintBand >= 0 && m_iHintBand < kBands)
                setBand(m_iHintBand, fractionOfHeight(move->y));
            return true;
        }
        const int32_t band = findParamFromX(move->x);
        // The band can become -1 when the mouse is over no column, which empties the hint.
        if (band != m_iHintBand) {
            m_iHintBand = band;
            invalidate(0);
        }
        return true;
    }
    case QZ::XGL::eTkCaptureLost:
        if (!hasMouseCapture())
            return false;
        endDrag();
        return true;
    default:
        return false;
    }
}

bool EQ_GraphicControl::onButton(const QZ::UIA::MouseButtonEventData& button)
{
    switch (button.action) {
    case 3: // double click
        // Option resets every band to the middle of its range; without it only the band under the
        // mouse is reset.
        if (button.modifiers & QZ::UIA::eModOption) {
            for (int32_t band = 0; band < kBands; ++band)
                setBand(band, 0.5f);
            return true;
        }
        m_iHintBand = findParamFromX(button.x);
        if (m_iHintBand != -1)
            setBand(m_iHintBand, 0.5f);
        return true;
    case QZ::VANE::GUI::eRelease:
        if (!hasMouseCapture())
            return false;
        endDrag();
        return true;
    // Any action other than a double click or a release lands here.
    default: // press
        m_iHintBand = findParamFromX(button.x);
        if (m_iHintBand != -1) {
            // The touch goes out before the value changes, so the host sees the edit inside the
            // gesture. Unlike a hover, the press itself already sets the gain to the mouse height.
            grabForHost(m_aParams[size_t(m_iHintBand)]);
            setBand(m_iHintBand, fractionOfHeight(button.y));
            setMouseCapture();
        }
        return true;
    }
}

void EQ_GraphicControl::endDrag()
{
    releaseMouseCapture();
    letGoForHost();
}

// The band must be a valid index, which the callers test first; a band whose parameter is missing
// is ignored.
void EQ_GraphicControl::setBand(int32_t band, float value)
{
    ParameterBase* p = m_aParams[size_t(band)];
    if (p != nullptr)
        addRecord(new QZ::VANE::GUI::ParameterUndoRecord<float>(p, value, recordName(p, nullptr)));
}

// --- Drawing --------------------------------------------------------------

void EQ_GraphicControl::onDraw(QZ::UIA::Picture& picture)
{
    ScopeControl::onDraw(picture);
    const QZ::GP::Rect& r = getPosition();
    const std::vector<int32_t>& values = getData();
    for (int32_t band = 0; band < kBands; ++band) {
        const int32_t c = getMiddleColumn(band);
        // The curve holds one value per column counted from the left edge. The test below skips
        // bands whose column has no value, as before the first fetch.
        const int32_t index = c - r.x1;
        if (index < 0 || index >= int32_t(values.size()))
            continue;
        const int32_t v = values[size_t(index)];
        // Values count upward from the bottom: with y2 = 100 and a value of 40 the block starts at
        // row 57, three above row 60.
        picture.fillArea(c - 3, r.y2 - v - 3, kHandleSize, kHandleSize, getColor() | 0xFF000000u); // opaque over the tint
    }
}

void EQ_GraphicControl::onDrawAutomationState(QZ::UIA::Picture& picture, const QZ::GP::Region& region)
{
    if (!isAutomationEnabled())
        return;
    const QZ::GP::Rect& r = getPosition();
    for (int32_t band = 0; band < kBands; ++band) {
        if (getStoredState(size_t(band)) == eAutomationNone)
            continue;
        const int32_t c = getMiddleColumn(band);
        // The strip is 11 pixels wide around the band's middle column and spans the full height.
        drawAutomationStrip(picture, region, getStoredState(size_t(band)), QZ::GP::Rect(c - 6, r.y1, c + 5, r.y2));
    }
}

// --- Hints ----------------------------------------------------------------

bool EQ_GraphicControl::getHintText(std::string& text)
{
    text.clear();
    // Without a band or its parameter the text stays empty, yet the result is still true.
    if (m_iHintBand >= 0 && m_iHintBand < kBands && m_aParams[size_t(m_iHintBand)] != nullptr) {
        ParameterBase* p = m_aParams[size_t(m_iHintBand)];
        text += p->getDisplayName();
        text += ": ";
        appendValueText(text, p);
    }
    return true;
}

// --- Host automation ------------------------------------------------------

int32_t EQ_GraphicControl::getAutomationID(uint32_t band) const
{
    return isAutomationEnabled() && band < uint32_t(kBands) ? automationIDOf(m_aParams[band]) : -1;
}

int32_t EQ_GraphicControl::getAutomationID(QZ::GP::Point point) const
{
    const QZ::GP::Rect& r = getPosition();
    if (!isAutomationEnabled() || point.x < r.x1 || point.x >= r.x2 || point.y < r.y1 || point.y >= r.y2)
        return -1;
    // Any height inside the band's column counts, not just the block, so the whole column answers
    // with that band's slot.
    const int32_t band = findParamFromX(point.x);
    return band < 0 ? -1 : getAutomationID(uint32_t(band));
}

int32_t EQ_GraphicControl::findParamFromID(int32_t id) const
{
    // Rejected early because bands without a slot also report -1 and would match.
    if (id < 0)
        return -1;
    for (int32_t band = 0; band < kBands; ++band)
        if (automationIDOf(m_aParams[size_t(band)]) == id)
            return band;
    return -1;
}

} // namespace QZ::VANE::COMP
