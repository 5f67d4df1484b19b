#include "src/gui/Assignment/ModulationMenuLevels_GUI.h"

#include "xgl/src/Detail/StandardMenuControl_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

namespace QZ::VANE::GUI {

void dressMenuLevel(QZ::XGL::DETAIL::StandardMenuControl& level)
{
    level.setPaneBordersAll(kMenuPaneBorder);
    if (QZ::XGL::Form* inner = level.getEmbeddedForm()) {
        inner->setBackgroundDrawMode(QZ::XGL::eDrawStretched);
        inner->setBackgroundPictureID(kOverlayBackgroundPicture);
    }
}

} // namespace QZ::VANE::GUI
