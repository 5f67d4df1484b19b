/*
 * Follows the chain from a form to its manager, testing each pointer before the next call, so a
 * null form or a missing link carries null through to the result.
 */
#include "src/gui/Controls/WindowFormManager_GUI.h"

#include "xgl/src/Forms/FormContainer_XGL.h"
#include "xgl/src/Forms/FormManager_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Resources/ManagerContainer_XGL.h"

namespace QZ::VANE::GUI {

QZ::XGL::FormManager* getWindowFormManager(const QZ::XGL::Form* form)
{
    QZ::XGL::FormContainer* container = form ? form->getFormContainer() : nullptr;
    QZ::XGL::ManagerContainer* managers = container ? container->getManagerContainer() : nullptr;
    return managers ? managers->getFormManager() : nullptr;
}

} // namespace QZ::VANE::GUI
