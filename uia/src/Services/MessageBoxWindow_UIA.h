// The message box as a window of the layer: a modal dialog laid out by the
// box's own geometry (caution sign, wrapped text, push buttons right to
// left), drawn in the platform's monospaced face and run until a button,
// Return, keypad Enter or Escape chooses. The window system installs it as
// the message service's window backend while it has a display.
#pragma once

#include "gp/src/Common/IMessageBoxImpl_GP.h"

namespace QZ::UIA::DETAIL {

class MessageBoxWindow : public GP::DETAIL::IMessageBoxImpl {
public:
    static MessageBoxWindow& instance();

    // While the layer runs on a window system with a display.
    bool isAvailable() const override;
    // Shows the box and runs it modally; false when its window cannot be
    // made. The window's close box counts as Escape.
    bool run(GP::DETAIL::MessageImpl& box, const char* caption, const char* text) override;
};

} // namespace QZ::UIA::DETAIL
