// A control that embeds a whole form and acts as its form container: the
// embedded form's controls get events, timers, capture, cursor and redraw
// through the control, so panels nest inside panels. The embedded form's
// origin is the control's top-left.
#pragma once

#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Forms/FormContainer_XGL.h"

#include <string>

namespace QZ::XGL {

class SubFormControl : public Control, public FormContainer {
public:
    static constexpr uint32_t kRecordVersion = 1;

    SubFormControl();
    ~SubFormControl() override;

    static const char* getClassID() { return "SubForm"; }
    static void doRegister();
    static Control* createControl();

    uint32_t getFormResourceID() const { return m_uFormResourceID; }
    // A new ID replaces a live embedded form at once.
    void setFormResourceID(uint32_t id);
    const std::string& getFormClassName() const { return m_strFormClassName; }
    void setFormClassName(const std::string& name) { m_strFormClassName = name; }
    Form* getEmbeddedForm() const { return m_pForm; }
    // The new form to own: by class name, or null for a plain form.
    virtual Form* onCreateEmbeddedForm();
    // The container above is the parent form's container.
    void updateParent();

    // Events sent to the control or to it as a container take one road.
    bool sendEvent(uint32_t event, UIA::EventData* data) override;
    bool onEvent(uint32_t event, UIA::EventData* data) override;
    void setPosition(const GP::Rect& rect) override;
    bool isTransparent() const override;
    bool getOpaqueRegion(GP::Region& region) const override;
    bool getInvalidRegion(GP::Region& region, uint32_t aspects) override;
    void resetInvalidAspects() override;
    void onInit(Form* parent) override;
    void onDestroy() override;
    void onFormChanged() override;
    using FormContainer::onFormChanged;
    bool onDraw(UIA::Picture& picture, const GP::Region& update) override;
    using Control::onDraw;
    bool read(GP::Stream& stream) override;
    bool write(GP::Stream& stream) override;
    FormContainer* castToFormContainer() override { return this; }

    // --- The container the embedded form calls ------------------------------
    void setCursor(Form& form, void* cursor) override;
    void resetCursor() override;
    void onControlEnableChanged(const Control& control) override;
    void onControlVisibleChanged(const Control& control) override;
    void onControlSelected(const Control& control, const Form& form, bool selected) override;
    void onControlKeyFocusChanged(const Control& control, bool focus) override;
    void onChildOptDataDirty() override;
    bool setMouseCapture(Form& form) override;
    bool releaseMouseCapture() override;
    using Control::setMouseCapture;
    Control* getAutomationControlUnderPoint(const GP::Point& point, int& automationID) override;
    Control* getControlWithAutomationID(int id) override;
    bool translateRectFormToContainer(const Form& form, GP::Rect& rect) override;
    bool translatePointFormToContainer(const Form& form, GP::Point& point) override;
    bool translatePointContainerToForm(const Form& form, GP::Point& point) override;
    bool translateRectFormToScreen(const Form& form, GP::Rect& rect) override;
    bool translateRectFormToWindow(const Form& form, GP::Rect& rect) override;
    bool translatePointFormToScreen(const Form& form, GP::Point& point) override;
    bool translatePointFormToWindow(const Form& form, GP::Point& point) override;

private:
    // Sends the event with the point at (x, y) of its record moved into the
    // embedded form's coordinates and puts the point back afterwards.
    bool forwardWithPoint(uint32_t event, UIA::EventData* data, int32_t& x, int32_t& y);
    void dropEmbeddedForm();

    uint32_t m_uFormResourceID = 0;
    Form* m_pForm = nullptr;
    std::string m_strFormClassName;
    bool m_bTimerRunning = false;
};

} // namespace QZ::XGL
