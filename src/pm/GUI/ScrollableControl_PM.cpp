/*
 * Joins the toolkit's sub-form control to its scroll pane, so that one object is both.
 * Initialisation sets up the pane first and then copies the virtual settings into it through
 * updateLayout(). The pane's requests for capture, timers and repaint are forwarded to the
 * control, while the control's events, drawing and size changes are passed on to the pane.
 * Destruction detaches the timer and the pane while the form can still be reached.
 */
#include "src/pm/GUI/ScrollableControl_PM.h"

#include "gp/src/Common/Region_GP.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Forms/FormContainer_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Resources/ManagerContainer_XGL.h"

namespace QZ::PM::GUI {

using QZ::XGL::DETAIL::ScrollablePane;

// The control base is listed first in the class and is therefore built first, so its position can
// be read here.
ScrollableControl::ScrollableControl() : ScrollablePane(getPosition()) {}

ScrollableControl::~ScrollableControl() = default;

void ScrollableControl::getTotalSize(int& w, int& h) const
{
    w = getNeededWidth();
    h = getNeededHeight();
}

void ScrollableControl::updateLayout()
{
    struct tPart {
        uint32_t id;
        ePanel panel;
        bool button;
    };
    const tPart parts[] = {
        {getHorzSBHandlePictureID(), eHorzHandle, false},      {getHorzSBBackgroundPictureID(), eHorzTrack, false},
        {getVertSBHandlePictureID(), eVertHandle, false},      {getVertSBBackgroundPictureID(), eVertTrack, false},
        {getVertUpButtonPictureID(), eVertUpButton, true},     {getVertDownButtonPictureID(), eVertDownButton, true},
        {getHorzLeftButtonPictureID(), eHorzLeftButton, true}, {getHorzRightButtonPictureID(), eHorzRightButton, true},
    };
    for (const tPart& part : parts) {
        // A part without a picture is skipped, not cleared: a picture set by an earlier call stays
        // in the pane.
        if (part.id == kNoPicture)
            continue;
        // One button picture is enough to choose the layout with scroll buttons.
        if (part.button)
            setLayout(eLayoutScrollButtons);
        switch (part.panel) {
        case eHorzHandle: setHorzScrollbarFGPictureID(part.id); setHorzScrollbarFGDrawMode(QZ::XGL::eDrawStretched); break;
        case eHorzTrack: setHorzScrollbarBGPictureID(part.id); setHorzScrollbarBGDrawMode(QZ::XGL::eDrawStretched); break;
        case eVertHandle: setVertScrollbarFGPictureID(part.id); setVertScrollbarFGDrawMode(QZ::XGL::eDrawStretched); break;
        case eVertTrack: setVertScrollbarBGPictureID(part.id); setVertScrollbarBGDrawMode(QZ::XGL::eDrawStretched); break;
        case eVertUpButton: setVertZISUBtnPictureID(part.id); setVertZISUBtnDrawMode(QZ::XGL::eDrawStretched); break;
        case eVertDownButton: setVertZOSDBtnPictureID(part.id); setVertZOSDBtnDrawMode(QZ::XGL::eDrawStretched); break;
        case eHorzLeftButton: setHorzZISLBtnPictureID(part.id); setHorzZISLBtnDrawMode(QZ::XGL::eDrawStretched); break;
        case eHorzRightButton: setHorzZOSRBtnPictureID(part.id); setHorzZOSRBtnDrawMode(QZ::XGL::eDrawStretched); break;
        default: break;
        }
    }
    setScrollbarWidthAndRecalc(getScrollbarItemWidth());
    setSBHandleOffset(QZ::GP::Point(0, 0));
    setHorzScrollbarVisibility(eScrollBarVisibility(getHorzScrollbarVisibility()));
    setVertScrollbarVisibility(eScrollBarVisibility(getVertScrollbarVisibility()));
    // The rectangle carries four border widths, not corners: x2 is the right border and y2 the
    // bottom one. The default getter leaves it untouched, so the zeros set here are the default
    // borders.
    QZ::GP::Rect pane(0, 0, 0, 0);
    getScrollablePaneBorders(pane);
    setPaneBorderLeft(pane.x1);
    setPaneBorderTop(pane.y1);
    setPaneBorderRight(pane.x2);
    setPaneBorderBottom(pane.y2);
    setWorkAreaBorderLeft(getLeftBorder());
    setWorkAreaBorderTop(getTopBorder());
    setWorkAreaBorderRight(getRightBorder());
    setWorkAreaBorderBottom(getBottomBorder());
    setSBBordersAll(0);
    setSBWorkAreaDist(1);
    // Comes last so that the layout is computed with all the borders and distances set above.
    recalcLayout();
}

QZ::UIA::WindowBase* ScrollableControl::getWindowBase() const
{
    // Walks from the form to its manager container; a null at any link gives a null window.
    QZ::XGL::Form* form = getForm();
    QZ::XGL::FormContainer* container = form != nullptr ? form->getFormContainer() : nullptr;
    QZ::XGL::ManagerContainer* manager = container != nullptr ? container->getManagerContainer() : nullptr;
    return manager != nullptr ? manager->getWindowBase() : nullptr;
}

void ScrollableControl::setMouseCapture() { Control::setMouseCapture(); }
bool ScrollableControl::hasMouseCapture() const { return Control::hasMouseCapture(); }

bool ScrollableControl::releaseMouseCapture()
{
    // Releases only a capture this control holds, and reports false otherwise.
    if (!Control::hasMouseCapture())
        return false;
    return SubFormControl::releaseMouseCapture();
}

void ScrollableControl::setTimer(uint32_t timerID, uint32_t period) { Control::setTimer(timerID, period); }
void ScrollableControl::deleteTimer(uint32_t timerID) { Control::deleteTimer(timerID); }
// Calls the base version directly, so a repaint asked for by the pane does not pass through this
// class's invalidate(), which would recalculate the layout again.
void ScrollableControl::invalidateScrollablePane() { Control::invalidate(0); }

bool ScrollableControl::setPanelItemPictureID(QZ::XGL::DETAIL::PanelItem& item, uint32_t pictureID)
{
    return Control::setPanelItemPictureID(item, pictureID);
}

bool ScrollableControl::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    if (event == QZ::XGL::eTkCaptureLost && Control::hasMouseCapture())
        releaseMouseCapture();
    // Both handlers run before the results are combined. Written as one || expression, the
    // sub-form would miss every event the pane had handled.
    const bool pane = handleScrollablePaneEvent(event, data);
    const bool form = SubFormControl::onEvent(event, data);
    return pane || form;
}

