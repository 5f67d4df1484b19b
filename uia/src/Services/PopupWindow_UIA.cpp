/*
 * Translates the style bits of the creation data into the decorations of a floating window and
 * hands them to the top-level window implementation, together with an owner window when a window
 * system exists.
 */
#include "uia/src/Services/PopupWindow_UIA.h"

#include "uia/src/Services/WindowCreateData_UIA.h"
#include "uia/src/Services/WindowImplTopLevel_UIA.h"
#include "uia/src/Services/WindowSystem_UIA.h"

namespace QZ::UIA {

namespace {

uint32_t popupDecorations(uint32_t style)
{
    using Spec = DETAIL::NativeWindowSpec;
    // This bit wins over the others: style 0x82 gives no decorations, so no size box either.
    if (style & 0x80)
        return 0;
    uint32_t decorations = Spec::eTitleBar | Spec::eBorder | Spec::eCloseBox;
    if (style & 0x02)
        decorations |= Spec::eResizable;
    return decorations;
}

} // namespace

bool PopupWindow::create(const CreateData& data)
{
    if (m_pImpl)
        return false;
    DETAIL::NativeWindowSpec spec;
    spec.type = DETAIL::NativeWindowSpec::eFloating;
    spec.decorations = popupDecorations(data.m_uStyle);
    if (DETAIL::WindowSystem* system = DETAIL::WindowSystem::get())
        spec.transientFor = system->findOwnerWindow(nullptr);
    return DETAIL::WindowImplTopLevel::create(*this, data, spec);
}

} // namespace QZ::UIA
