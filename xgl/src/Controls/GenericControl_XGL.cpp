#include "xgl/src/Controls/GenericControl_XGL.h"

namespace QZ::XGL {

void GenericControl::doRegister() { addControlClass(&GenericControl::getClassID, &GenericControl::createControl); }

Control* GenericControl::createControl() { return new GenericControl; }

} // namespace QZ::XGL
