// The tooltip machinery of the editor's form manager.
#include "src/database/Database_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/gui/GuiPreferences_GUI.h"
#include "src/gui/HintOwner_GUI.h"
#include "src/gui/KorvaneFormManagerBase_GUI.h"
#include "uia/src/Events/EventData_UIA.h"

namespace QZ::VANE::GUI {

// Works out the hint's rectangle from its best size. A shown hint keeps its top left corner, a new
// one starts below the mouse. Returns false and leaves placed untouched when the current rectangle
// will do.
bool KorvaneFormManagerBase::placeHint(const GP::Rect& current, bool shown, const GP::Point& mouse,
                                       const GP::Point& optimal, const GP::Point& container, GP::Rect& placed)
{
    GP::Rect r = shown ? GP::Rect(current.x1, current.y1, current.x1, current.y1)
                       : GP::Rect(mouse.x, mouse.y + kHintMouseOffset, mouse.x, mouse.y + kHintMouseOffset);
    r.x2 = r.x1 + std::clamp(optimal.x, kHintMinSize, kHintMaxSize);
    r.y2 = r.y1 + std::clamp(optimal.y, kHintMinSize, kHintMaxSize);
    // Shifts the hint left by its overhang: in a container 800 wide, 700 to 900 becomes 600 to
    // 800. x1 must move first, while x2 still holds the overhang.
    if (container.x < r.x2) {
        r.x1 -= r.x2 - container.x;
        r.x2 = container.x;
    }
    if (container.y < r.y2) {
        r.y1 -= r.y2 - container.y;
        r.y2 = container.y;
    }
    if (r == current)
        return false;
    const bool samePlace = r.x1 == current.x1 && r.y1 == current.y1 && r.getHeight() == current.getHeight();
    // A text that became slightly narrower keeps the present rectangle, so small changes of a
    // value do not resize the hint; a wider one gets a new rectangle.
    if (samePlace && r.getWidth() <= current.getWidth() &&
        r.getWidth() >= current.getWidth() - kHintShrinkTolerance)
        return false;
    r.x2 += kHintExtraWidth;
    placed = r;
    return true;
}

// m_iHintCountdown carries the state: above 0 the hint waits that many ticks, at 0 each tick shows
// or refreshes it, at -1 ticks do nothing.
void KorvaneFormManagerBase::setHintControl(HintOwner* owner, bool delayed)
{
    if (owner == nullptr || !owner->canShowHint())
        return;
    if (owner != m_pHintOwner) {
        if (m_pHintOwner != nullptr)
            withdrawHint();
        m_pHintOwner = owner;
        if (delayed) {
            m_iHintCountdown = kHintDelayTicks;
            return;
        }
    } else if (delayed || m_iHintCountdown <= 0) {
        return; // repeated requests do not restart the delay
    }
    // Reached by a new owner wanting its hint at once, or by the waiting owner, whose remaining
    // delay is cut short.
    m_iHintCountdown = 0;
    showHintControl();
}

void KorvaneFormManagerBase::resetHintControl(HintOwner* owner, bool onlyIfCurrent)
{
    // Lets a control drop its own hint without taking down one that another control has claimed
    // since.
    if (onlyIfCurrent && owner != m_pHintOwner)
        return;
    withdrawHint();
}

void KorvaneFormManagerBase::withdrawHint()
{
    hideHintControl();
    m_pHintOwner = nullptr;
}

void KorvaneFormManagerBase::hideHintControl()
{
    m_iHintCountdown = -1;
    if (isHintShown())
        hideOverlayControl();
}

void KorvaneFormManagerBase::tickHint()
{
    if (m_pHintOwner == nullptr)
        return;
    if (m_iHintCountdown > 0) {
        // Counts down before showing, so a delay of 3 shows on the third tick; showHintControl may
        // then set a new delay that must not be overwritten.
        if (--m_iHintCountdown == 0)
            showHintControl();
    } else if (m_iHintCountdown == 0) {
        showHintControl(); // a shown hint follows its text
    }
}

bool KorvaneFormManagerBase::isInsideHintOwner(const GP::Point& position) const
{
    XGL::Control* control = m_pHintOwner != nullptr ? m_pHintOwner->getControlPointer() : nullptr;
    if (control == nullptr || control->getForm() == nullptr)
        return false;
    // Through the control's own form: a panel's form lies in the rack
    // view's container, itself inside a form of this manager, so only the
    // form knows the whole way (and its scroll origin) to the window.
    GP::Rect rect = control->getPosition();
    control->getForm()->translateRectToWindow(rect);
    return !rect.isEmpty() && rect.contains(position.x, position.y);
}

void KorvaneFormManagerBase::showHintControl()
{
    DB::UIDatabaseBase* ui = m_pDatabase != nullptr ? m_pDatabase->getUIDatabase() : nullptr;
    const bool popupOpen = ui != nullptr && ui->isPopupMenuVisible();
    if (popupOpen || readIntPreference(DB::UIDatabaseBase::kShowTooltipsKey, 1) == 0 || m_pHintOwner == nullptr ||
        !m_pHintOwner->canShowHint()) {
        // The preference defaults to 1, so tooltips are on until it is stored as 0. A blocked hint
        // waits a whole delay instead of asking again on each tick.
        m_iHintCountdown = kHintDelayTicks; // try again later
        return;
    }
    std::string text;
    // The countdown is left alone here and in the returns below, so at 0 the next tick asks again.
    if (!m_pHintOwner->getHintText(text))
        return;
    const bool shown = isHintShown();
    // The mouse position matters for the first showing; a hint already up may keep following its
    // text while a drag leaves the owner.
    if (!shown && !isInsideHintOwner(m_lastMousePosition))
        return;
    if (shown && text == m_hintControl.getText())
        return;
    m_hintControl.setText(text);
    if (!shown) {
        // An empty rectangle at the mouse serves until the size is known. shown was read before
        // the overlay appeared, so placeHint still treats the hint as new.
        m_hintControl.setPosition(GP::Rect(m_lastMousePosition.x, m_lastMousePosition.y + kHintMouseOffset,
                                           m_lastMousePosition.x, m_lastMousePosition.y + kHintMouseOffset));
        showOverlayControl(m_hintControl);
    }
    const GP::Point optimal = m_hintControl.getOptimalSize(kHintMinSize, kHintMinSize, kHintMaxSize, kHintMaxSize);
    GP::Rect placed;
    if (placeHint(m_hintControl.getPosition(), shown, m_lastMousePosition, optimal, getSize(), placed))
        m_hintControl.setPosition(placed);
}

void KorvaneFormManagerBase::onMouseMoved(const UIA::EventData* data)
{
    const auto* mouse = static_cast<const UIA::MouseEventData*>(data);
    if (mouse == nullptr)
        return;
    m_lastMousePosition = GP::Point(mouse->x, mouse->y);
    if (!isHintShown() || m_pHintOwner == nullptr)
        return;
    XGL::Control* control = m_pHintOwner->getControlPointer();
    // A captured mouse may leave the owner's rectangle without losing the hint, so the value stays
    // readable during a drag.
    const bool captured = control != nullptr && control->hasMouseCapture();
    if (!captured && !isInsideHintOwner(m_lastMousePosition)) {
        // The owner stays current and each tick tries again, so the hint
        // comes back on the first tick with the mouse inside again.
        m_iHintCountdown = 0;
        // hideHintControl would set the countdown to -1 and end the retries.
        hideOverlayControl();
    }
}

} // namespace QZ::VANE::GUI
