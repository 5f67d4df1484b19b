/*
 * Hands the toolkit the form's name and factory; no view is created here.
 */
#include "src/gui/Rack/RegisterRackView_GUI.h"

#include "src/gui/Rack/Rack_GUI.h"

namespace QZ::VANE::GUI {

void registerRackViewClasses() { XGL::Form::addFormClass(Rack::getName(), &Rack::create); }

} // namespace QZ::VANE::GUI
