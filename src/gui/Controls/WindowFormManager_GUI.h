// The form manager of the window a form is shown in: the form's container,
// that container's manager container, its form manager. Null where a link
// is missing (a form outside any window).
#pragma once

namespace QZ::XGL {
class Form;
class FormManager;
} // namespace QZ::XGL

namespace QZ::VANE::GUI {

QZ::XGL::FormManager* getWindowFormManager(const QZ::XGL::Form* form);

} // namespace QZ::VANE::GUI
