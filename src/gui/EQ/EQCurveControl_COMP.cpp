/*
 * Keeps a response curve, its automation states and a host gesture for the equaliser displays
 * built on it. The curve is fetched at start, on a change of size and when a timer tick finds it
 * dirty; it passes from readCurve through m_aCurve to the scope's data. Derived classes supply the
 * curve and map automation slots to state indices, which must stay below the count given to the
 * constructor. Parameter edits travel separately, as undo records sent to the database of the key
 * parameter's component.
 */
#include "src/gui/EQ/EQCurveControl_COMP.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/HostAutomationDB_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/gui/Controls/ClipScope_GUI.h"
#include "gp/src/Common/Region_GP.h"

#include <algorithm>
#include <cmath>

namespace QZ::VANE::COMP {

EQCurveControl::EQCurveControl(size_t numStates)
    : m_aStates(numStates, eAutomationNone)
{
    setHintEnabled(true);
}

void EQCurveControl::setAutomationID(int32_t id)
{
    // Clearing at the switch to disabled means that enabling again starts with no stale states.
    if (id < 0 && m_bAutomationEnabled)
        std::fill(m_aStates.begin(), m_aStates.end(), eAutomationNone);
    m_bAutomationEnabled = id >= 0;
}

bool EQCurveControl::getSupportsAutomationID(int32_t id) const
{
    return m_bAutomationEnabled && findParamFromID(id) >= 0;
}

void EQCurveControl::setAutomationState(int32_t id, eAutomationState state)
{
    if (!m_bAutomationEnabled)
        return;
    const int32_t index = findParamFromID(id);
    // An unchanged state returns early, which saves a redraw when the host repeats itself.
    if (index < 0 || m_aStates[size_t(index)] == state)
        return;
    m_aStates[size_t(index)] = state;
    invalidate(0);
}

QZ::XGL::Control::eAutomationState EQCurveControl::getAutomationState(int32_t id) const
{
    if (!m_bAutomationEnabled || id < -1)
        return eAutomationNone;
    if (id == -1)
        return std::max(eAutomationNone, *std::max_element(m_aStates.begin(), m_aStates.end()));
    const int32_t index = findParamFromID(id);
    return index < 0 ? eAutomationNone : m_aStates[size_t(index)];
}

void EQCurveControl::onInit(QZ::XGL::Form* form)
{
    // The base is initialised first; the scope settings, the first curve and the timer build on
    // it.
    ScopeControl::onInit(form);
    setBehaviour(eSpectrumTrace);
    setLineColor(kLineColor);
    setColor(kAreaColor);
    updateCurve();
    setTimer(kTimerID, kTimerPeriod);
}

void EQCurveControl::onDestroy()
{
    // The gesture is ended before the base is torn down, so the host is not left with a parameter
    // still touched.
    letGoForHost();
    deleteTimer(kTimerID);
    HintBase::onDestroy();
}

void EQCurveControl::setPosition(const QZ::GP::Rect& rect)
{
    // Copied by value, because a reference could already show the new rectangle after the base
    // call below.
    const QZ::GP::Rect old = getPosition();
    ScopeControl::setPosition(rect);
    // Without a form the fetch is left to onInit. A move at the same size keeps the curve, since
    // readCurve depends on width and height, not on position.
    if (getForm() != nullptr && (old.getWidth() != rect.getWidth() || old.getHeight() != rect.getHeight()))
        updateCurve();
}

QZ::VANE::DB::Database* EQCurveControl::getDatabasePtr()
{
    ParameterBase* key = getKeyParameter();
    Component* component = key != nullptr ? key->getComponent() : nullptr;
    return component != nullptr ? component->getDatabasePtr() : nullptr;
}

void EQCurveControl::updateCurve()
{
    const QZ::GP::Rect& r = getPosition();
    if (!hasAudioUnit() || r.getWidth() <= 0 || r.getHeight() <= 0)
        return;
    // One value per pixel column, so a control 200 wide asks for 200 values, scaled to its height.
    m_aCurve.resize(size_t(r.getWidth()));
    readCurve(m_aCurve.data(), unsigned(r.getWidth()), unsigned(r.getHeight()));
    setData(m_aCurve.data(), m_aCurve.size());
}

bool EQCurveControl::refreshCurveIfDirty()
{
    if (!hasAudioUnit() || !isCurveDirty())
        return false;
    updateCurve();
    invalidate(0);
    return true;
}

float EQCurveControl::fractionOfWidth(int32_t x) const
{
    const QZ::GP::Rect& r = getPosition();
    if (r.getWidth() <= 0)
        return 0.0f;
    return ParameterBase::clampNormed(float(x - r.x1) / float(r.getWidth()));
}

float EQCurveControl::fractionOfHeight(int32_t y) const
{
    const QZ::GP::Rect& r = getPosition();
    if (r.getHeight() <= 0)
        return 0.0f;
    // Screen y grows downward, hence the subtraction: with y1 = 100 and height 50, y = 110 gives 1
    // - 0.2 = 0.8.
    return 1.0f - ParameterBase::clampNormed(float(y - r.y1) / float(r.getHeight()));
}

QZ::VANE::DB::HostAutomationDB* EQCurveControl::hostAutomationOf(ParameterBase* parameter)
{
    Component* component = parameter != nullptr ? parameter->getComponent() : nullptr;
    QZ::VANE::DB::Database* database = component != nullptr ? component->getDatabasePtr() : nullptr;
    QZ::VANE::DB::RealTimeControlDB* rtc = database != nullptr ? database->getRealTimeControlDB() : nullptr;
    return rtc != nullptr ? rtc->getHostAutomationDB() : nullptr;
}

int32_t EQCurveControl::automationIDOf(ParameterBase* parameter)
{
    QZ::VANE::DB::HostAutomationDB* host = hostAutomationOf(parameter);
    return host != nullptr ? host->getAutomationIDForParameter(parameter) : -1;
}

void EQCurveControl::grabForHost(ParameterBase* first, ParameterBase* second)
{
    // Ends an earlier gesture first, so that its touches are paired with untouches before the
    // stored pointers are overwritten.
    letGoForHost();
    m_aGrabbed = {first, second};
    m_pGrabHost = hostAutomationOf(first);
    if (m_pGrabHost == nullptr)
        return;
    for (ParameterBase* parameter : m_aGrabbed)
        if (parameter != nullptr)
            m_pGrabHost->onTouch(parameter);
}

void EQCurveControl::letGoForHost()
{
    // The members are copied and cleared before the host is called, so a nested or repeated call
    // finds no host and sends no second untouch.
    const std::array<ParameterBase*, 2> grabbed = m_aGrabbed;
    QZ::VANE::DB::HostAutomationDB* host = m_pGrabHost;
    m_aGrabbed = {};
    m_pGrabHost = nullptr;
    if (host == nullptr)
        return;
    for (ParameterBase* parameter : grabbed)
        if (parameter != nullptr)
            host->onUnTouch(parameter);
}

void EQCurveControl::appendValueText(std::string& text, ParameterBase* parameter)
{
    std::string value;
    // A parameter without a converter adds an empty text. The parameter itself must not be null.
    if (ValueToTextFunction toText = parameter->getValueToText())
        toText(parameter->getNormedValue(), value, parameter->getComponent());
    text += value;
}

std::string EQCurveControl::recordName(ParameterBase* first, ParameterBase* second)
{
    // A component "EQ" with parameters "Freq" and "Gain" gives "EQ Freq/Gain". Without a component
    // the name starts with the blank. The first parameter must not be null.
    std::string name = first->getComponent() != nullptr ? first->getComponent()->getComponentName() : "";
    name += ' ';
    name += first->getDisplayName();
    if (second != nullptr) {
        name += '/';
        name += second->getDisplayName();
    }
    return name;
}

void EQCurveControl::addRecord(QZ::PM::UndoCommand* record) { addTheCommand(record, eRackParameterEdit); }

void EQCurveControl::drawAutomationStrip(QZ::UIA::Picture& picture, const QZ::GP::Region& region,
                                         eAutomationState state, const QZ::GP::Rect& strip) const
{
    // Result 0 draws the strip unclipped. Result 2 draws it once per region rectangle that
    // overlaps it, clipped to the shared part, so nothing is painted outside the region.
    switch (region.testRect(strip)) {
    case 0:
        drawAutomationState(picture, state, strip);
        break;
    case 2:
        for (const QZ::GP::Rect& part : region) {
            if (!part.overlaps(strip))
                continue;
            QZ::VANE::GUI::ClipScope clip(picture, part.intersection(strip));
            if (!clip.isEmpty())
                drawAutomationState(picture, state, strip);
        }
        break;
    default:
        break;
    }
}

} // namespace QZ::VANE::COMP
