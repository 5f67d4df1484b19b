// The splash: a frameless popup centred on the screen with one form that
// shows the version, a progress text and a progress bar, repainted at once
// on every progress report. Subclasses give the resource and control
// numbers and may set up further controls in enableControls. A show while
// the splash is shown hides it first; hide without a show does nothing.
#pragma once

#include "xgl/src/Forms/Form_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"
#include "xgl/src/Windows/SplashWindow2_XGL.h"

#include <cstdint>
#include <memory>
#include <string>

namespace QZ::XGL {

class SplashDialog2 {
public:
    SplashDialog2() = default;
    // Hides a splash still shown; the resource manager goes before the
    // window.
    virtual ~SplashDialog2();
    SplashDialog2(const SplashDialog2&) = delete;
    SplashDialog2& operator=(const SplashDialog2&) = delete;

    virtual uint32_t getSplashPictureManagerID() const = 0;
    virtual uint32_t getSplashFontManagerID() const = 0;
    virtual uint32_t getSplashMainFormID() const = 0;
    virtual uint32_t getSplashProgressTextControlID() const = 0;
    virtual uint32_t getSplashProgressValueControlID() const = 0;
    virtual uint32_t getSplashVersionTextControlID() const = 0;
    virtual void enableControls(Form* form);

    // Loads the resources and the form, makes the window, centres and
    // shows it and paints it at once; a splash already shown is hidden
    // first.
    void show(UIA::Window* parent);
    // Shows the text and fills the progress bar by percent (0 empty, 100
    // full), then repaints at once.
    void updateProgress(uint32_t percent, const std::string& text);
    // Destroys the window, deletes the form and gives the resources back.
    void hide();

    SplashWindow2& getWindow() { return m_window; }
    Form* getForm() const { return m_pForm.get(); }

private:
    SplashWindow2 m_window;
    ResourceManager m_resourceManager;
    std::unique_ptr<Form> m_pForm;
};

} // namespace QZ::XGL
