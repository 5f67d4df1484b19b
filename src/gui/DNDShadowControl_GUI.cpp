/*
 * Draws the drag shadow in one of two ways: with a form resource SubFormControl paints it,
 * otherwise a single block is filled after being cut to the area by hand.
 */
#include "src/gui/DNDShadowControl_GUI.h"

#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Forms/FormContainer_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <algorithm>

namespace QZ::VANE::GUI {

DNDShadowControl::~DNDShadowControl() = default;

bool DNDShadowControl::onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& update)
{
    if (getFormResourceID() != 0) {
        SubFormControl::onDraw(picture, update);
        return true;
    }
    const QZ::XGL::Form* form = getForm();
    if (form == nullptr)
        return true;
    const QZ::XGL::FormContainer* container = form->getFormContainer();
    const QZ::GP::Point area = container != nullptr ? container->getSize() : form->getVisibleSize();
    const QZ::GP::Rect& r = getPosition();
    // A block from x = -20 to 30 in an area 800 wide is filled from 0 to 30. One wholly outside
    // ends with right <= left and is skipped.
    const int32_t left = std::max(r.x1, 0);
    const int32_t top = std::max(r.y1, 0);
    const int32_t right = std::min(r.x2, area.x);
    const int32_t bottom = std::min(r.y2, area.y);
    if (right > left && bottom > top)
        picture.fillArea(left, top, right - left, bottom - top, kBlankColour);
    return true;
}

} // namespace QZ::VANE::GUI
