// A form that holds a stack of forms of its own size and shows exactly one
// of them, the selected form, chosen by form ID. It is a form (it sits
// wherever a form goes) and the container of the stacked forms; it draws,
// routes events to and collects the invalid region of the selected form
// only. It has no controls and no record of its own.
#pragma once

#include "xgl/src/Forms/FormContainer_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

namespace QZ::XGL {

class StackedForm : public Form, public FormContainer {
public:
    StackedForm() = default;
    ~StackedForm() override;

    // The stacked form and its container part answer the same events.
    bool sendEvent(uint32_t event, UIA::EventData* data) override { return Form::sendEvent(event, data); }
    bool onEvent(uint32_t event, UIA::EventData* data) override;

    Form* getSelectedForm() const { return m_pSelectedForm; }
    uint32_t getPreviousFormID() const { return m_uPreviousFormID; }

    // --- The form part ------------------------------------------------------
    bool create(uint32_t resourceID) override;
    bool read(GP::Stream& stream) override;
    bool write(GP::Stream& stream) override;
    void resize(const GP::Point& size) override;
    using Form::setVisible;
    void setVisible(bool visible) override;
    bool isTransparent() const override;
    void setFormContainer(FormContainer* container) override;
    void invalidate(uint32_t aspects) override;
    bool getInvalidRegion(GP::Region& out, uint32_t aspects) override;
    void resetInvalidRegion() override;
    void addControl(Control* control) override;
    void onControlEnableChanged(const Control& control) override;
    void onControlVisibleChanged(const Control& control) override;
    void onControlKeyFocusChanged(const Control& control, bool focus) override;
    using Form::setCursor;
    void setCursor(Control& control, void* cursor) override;
    void resetCursor() override;
    using Form::onFormChanged;
    void onFormChanged() override;
    bool onDraw(UIA::Picture& picture, const GP::Region& update) override;
    Control* getAutomationControlUnderPoint(const GP::Point& point, int& automationID) override;
    Control* getControlWithAutomationID(int id) override;

    // --- The container part ---------------------------------------------------
    void setCursor(Form& form, void* cursor) override;
    void setParent(FormContainer* parent) override;
    using FormContainer::addForm;
    uint32_t addForm(Form* form, bool show) override;
    void removeForm(Form* form) override;
    void resetForms() override;
    using FormContainer::setVisible;
    void setVisible(Form& form, bool show) override;
    void resizeForm(Form& form, int width, int height) override;
    void selectForm(uint32_t id);
    void selectOrToggleForm(uint32_t id) { selectForm(id); }
    void onControlSelected(const Control& control, const Form& form, bool selected) override;
    using Form::onControlSelected;
    using Form::setMouseCapture;
    bool setMouseCapture(Form& form) override;
    bool releaseMouseCapture() override;
    using FormContainer::onFormChanged;
    void onFormChanged(Form& form) override;
    bool translateRectFormToScreen(const Form& form, GP::Rect& rect) override;
    bool translateRectFormToWindow(const Form& form, GP::Rect& rect) override;
    bool translatePointFormToScreen(const Form& form, GP::Point& point) override;
    bool translatePointFormToWindow(const Form& form, GP::Point& point) override;

private:
    Form* m_pSelectedForm = nullptr;
    uint32_t m_uPreviousFormID = kNoID;
    // Mirrors the form's whole-form-invalid state (set by invalidate, cleared
    // by resetInvalidRegion; a new form starts wholly invalid).
    bool m_bWholeInvalid = true;
};

} // namespace QZ::XGL
