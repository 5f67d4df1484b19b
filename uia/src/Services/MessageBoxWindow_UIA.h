// The message box as a window of the layer: a modal dialog laid out by the
// box's own geometry (caution sign, wrapped text, push buttons right to
// left), drawn in the platform's monospaced face, up until a button,
// Return, keypad Enter or Escape chooses. A box with more than one button
// runs until then; a box with one button (a notice: there is nothing to
// choose) runs no loop of its own, so an editor inside a host never stops
// the host's loop: it blocks the windows' input as a modal dialog does and
// goes when the user ends it. The window system installs it as the message
// service's window backend while it has a display.
#pragma once

#include "gp/src/Common/IMessageBoxImpl_GP.h"
#include "gp/src/Common/MessageImpl_GP.h"
#include "uia/src/Services/WindowCreateData_UIA.h"

#include <memory>
#include <string>
#include <vector>

namespace QZ::UIA {
class Dialog;
}

namespace QZ::UIA::DETAIL {

class MessageBoxWindow : public GP::DETAIL::IMessageBoxImpl {
public:
    static MessageBoxWindow& instance();

    // While the layer runs on a window system with a display.
    bool isAvailable() const override;
    // Shows the box and runs it modally; false when its window cannot be
    // made. The window's close box counts as Escape.
    // A box with one button answers it at once.
    bool run(GP::DETAIL::MessageImpl& box, const char* caption, const char* text) override;
    // The one-button boxes still up.
    size_t getOpenCount() const;
    // Takes every one-button box still up away (the window system goes).
    void closeAll();

    MessageBoxWindow();
    ~MessageBoxWindow() override;

private:
    bool showWithoutRun(GP::DETAIL::MessageImpl& box, const GP::DETAIL::MessageImpl::tLayout& layout,
                        const std::string& message, const WindowBase::CreateData& data);

    std::vector<std::unique_ptr<Dialog>> m_open;
};

} // namespace QZ::UIA::DETAIL
