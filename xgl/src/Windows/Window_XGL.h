// The toolkit's window: a window of the window layer (T: StandaloneWindow,
// PopupWindow, RTASWindow or Dialog) together with the form manager that
// shows its forms. The window handles each event first; then creation
// subscribes the frame tick (master period, priority -10), destruction ends
// it, a paint draws the forms through the paint's device context, and every
// other event goes on to the form manager.
#pragma once

#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/CGPicture_UIA.h"
#include "uia/src/Services/WindowBase_UIA.h"
#include "uia/src/Services/WindowCreateData_UIA.h"
#include "xgl/src/Forms/FormManager_XGL.h"
#include "xgl/src/Resources/ManagerContainer_XGL.h"

namespace QZ::XGL {

template <class T>
class Window : public ManagerContainer, public T {
public:
    // Frame ticks come before ordinary timers of the same period.
    static constexpr int32_t kFrameTimerPriority = -10;

    explicit Window(ManagerContainer* parent = nullptr, FormManager* formManager = nullptr, bool owned = false)
        : ManagerContainer(parent, formManager, owned)
    {
    }
    ~Window() override { this->killEventTimer(m_frameTimer); }

    // Creates the platform window (standalone and popup windows); a size
    // left open is the forms' size, a parent left open the parent
    // container's window.
    bool create(const UIA::WindowBase::CreateData& data)
        requires requires(T& window) { window.create(data); }
    {
        UIA::WindowBase::CreateData completed;
        completeCreateData(data, completed, false);
        return T::create(completed);
    }

    const UIA::WindowBase* getWindowBase() const override { return this; }
    UIA::WindowBase* getWindowBase() override { return this; }

    bool onEvent(uint32_t event, UIA::EventData* data) override
    {
        bool handled = T::onEvent(event, data);
        FormManager* manager = getFormManager();
        switch (event) {
        case UIA::eEvtWindowCreated:
            this->invalidate();
            m_frameTimer = this->setEventTimer(0, kFrameTimerPriority);
            break;
        case UIA::eEvtWindowDestroyed:
            this->killEventTimer(m_frameTimer);
            m_frameTimer = nullptr;
            break;
        case UIA::eEvtPaint:
            if (manager)
                paint(*manager, static_cast<UIA::WindowBase::PaintEventData*>(data)->getDeviceContext());
            return true;
        default:
            break;
        }
        if (manager)
            handled = manager->sendEvent(event, data) || handled;
        return handled;
    }

private:
    // Draws the forms through the paint's device context, then lets the
    // form manager follow up.
    static void paint(FormManager& manager, UIA::DeviceContext* dc)
    {
        UIA::CGPicture& picture = *manager.getDrawPicture();
        picture.attachDDContext(dc, false);
        struct Detach {
            UIA::CGPicture& p;
            ~Detach() { p.detachDDContext(); }
        };
        {
            Detach detach{picture};
            manager.onDraw(picture, false);
        }
        manager.postOnDraw(dc);
    }

    UIA::HEventTimer m_frameTimer = nullptr;
};

} // namespace QZ::XGL
