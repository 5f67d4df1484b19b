// What the window system knows of every window part it serves, whatever
// kind of window the part makes: the window object, its own native window,
// whether it floats, and how to end it when the platform goes away.
#pragma once

#include "uia/src/Services/NativeWindow_UIA.h"

#include <cstdint>

namespace QZ::UIA {

class WindowBase;

namespace DETAIL {

class WindowPart : public NativeWindow::Listener {
public:
    virtual WindowBase& getWindowObject() const = 0;
    // The native window that receives the part's input; null once disposed.
    virtual NativeWindow* getNative() const = 0;
    // Popup windows, which the application closes when it quits.
    virtual bool isFloating() const { return false; }
    // The level of a saved placement: 3 an ordinary window, 4 one of the
    // program's windows kept above the others, 5 a floating window.
    virtual int32_t getLevel() const { return 3; }
    // The platform window vanished with the platform itself (a lost X
    // connection, the layer's end): the window gets its destroyed event and
    // loses its part, as on any disposal.
    virtual void disposeByPlatform() = 0;
    // Asks the window to close as the window manager's close box does.
    virtual void closeByPlatform() = 0;
    // The window this part belongs to went (a host destroyed the editor's
    // window, or closed the editor, while a dialog or menu of it ran): a
    // modal dialog ends its run, a floating window goes.
    virtual void ownerGone() {}
    // Whether one of the part's events is being handled.
    virtual bool isInCall() const { return false; }

    // The order in which parts were made; modal dialogs block the input of
    // the parts made before them.
    uint64_t getSerial() const { return m_uSerial; }
    void setSerial(uint64_t serial) { m_uSerial = serial; }

protected:
    ~WindowPart() = default;

private:
    uint64_t m_uSerial = 0;
};

} // namespace DETAIL
} // namespace QZ::UIA
