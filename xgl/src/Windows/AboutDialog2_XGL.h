// The about box: a modal dialog with one form that shows the application's
// version and the processor's vector units, closed by its close switch.
// Subclasses give the form and control numbers and may set up further
// controls in enableControls.
#pragma once

#include "xgl/src/Controls/ControlListener_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Windows/Dialog_XGL.h"

#include <cstdint>
#include <string>

namespace QZ::XGL {

class ResourceManager;

class AboutDialog2 : public Dialog, public ControlListener {
public:
    AboutDialog2();
    ~AboutDialog2() override;

    virtual uint32_t getMainFormID() const = 0;
    virtual uint32_t getVersionLabelControlID() const = 0;
    virtual uint32_t getProcessorModeLabelControlID() const = 0;
    virtual uint32_t getCloseSwitchControlID() const = 0;
    virtual void enableControls(Form* form);
    // The close switch's 100001 ends the dialog.
    bool onControlEvent(uint32_t controlID, uint32_t event, ControlEventData* data) override;

    // Reads the about form with the resource manager, fills in the version
    // and the processor labels and listens to the close switch. Run the
    // dialog afterwards with doDialog.
    void init(ResourceManager* resourceManager);

    // "SSE, SSE2, SSE3 enabled" and the like from the system's vector-unit
    // flags; "None" when none is reported.
    static std::string getProcessorModeText(uint32_t simdFlags);

    Form& getForm() { return m_form; }

private:
    Form m_form;
};

} // namespace QZ::XGL
