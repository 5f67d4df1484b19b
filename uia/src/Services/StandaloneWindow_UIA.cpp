/*
 * Turns a style word into window decorations, makes the platform window from them and makes the
 * result the application's main window. An object that already has a platform part refuses a
 * second create.
 */
#include "uia/src/Services/StandaloneWindow_UIA.h"

#include "uia/src/Events/Application_UIA.h"
#include "uia/src/Services/HMenu_UIA.h"
#include "uia/src/Services/WindowCreateData_UIA.h"
#include "uia/src/Services/WindowImplTopLevel_UIA.h"

namespace QZ::UIA {

namespace {

uint32_t documentDecorations(uint32_t style)
{
    using Spec = DETAIL::NativeWindowSpec;
    // Every document window can be resized by the program and minimised;
    // the frame decides what the user sees of it.
    uint32_t decorations = Spec::eResizable | Spec::eMinimizeBox | Spec::eZoomBox;
    // The tests run in order of strength: 0x80 beats 0x08, which beats 0x01. Style 0x88 therefore
    // leaves resizing alone, without a border.
    if (style & 0x80)
        decorations &= Spec::eResizable;
    else if (style & 0x08)
        decorations = Spec::eBorder | Spec::eResizable;
    else if (style & 0x01)
        decorations = Spec::eTitleBar | Spec::eBorder | Spec::eMinimizeBox;
    else
        decorations |= Spec::eTitleBar | Spec::eBorder;
    // Frameless and thin-border windows have no title bar here and so get no close box, whatever
    // 0x20 says.
    if (!(style & 0x20) && (decorations & Spec::eTitleBar))
        decorations |= Spec::eCloseBox;
    return decorations;
}

} // namespace

bool StandaloneWindow::create(const CreateData& data)
{
    if (m_pImpl)
        return false;
    DETAIL::NativeWindowSpec spec;
    spec.type = DETAIL::NativeWindowSpec::eDocument;
    spec.decorations = documentDecorations(data.m_uStyle);
    if (!DETAIL::WindowImplTopLevel::create(*this, data, spec))
        return false;
    if (Application* app = Application::getApplication())
        app->setMainWindow(this);
    HMenu::setUseAppMenuBar(true);
    return true;
}

} // namespace QZ::UIA
