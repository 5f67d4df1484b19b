// Gives any toolkit control class T tooltips: the mouse events that make a
// control ask the form manager for its hint or withdraw it. The hint steps
// never consume an event; whether T then sees it is decided by
// sendEventsToBaseClass alone.
#pragma once

#include "src/gui/Controls/HintHost_GUI.h"
#include "src/gui/HintOwner_GUI.h"
#include "uia/src/Events/EventData_UIA.h"

namespace QZ::VANE::GUI {

// Mouse buttons and actions as the window layer numbers them.
enum eHintMouse : uint32_t {
    eLeftButton = 1,
    eRightButton = 2,
    ePress = 1,
    eRelease = 2,
    eDoubleClick = 3,
};

template <class T>
class HintBase : public T, public HintOwner {
public:
    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override
    {
        doHintEvent(event, data);
        return sendEventsToBaseClass() ? T::onEvent(event, data) : false;
    }
    void onDestroy() override
    {
        withdrawHint();
        T::onDestroy();
    }

    QZ::XGL::Control* getControlPointer() override { return this; }
    virtual bool getHintEnabled() const { return m_bHintEnabled; }
    virtual bool getValueHintEnabled() const { return getHintEnabled(); }
    virtual bool sendEventsToBaseClass() const { return true; }
    void setHintEnabled(bool enabled) { m_bHintEnabled = enabled; }

protected:
    // Enter or move: ask for the hint after the delay; leave and left
    // release: withdraw it; left press with the value hint on: capture the
    // mouse (so a drag keeps reporting here) and show it at once.
    void doHintEvent(uint32_t event, QZ::UIA::EventData* data)
    {
        // Only the pointer's events concern the hint; the timer tick every
        // control gets 25 times a second looks up nothing.
        if (event != QZ::UIA::eEvtMouseEnter && event != QZ::UIA::eEvtMouseMove && event != QZ::UIA::eEvtMouseLeave &&
            event != QZ::UIA::eEvtMouseButton)
            return;
        HintHost* host = HintHost::of(this);
        if (host == nullptr)
            return;
        switch (event) {
        case QZ::UIA::eEvtMouseEnter:
        case QZ::UIA::eEvtMouseMove:
            if (getHintEnabled())
                host->setHintControl(this, true);
            break;
        case QZ::UIA::eEvtMouseLeave:
            host->resetHintControl(this, true);
            break;
        case QZ::UIA::eEvtMouseButton: {
            const auto* button = static_cast<const QZ::UIA::MouseButtonEventData*>(data);
            if (button == nullptr || button->button != eLeftButton)
                break;
            if (button->action == ePress && getValueHintEnabled()) {
                this->setMouseCapture();
                host->setHintControl(this, false);
            } else if (button->action == eRelease) {
                host->resetHintControl(this, true);
            }
            break;
        }
        default:
            break;
        }
    }
    void withdrawHint()
    {
        if (HintHost* host = HintHost::of(this))
            host->resetHintControl(this, true);
    }

private:
    bool m_bHintEnabled = true;
};

} // namespace QZ::VANE::GUI
