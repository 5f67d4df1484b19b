// The plug-in's editor as the host sees it. EditorBase is the host-facing
// part (the plug-in interface it belongs to, whether its forms exist, the
// open and close notices); Editor is the toolkit window on the window
// layer's child window in the host's plug-in window, whose forms the
// product editor makes on the first size request. The forms live as long
// as the editor; the platform window only while the host shows the editor.
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "uia/src/Services/RTASWindow_UIA.h"
#include "xgl/src/Windows/Window_XGL.h"

namespace QZ::XGL {
class ResourceManager;
class FormManager;
} // namespace QZ::XGL

namespace QZ::RTAS {

class Synth;

class EditorBase {
public:
    EditorBase() = default;
    virtual ~EditorBase() = default;

    // The editor's size; the first call builds the forms.
    virtual GP::Point getWindowSize() = 0;
    virtual void setSynth(Synth* synth) { m_pSynth = synth; }
    // After the platform window was made, and before it goes.
    virtual void onEditorOpen() {}
    virtual void onEditorClose() {}
    // Each host idle call while the editor is open, after the window
    // layer's events: the instance's main-thread work runs here then.
    virtual void onIdle() {}

    Synth* getSynth() const { return m_pSynth; }
    // The editor's child window in the host's plug-in window.
    virtual UIA::RTASWindow& getRTASWindow() = 0;
    bool areFormsCreated() const { return m_bFormsCreated; }

protected:
    bool m_bFormsCreated = false;

private:
    Synth* m_pSynth = nullptr;
};

class Editor : public EditorBase, public XGL::Window<UIA::RTASWindow> {
public:
    // Owns the form manager.
    Editor(XGL::ResourceManager* resources, XGL::FormManager* forms);
    ~Editor() override;

    GP::Point getWindowSize() override;
    UIA::RTASWindow& getRTASWindow() override { return *this; }
    virtual void createAndAddForms() = 0;
    bool onEvent(uint32_t event, UIA::EventData* data) override;
    // Takes the key focus back from a control.
    void close();
};

} // namespace QZ::RTAS
