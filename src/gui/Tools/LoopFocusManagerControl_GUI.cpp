#include "src/gui/Tools/LoopFocusManagerControl_GUI.h"

#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Controls/SelectorControl_XGL.h"

#include <cmath>

namespace QZ::VANE::COMP {

namespace {
constexpr uint32_t kLoopFocusRelease = 2;
}

void LoopFocusManagerControl::setControls(QZ::XGL::SelectorControl* startMarker, QZ::XGL::SelectorControl* endMarker)
{
    m_pStartMarker = startMarker;
    m_pEndMarker = endMarker;
}

bool LoopFocusManagerControl::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    if (event == QZ::UIA::eEvtMouseButton && data != nullptr && m_pStartMarker != nullptr && m_pEndMarker != nullptr) {
        const auto& button = *static_cast<const QZ::UIA::MouseButtonEventData*>(data);
        const QZ::GP::Rect& r = getPosition();
        if (button.action != kLoopFocusRelease && r.x2 > r.x1) {
            const float d = float(button.x - r.x1) / float(r.x2 - r.x1);
            const float toStart = std::fabs(m_pStartMarker->getValue() - d);
            const float toEnd = std::fabs(m_pEndMarker->getValue() - d);
            QZ::XGL::SelectorControl* front = toStart >= toEnd ? m_pEndMarker : m_pStartMarker;
            QZ::XGL::SelectorControl* back = front == m_pEndMarker ? m_pStartMarker : m_pEndMarker;
            const uint32_t own = getFormLayer();
            // The higher layer is drawn and hit first.
            back->setFormLayer(own >= 2 ? own - 2 : 0);
            front->setFormLayer(own >= 1 ? own - 1 : 0);
            // The form goes on with the control that lay below this one
            // before the layers changed, which may now be the marker behind:
            // the press is handed to the marker in front here, and to no
            // other control.
            if (front->isVisible() && front->isEnabled() && front->getPosition().contains(button.x, button.y)) {
                front->sendEvent(event, data);
                return true;
            }
        }
    }
    return QZ::XGL::Control::onEvent(event, data);
}

} // namespace QZ::VANE::COMP
