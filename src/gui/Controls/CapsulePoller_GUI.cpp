/*
 * Ties a control to a parameter through a subscriber bit: setParameter takes the bit, isDirty
 * tests it, and resetParameter gives it back, at the latest on destruction. Events enter through
 * handleParameterEvent, which passes on to onEvent what it does not consume. Database services are
 * looked up anew on each call through getDatabasePtr, and a missing link in that chain ends the
 * action quietly. The parameter is not owned and must outlive the binding, because resetParameter
 * calls into it.
 */
#include "src/gui/Controls/CapsulePoller_GUI.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/HostAutomationDB_DB.h"
#include "src/database/ModulationDatabase_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/RemoteControlDatabase_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/gui/Controls/DragDropConnectionSwitch_GUI.h"
#include "src/gui/Controls/RTControlMenuHost_GUI.h"
#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Controls/Control_XGL.h"

#include <cstdio>

namespace QZ::VANE::GUI {

using QZ::VANE::COMP::ParameterBase;

namespace {
// The window layer's right button and press.
constexpr uint32_t kRightButton = 2;
constexpr uint32_t kPress = 1;
// Where a dropped modulation connection starts: half the modulator's range.
constexpr float kDroppedConnectionAmount = 0.5f;

QZ::VANE::DB::HostAutomationDB* hostAutomationOf(QZ::VANE::DB::Database* database)
{
    QZ::VANE::DB::RealTimeControlDB* control = database ? database->getRealTimeControlDB() : nullptr;
    return control ? control->getHostAutomationDB() : nullptr;
}
} // namespace

CapsulePoller::~CapsulePoller()
{
    resetParameter();
}

void CapsulePoller::setParameter(ParameterBase* parameter)
{
    // Runs before the null test, so passing null simply unbinds.
    resetParameter();
    if (parameter == nullptr)
        return;
    m_pParameter = parameter;
    m_uSubscriptionMask = parameter->subscribe();
    // This poller's own bit is among those set, so the control picks up the starting value even if
    // the parameter never moves.
    parameter->setChangeMask(0xFFFFFFFFu);
    // Called last, so that an override already finds the parameter and the mask in place.
    onCapsuleSet();
}

void CapsulePoller::resetParameter()
{
    // A zero mask means no bit is held, so there is nothing to return. Both fields are cleared
    // below, which makes a second call harmless.
    if (m_pParameter != nullptr && m_uSubscriptionMask != 0)
        m_pParameter->unSubscribe(m_uSubscriptionMask);
    m_pParameter = nullptr;
    m_uSubscriptionMask = 0;
}

bool CapsulePoller::isDirty()
{
    if (m_pParameter == nullptr)
        return false;
    // The pull comes before the test, so a change it brings in can be reported on this tick
    // instead of the next.
    m_pParameter->updateInternalValue();
    return m_pParameter->testAndClearChanged(m_uSubscriptionMask);
}

float CapsulePoller::getParameterValue() const
{
    float value = 0.0f;
    if (m_pParameter != nullptr)
        m_pParameter->getValue(value);
    return value;
}

QZ::VANE::DB::Database* CapsulePoller::getDatabasePtr()
{
    if (m_pParameter == nullptr)
        return nullptr;
    // The component's database takes precedence, even when it is null; the parameter's own is
    // asked only when there is no component.
    if (QZ::VANE::COMP::Component* component = m_pParameter->getComponent())
        return component->getDatabasePtr();
    return m_pParameter->getDatabasePtr();
}

void CapsulePoller::touch()
{
    // While unbound, getDatabasePtr gives null, so onTouch is not reached with a null parameter.
    if (auto* automation = hostAutomationOf(getDatabasePtr()))
        automation->onTouch(m_pParameter);
}

void CapsulePoller::unTouch()
{
    if (auto* automation = hostAutomationOf(getDatabasePtr()))
        automation->onUnTouch(m_pParameter);
}

void CapsulePoller::onRightPress(const QZ::UIA::MouseButtonEventData& press, bool remoteTarget)
{
    QZ::XGL::Control* control = getControlPtr();
    control->releaseMouseCapture();
    if (m_pParameter == nullptr || !remoteTarget || !m_pParameter->hasFlag(ParameterBase::kAutomatable))
        return;
    if (RTControlMenuHost* menu = RTControlMenuHost::of(getDatabasePtr())) {
        // The press is in the control's coordinates, while the menu is opened at a window
        // position.
        QZ::GP::Point point(press.x, press.y);
        control->translatePointToWindow(point);
        menu->showRTControlMenu(point, m_pParameter);
    }
}

bool CapsulePoller::handleParameterEvent(uint32_t event, QZ::UIA::EventData* data, bool remoteTarget)
{
    // There is no return here: the tick runs on into onEvent, which answers false, so other users
    // of the timer event still get it.
    if (event == QZ::UIA::eEvtTimer)
        onUpdateTimerTick();
    if (event == QZ::UIA::eEvtMouseButton && data != nullptr) {
        const auto& button = *static_cast<const QZ::UIA::MouseButtonEventData*>(data);
        if (button.button == kRightButton && button.action == kPress) {
            onRightPress(button, remoteTarget);
            return true;
        }
    }
    return onEvent(event, data);
}

void CapsulePoller::startMIDILearn()
{
    QZ::VANE::DB::Database* database = getDatabasePtr();
    if (QZ::VANE::DB::RealTimeControlDB* control = database ? database->getRealTimeControlDB() : nullptr)
        control->getRemoteControlDB().setRemoteControlLearner(m_pParameter);
}

bool CapsulePoller::getModulationVisualization()
{
    QZ::VANE::DB::Database* database = getDatabasePtr();
    QZ::VANE::DB::UIDatabaseBase* ui = database ? database->getUIDatabase() : nullptr;
    // Without a UI database the overlays count as shown.
    return ui == nullptr || ui->getModulationVisualization();
}

bool CapsulePoller::acceptsModulation(const ParameterBase* parameter)
{
    // Flags 0x140 (0x40 and 0x100) pass; 0x40 alone fails, and so does 0x1C0, because 0x80
    // excludes.
    return parameter != nullptr && parameter->hasFlag(ParameterBase::kAutomatable) &&
           parameter->hasFlag(ParameterBase::kModulatable) && !parameter->hasFlag(ParameterBase::kNoModulation);
}

// The parameter must not be null. Without a component the name is the display name alone, and a
// null display name becomes empty text.
std::string CapsulePoller::makeRecordName(const ParameterBase* parameter)
{
    std::string name;
    if (const QZ::VANE::COMP::Component* component = parameter->getComponent())
        name = component->getComponentName() + " ";
    return name + (parameter->getDisplayName() ? parameter->getDisplayName() : "");
}

// The parameter's own text function gets the normed value; without one, the value in real units is
// printed with %g, so 0.25 reads "0.25". Leading blanks are cut, turning "  -6 dB" into "-6 dB"; a
// text of blanks alone becomes empty, since erase then runs to the end.
std::string CapsulePoller::getValueHintText() const
{
    if (m_pParameter == nullptr)
        return {};
    std::string value;
    if (QZ::VANE::COMP::ValueToTextFunction toText = m_pParameter->getValueToText()) {
        toText(m_pParameter->getNormedValue(), value, m_pParameter->getComponent());
    } else {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", double(getParameterValue()));
        value = buffer;
    }
    // Value texts made for a right-aligned display start with blanks.
    value.erase(0, value.find_first_not_of(' '));
    return std::string(m_pParameter->getDisplayName() ? m_pParameter->getDisplayName() : "") + ": " + value;
}

bool CapsulePoller::acceptsDrop(const QZ::UIA::EventData* data) const
{
    const auto* drag = static_cast<const QZ::UIA::DragDropEventData*>(data);
    // The last test matters while the handle is 0: a drag whose format is also 0 would otherwise
    // match.
    return drag != nullptr && acceptsModulation(m_pParameter) &&
           drag->format == DragDropConnectionSwitch::getModulationConnectionDNDHandle() &&
           DragDropConnectionSwitch::getModulationConnectionDNDHandle() != 0;
}

bool CapsulePoller::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    // The answer is also written into the request: this control as target when accepted, null when
    // refused.
    if (event == QZ::UIA::eEvtDragOver) {
        auto* request = static_cast<QZ::UIA::DragDropRequestEventData*>(data);
        const bool accept = acceptsDrop(data);
        if (request != nullptr)
            request->target = accept ? getControlPtr() : nullptr;
        return accept;
    }
    if (event != QZ::UIA::eEvtDrop || !acceptsDrop(data))
        return false;
    // A matching format does not prove the payload's type, so the cast is checked and another type
    // yields null. The data itself is not null here, because acceptsDrop has refused that case.
    const auto* dropped = dynamic_cast<const DragDropConnectionSwitch::ConnectionData*>(
        static_cast<QZ::UIA::DragDropReceiveEventData*>(data)->data);
    QZ::VANE::DB::Database* database = getDatabasePtr();
    QZ::VANE::DB::RealTimeControlDB* control = database ? database->getRealTimeControlDB() : nullptr;
    QZ::VANE::DB::ModulationDatabase* modulation = control ? control->getModulationDB() : nullptr;
    // Everything is checked before the connection is made, so a refused drop changes nothing and
    // is reported as not handled.
    if (dropped == nullptr || dropped->m_pModulator == nullptr || modulation == nullptr)
        return false;
    modulation->setModulationConnection(dropped->m_pModulator, m_pParameter, kDroppedConnectionAmount);
    return true;
}

} // namespace QZ::VANE::GUI
