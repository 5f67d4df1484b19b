// What the about box and the splash share: controls looked up by ID and
// used only when the form record made them of the expected class, the
// application module's version text, and fonts told to draw their
// characters as they stand.
#pragma once

#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <cstdint>
#include <string>

namespace QZ::XGL {

class ResourceManager;

namespace DETAIL {

// The control of that ID when the form made it as class T (by the class
// name its record gave); null for a missing control or one of another class.
template <class T>
T* findControlOfClass(const Form& form, uint32_t id)
{
    Control* control = form.getControl(id);
    if (!control || control->getObjectClassID() != T::getClassID())
        return nullptr;
    return dynamic_cast<T*>(control);
}

// Sets the text of the form's label of that ID; a missing label is skipped.
void setDialogLabelText(const Form& form, uint32_t labelID, const std::string& text);

// The current application module's short version ("?.??.???" without a
// version record; empty without a module).
std::string getModuleVersionText();

// Every font the resource manager has made draws its characters without
// translation, in its standard and its selection glyph source.
void setFontsUntranslated(const ResourceManager& resources);

} // namespace DETAIL
} // namespace QZ::XGL
