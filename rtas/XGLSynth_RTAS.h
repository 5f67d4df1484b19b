// The plug-in interface with a toolkit editor: init makes the editor (once)
// with the interface's resource manager (none without skin resources), and the host's automation
// highlights reach the editor's controls, mapped between the host's codes
// and the toolkit's states.
#pragma once

#include "rtas/Editor_RTAS.h"
#include "rtas/Synth_RTAS.h"
#include "xgl/src/Controls/Control_XGL.h"
#include "xgl/src/Forms/FormManager_XGL.h"

namespace QZ::RTAS {

template <class TEditor>
class XGLSynth : public Synth {
public:
    using Synth::Synth;

    // Without skin resources the instance runs without an editor.
    bool init() override
    {
        if (!Synth::init())
            return false;
        if (getEditor() != nullptr || getResourceManager() == nullptr)
            return true;
        auto* editor = new TEditor(getResourceManager());
        setEditor(editor);
        editor->setSynth(this);
        return true;
    }

    int32_t getControlUnderPoint(QZ::GP::Point point) override
    {
        int automationID = -1;
        XGL::FormManager* forms = editorForms();
        XGL::Control* control = forms != nullptr ? forms->getAutomationControlUnderPoint(point, automationID) : nullptr;
        return control != nullptr ? automationID : -1;
    }

    int32_t getControlColor(int32_t automationID) override
    {
        XGL::FormManager* forms = editorForms();
        XGL::Control* control = forms != nullptr ? forms->getControlWithAutomationID(automationID) : nullptr;
        return control != nullptr ? XGL::Control::getHostCodeForAutomationState(control->getAutomationState(automationID))
                                  : 0;
    }

    void setControlColor(int32_t automationID, int32_t code) override
    {
        XGL::Control* control = getHighlightControl();
        if (control == nullptr || !control->getSupportsAutomationID(automationID)) {
            XGL::FormManager* forms = editorForms();
            control = forms != nullptr ? forms->getControlWithAutomationID(automationID) : nullptr;
        }
        if (control != nullptr)
            control->setAutomationState(automationID, XGL::Control::getAutomationStateForHostCode(code));
    }

private:
    XGL::FormManager* editorForms() const
    {
        auto* editor = static_cast<TEditor*>(getEditor());
        return editor != nullptr ? editor->getFormManager() : nullptr;
    }
};

} // namespace QZ::RTAS
