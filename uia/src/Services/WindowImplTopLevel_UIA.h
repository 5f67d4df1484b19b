// The platform part of the program's own top-level windows: the stand-alone
// document window and popup windows. It makes the native window from the
// creation data, with the frame the window kind's style asks for.
#pragma once

#include "uia/src/Services/WindowImplStandAlone_UIA.h"

namespace QZ::UIA::DETAIL {

class WindowImplTopLevel : public WindowImplStandAlone<WindowImpl> {
public:
    // A floating part serves a popup window; a top-group part stays above
    // ordinary windows (style 0x100).
    WindowImplTopLevel(WindowBase& owner, bool floating, bool topGroup);

    // Makes the native window (hidden) and sends 1000000. False, with the
    // window object left without a part, when no window can be made.
    static bool create(WindowBase& owner, const WindowBase::CreateData& data, NativeWindowSpec spec);

    bool isFloating() const override { return m_bFloating; }
    int32_t getLevel() const override;

private:
    bool m_bFloating;
    bool m_bTopGroup;
};

} // namespace QZ::UIA::DETAIL