void ScrollableControl::setPosition(const QZ::GP::Rect& rect)
{
    // An unchanged rectangle costs neither a new layout nor a repaint.
    if (rect == getPosition())
        return;
    SubFormControl::setPosition(rect);
    // Follows the base call so that the new rectangle is already stored when the layout is
    // computed.
    recalcLayout();
    Control::invalidate(0);
}

void ScrollableControl::setVisible(bool visible) { QZ::XGL::Control::setVisible(visible); }

void ScrollableControl::invalidate(uint32_t aspects)
{
    // Before the control belongs to a form, only the repaint request is passed on.
    if (getForm() != nullptr)
        recalcLayout();
    Control::invalidate(aspects);
}

bool ScrollableControl::getInvalidRegion(QZ::GP::Region& region, uint32_t aspects)
{
    const bool result = SubFormControl::getInvalidRegion(region, aspects);
    // Cuts the region to the control's rectangle: a control spanning 0 to 100 keeps only that part
    // of a region spanning 0 to 200. An empty rectangle gives an empty region, while the returned
    // value is still the base class's.
    QZ::GP::Region clipped;
    if (!getPosition().isEmpty())
        QZ::GP::Region::intersect(clipped, region, QZ::GP::Region(getPosition()));
    region = clipped;
    return result;
}

void ScrollableControl::onInit(QZ::XGL::Form* form)
{
    SubFormControl::onInit(form);
    // The embedded form follows the control's size, whatever it is.
    if (QZ::XGL::Form* inner = getEmbeddedForm()) {
        inner->setBackgroundDrawMode(QZ::XGL::eDrawNothing);
        inner->setResizable(true, QZ::GP::Point(0, 0));
    }
    // The pane gets the resource manager before updateLayout() assigns picture IDs. The settings
    // are read here rather than in the constructor, where virtual calls would not reach a
    // subclass's overrides.
    initScrollablePane(form != nullptr ? form->getResourceManager() : nullptr);
    updateLayout();
    if (form != nullptr)
        form->addTimerListener(this, 0, 1);
}

void ScrollableControl::onDestroy()
{
    QZ::XGL::Form* form = getForm();
    if (form != nullptr) {
        // Uses the same timer ID, 0, as the registration in onInit(). Both steps need the form and
        // so come before the base class's own teardown.
        form->removeTimerListener(this, 0);
        deInitScrollablePane(form->getResourceManager());
    }
    SubFormControl::onDestroy();
}

bool ScrollableControl::onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& region)
{
    SubFormControl::onDraw(picture, region);
    // Drawn after the sub-form so that the pane and its scroll bars lie on top.
    drawScrollablePane(picture, region);
    return true;
}

} // namespace QZ::PM::GUI
