/*
 * Shows error text in a message box; the member form passes what().
 */
#include "osc/TAbstractError_OSC.h"

#include "gp/src/Common/Message_GP.h"

void TAbstractError::show() const { show(what()); }

void TAbstractError::show(const char* text) { QZ::GP::Message::show(text, QZ::GP::Message::eOK, QZ::GP::Message::eButtonNone); }
