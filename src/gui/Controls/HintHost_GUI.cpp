#include "src/gui/Controls/HintHost_GUI.h"

#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Forms/FormContainer_XGL.h"
#include "xgl/src/Forms/FormManager_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Resources/ManagerContainer_XGL.h"

namespace QZ::VANE::GUI {

HintHost* HintHost::of(const QZ::XGL::Control* control)
{
    QZ::XGL::Form* form = control ? control->getForm() : nullptr;
    QZ::XGL::FormContainer* container = form ? form->getFormContainer() : nullptr;
    QZ::XGL::ManagerContainer* managers = container ? container->getManagerContainer() : nullptr;
    QZ::XGL::FormManager* manager = managers ? managers->getFormManager() : nullptr;
    return dynamic_cast<HintHost*>(manager);
}

} // namespace QZ::VANE::GUI
