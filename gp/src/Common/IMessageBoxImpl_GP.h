// A backend that shows a message box: a window of the window layer, or the
// headless one that writes the box to standard error.
#pragma once

namespace QZ::GP::DETAIL {

class MessageImpl;

class IMessageBoxImpl {
public:
    virtual ~IMessageBoxImpl() = default;

    // Whether the backend can show a box now (a window backend without a
    // display cannot).
    virtual bool isAvailable() const = 0;

    // Shows the box and runs it until the user chooses, storing the choice
    // with box.onCommand / box.onKey. False when no box could be shown.
    virtual bool run(MessageImpl& box, const char* caption, const char* text) = 0;
};

} // namespace QZ::GP::DETAIL
