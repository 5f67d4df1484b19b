// The event side of a plug-in view inside a foreign window (the host's):
// clicks and wheel turns outside the plug-in's area are left to the host,
// the close box is the host's, and a key nobody took may still be a menu
// shortcut of the application (the quit command included). Positions get
// the plug-in's mouse offset; the window origin is where the plug-in draws.
#pragma once

#include "uia/src/Services/WindowImplBase_UIA.h"

namespace QZ::UIA::DETAIL {

class WindowImplPlugin : public WindowImplBase<WindowImpl> {
public:
    using WindowImplBase::WindowImplBase;

    void setPluginMouseOffset(const GP::Point& offset) { m_mouseOffset = offset; }
    void setPluginWindowOrigin(const GP::Point& origin) { m_windowOrigin = origin; }
    const GP::Point& getPluginMouseOffset() const { return m_mouseOffset; }
    const GP::Point& getPluginWindowOrigin() const { return m_windowOrigin; }

protected:
    bool handleMouseEvent(const NativeEvent& event) override;
    bool handleWindowEvent(const NativeEvent& event) override;
    bool handleKeyboardEvent(const NativeEvent& event) override;
    // The view's own coordinates moved to the plug-in's: the view lies at
    // minus the origin in the host's window, whose positions the mouse
    // offset turns into the plug-in's.
    GP::Point getEventPoint(const NativeEvent& event) const override;

    GP::Point m_mouseOffset;
    GP::Point m_windowOrigin;
};

} // namespace QZ::UIA::DETAIL
