// Pieces shared by the menu tests: a form inside a form manager without a
// window (so that menus open as the manager's overlay control), and where
// the rows of an open popup menu lie.
#pragma once

#include "ControlTestKit.h"

#include "xgl/src/Controls/PopupMenu_XGL.h"
#include "xgl/src/Forms/FormManager_XGL.h"
#include "xgl/src/Resources/ManagerContainer_XGL.h"

namespace xgl_test {

// Line height of a menu without a font: 10 + line spacing 2.
constexpr int32_t kMenuRow = 12;

// The middle of row i of an open menu (not scrolled).
inline Point menuRowPoint(const PopupMenu& menu, int i)
{
    const Rect& c = menu.getContentRect();
    return Point((c.x1 + c.x2) / 2, c.y1 + i * kMenuRow + kMenuRow / 2);
}

// A manager container without a window: the road from a form to its form
// manager.
struct WindowlessContainer : ManagerContainer {
    explicit WindowlessContainer(FormManager* manager) : ManagerContainer(nullptr, manager, false) {}
    const QZ::UIA::WindowBase* getWindowBase() const override { return nullptr; }
    QZ::UIA::WindowBase* getWindowBase() override { return nullptr; }
};

// The 200 x 150 surface form at the top-left of a form manager.
struct ManagedSurface : FormSurface {
    ManagedSurface() { manager.addForm(&form, true); }
    ~ManagedSurface() override
    {
        PopupMenu::closeCascade();
        manager.resetForms();
    }
    // n frame ticks through the manager (forms and overlay).
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            QZ::UIA::TimerEventData data;
            manager.onFrameTimer(&data);
        }
    }
    FormManager manager;
    WindowlessContainer container{&manager};
};

} // namespace xgl_test
