/*
 * Lets the user drag the bar vertically: a press with button 1 captures the mouse and stores where
 * the bar was grabbed, each move while dragging gives the form a new top edge, and the release
 * ends the drag.
 */
#include "src/pm/GUI/ResizeBar_PM.h"

#include "src/pm/GUI/PresetManagerForm_PM.h"
#include "uia/src/Events/Application_UIA.h"
#include "uia/src/Services/CursorManager_UIA.h"

namespace QZ::PM::GUI {

PresetManagerForm* ResizeBar::getPresetManagerForm() const { return dynamic_cast<PresetManagerForm*>(getForm()); }

bool ResizeBar::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    SubFormControl::onEvent(event, data);
    if (event == QZ::UIA::eEvtMouseButton && data != nullptr) {
        const auto* mouse = static_cast<QZ::UIA::MouseButtonEventData*>(data);
        if (mouse->action == 1) {
            if (mouse->button != 1)
                return false;
            m_iGrabX = mouse->x - getPosition().x1;
            // Keeps the bar from jumping to the pointer. With the bar's top at 200 and a press at
            // 205 the offset is 5, so a move to 255 asks the form for 250.
            m_iGrabY = mouse->y - getPosition().y1;
            setMouseCapture();
            m_bDragging = true;
            return true;
        }
        releaseMouseCapture();
        m_bDragging = false;
        return true;
    }
    if (event != QZ::UIA::eEvtMouseMove || data == nullptr)
        return false;
    const auto* mouse = static_cast<QZ::UIA::MouseMoveEventData*>(data);
    const bool inside = getPosition().contains(mouse->x, mouse->y);
    // A fast drag can leave the bar's rectangle, so dragging alone also keeps the resize cursor.
    void* cursor = QZ::UIA::CursorManager::s_hStdCursors[inside || m_bDragging ? QZ::UIA::CursorManager::eResizeVertical
                                                                                  : QZ::UIA::CursorManager::eArrow];
    if ((QZ::UIA::Application::getSyncMouseButtons() & 1) != 0 || m_bDragging) {
        // The button is held but was not pressed on this bar, so the move is left to others.
        if (!m_bDragging)
            return false;
        Control::setCursor(cursor);
        if (PresetManagerForm* form = getPresetManagerForm())
            form->reArrange(mouse->y - m_iGrabY);
        return true;
    }
    Control::setCursor(cursor);
    return true;
}

} // namespace QZ::PM::GUI
