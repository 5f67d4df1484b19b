// Forms side by side in one coordinate space: each form has a layout
// rectangle in container coordinates. The container routes events to its
// forms (mouse events to the form under the mouse, with enter and leave
// notices, or to the form holding the capture), passes frame ticks on,
// keeps the capture, hover and cursor forms and translates coordinates.
// The window's form manager is the top-level container; controls that embed
// forms are containers below it. Unless told to own them, the container
// does not delete its forms.
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "gp/src/Common/Rect_GP.h"

#include <cstdint>

namespace QZ::UIA {
struct EventData;
struct MouseEventData;
} // namespace QZ::UIA

namespace QZ::XGL {

class Control;
class Form;
class ManagerContainer;

class FormContainer {
public:
    static constexpr uint32_t kMaxForms = 128;

    struct tFormEntry {
        Form* form = nullptr;
        GP::Rect layout;
    };

    FormContainer() = default;
    virtual ~FormContainer();
    FormContainer(const FormContainer&) = delete;
    FormContainer& operator=(const FormContainer&) = delete;

    virtual void setParent(FormContainer* parent) { m_pParent = parent; }
    FormContainer* getParent() const { return m_pParent; }
    virtual bool sendEvent(uint32_t event, UIA::EventData* data);

    // --- Forms ------------------------------------------------------------
    // Each answers the new count; a full table refuses the form and answers
    // the unchanged count.
    virtual uint32_t addForm(Form* form, bool visible);
    virtual uint32_t addForm(Form* form, const GP::Rect& layout, bool visible);
    virtual uint32_t createAndAddForm(Form* form, uint32_t resourceID, bool visible);
    virtual uint32_t createAndAddForm(Form* form, uint32_t resourceID, const GP::Rect& layout, bool visible);
    virtual void removeForm(Form* form);
    virtual void resetForms();
    // A form being destroyed leaves the list (nothing else of it is touched).
    void forgetForm(const Form* form);
    virtual void doLayout(const Form* form);
    virtual void setVisible(Form& form, bool visible);
    virtual void swapVisibility(Form& hide, Form& show);
    virtual void resizeForm(Form& form, int width, int height);
    uint32_t getFormCount() const { return m_uCount; }
    Form* getFormAtIndex(uint32_t index) const { return m_forms[index].form; }
    const tFormEntry* getFormLayout(const Form* form) const;
    // (largest right, largest bottom) over the visible forms' layouts.
    GP::Point getSize() const;
    Form* getFormFromPoint(const GP::Point& point) const;
    void setFormPosition(const Form& form, const GP::Point& topLeft);
    // When set, the container deletes the forms it removes or resets.
    void setOwnsForms(bool owns) { m_bOwnsForms = owns; }
    bool getOwnsForms() const { return m_bOwnsForms; }
    void initResourceManagerForForm(Form* form);
    bool notifyForms(uint32_t event, UIA::EventData* data, bool stopAtFirstTrue);

    // --- Reports from forms -----------------------------------------------
    virtual void onControlEnableChanged(const Control& control) = 0;
    virtual void onControlVisibleChanged(const Control& control) = 0;
    virtual void onControlSelected(const Control& control, const Form& form, bool selected) = 0;
    virtual void onControlKeyFocusChanged(const Control& control, bool focus) = 0;
    virtual void onChildOptDataDirty() {}
    // A control leaves its form (removed, detached, deleted or its form ends):
    // whoever keeps a pointer to it forgets it. Passed up to the parent.
    virtual void forgetControl(const Control& control);
    virtual bool setMouseCapture(Form& form);
    virtual bool releaseMouseCapture();
    virtual void setCursor(Form& form, void* cursor);
    virtual void resetCursor();
    virtual void resetKeyFocusControl();
    virtual void onFormChanged(Form& form);
    virtual void onLayout(const Form* form);
    virtual void onFrameTimer(UIA::EventData* data);
    Form* getCaptureForm() const { return m_pCaptureForm; }
    Form* getHoverForm() const { return m_pHoverForm; }
    Form* getCursorForm() const { return m_pCursorForm; }

    // --- Coordinates --------------------------------------------------------
    virtual bool translateRectFormToContainer(const Form& form, GP::Rect& rect);
    virtual bool translatePointFormToContainer(const Form& form, GP::Point& point);
    virtual bool translatePointContainerToForm(const Form& form, GP::Point& point);
    virtual bool translateRectFormToScreen(const Form& form, GP::Rect& rect) = 0;
    virtual bool translateRectFormToWindow(const Form& form, GP::Rect& rect) = 0;
    virtual bool translatePointFormToScreen(const Form& form, GP::Point& point) = 0;
    virtual bool translatePointFormToWindow(const Form& form, GP::Point& point) = 0;

    virtual ManagerContainer* getManagerContainer() const;
    virtual Control* getAutomationControlUnderPoint(const GP::Point& point, int& automationID);
    virtual Control* getControlWithAutomationID(int id);

    int32_t getLayoutGuard() const { return m_iLayoutGuard; }

protected:
    virtual bool onEvent(uint32_t event, UIA::EventData* data);
    virtual bool onMouseEvent(uint32_t event, UIA::MouseEventData* data);

    tFormEntry* findEntry(const Form* form);
    // Deletes a form the container owns; otherwise detaches it from this container.
    void releaseForm(Form* form);
    const tFormEntry* findEntry(const Form* form) const;
    // The visible form whose non-empty layout contains the point.
    tFormEntry* entryAtPoint(const GP::Point& point);

    // Raised while visibility or size changes and while the form manager
    // lays out and draws; the form manager does not draw while it is up.
    int32_t m_iLayoutGuard = 0;
    int32_t m_iFrameTimerGuard = 0;

private:
    // Sends the event with the point (x, y fields of the record) moved into
    // the form's coordinates and puts it back, also when the form throws.
    template <class Record>
    bool sendTranslated(Form& form, uint32_t event, Record* data);
    // The form under the pointer hears it leave and is forgotten.
    void leaveHoverForm();

    FormContainer* m_pParent = nullptr;
    tFormEntry m_forms[kMaxForms];
    uint32_t m_uCount = 0;
    bool m_bOwnsForms = false;
    Form* m_pCaptureForm = nullptr;
    Form* m_pHoverForm = nullptr;
    Form* m_pCursorForm = nullptr;
};

} // namespace QZ::XGL
