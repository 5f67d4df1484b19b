// The platform part of a window the program owns (its main window, popups,
// dialogs, and the attached view on the host's window): it asks before it
// closes, saves and restores the window's placement, and makes its native
// window from the creation data's place and size.
#pragma once

#include "uia/src/Services/NativeWindowSpec_UIA.h"
#include "uia/src/Services/WindowBase_UIA.h"
#include "uia/src/Services/WindowImplBase_UIA.h"

#include <cstdint>

namespace QZ::UIA::DETAIL {

template <class TImpl>
class WindowImplStandAlone : public WindowImplBase<TImpl> {
public:
    using WindowImplBase<TImpl>::WindowImplBase;

    // show 0 hidden, 2 minimised, 1 shown; the frame's top-left, the client
    // size, the level and the order among the visible windows of that level.
    void getState(WindowState& state) override;
    // Size, then position, then the window is kept on the screen and shown
    // or hidden as saved; level and order are not restored.
    void restoreState(const WindowState& state) override;

protected:
    // Window close requests ask 1000011 first.
    bool handleWindowEvent(const NativeEvent& event) override;

    // The client rectangle of the creation data: 300 x 200 at (100, 100)
    // unless it gives a position (0x02) or a size (0x01).
    static GP::Rect boundsFromCreateData(const WindowBase::CreateData& data);
    // Makes and adopts the native window; false when none can be made.
    bool makeNativeWindow(const WindowBase::CreateData& data, NativeWindowSpec spec);
    // A size or position meant for the whole window (flags 0x04, 0x08 clear)
    // is given to the frame once the frame is known.
    void correctFrame(const WindowBase::CreateData& data);
    // Moves (and for a resizable window also shrinks) the frame onto the
    // screen.
    void constrainToScreen();

    uint32_t m_uDecorations = 0;
};

} // namespace QZ::UIA::DETAIL
