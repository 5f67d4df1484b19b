// What the window's bars ask of the editor's form manager: the visibility
// of the window's parts, and through it the rack view's operations. The
// product form manager implements BarHost; a bar reaches it through its
// form's container and that container's manager container. Without one (a
// bar outside an editor window) the bars show and switch nothing, and the
// rack view's buttons do nothing until a rack view exists.
#pragma once

namespace QZ::XGL {
class Form;
}

namespace QZ::VANE::GUI {

// The rack view's operations the tool bar's buttons call.
class RackViewLink {
public:
    virtual void minimizeAll() = 0;
    virtual void restoreAll() = 0;
    virtual void switchPlayerVisibility() = 0;
    virtual bool getPlayerVisibility() const = 0;
    virtual void switchSecondPlayerVisibility() = 0;
    virtual bool getSecondPlayerVisibility() const = 0;
    virtual void switchTunerVisibility() = 0;
    virtual bool getTunerVisibility() const = 0;
    virtual void switchMetronomVisibility() = 0;
    virtual bool getMetronomVisibility() const = 0;

protected:
    ~RackViewLink() = default;
};

class BarHost {
public:
    virtual bool getLeftFrameVisibility() const = 0;
    virtual void switchLeftFrameVisibility() = 0;
    virtual bool getRackVisibility() const = 0;
    virtual void switchRackVisibility() = 0;
    virtual bool getStompdeskVisibility() const = 0;
    virtual void switchStompdeskVisibility() = 0;
    virtual bool getPresetManagerVisibility() const = 0;
    virtual void switchPresetManagerVisibility() = 0;
    virtual bool getComponentBoxVisibility() const = 0;
    virtual void switchComponentBoxVisibility() = 0;
    virtual bool getPreferencesVisibility() const = 0;
    virtual void switchPreferencesVisibility() = 0;
    // The about screen (the title bar's logo buttons).
    virtual void showAboutScreen() = 0;
    // The rack view; null while there is none.
    virtual RackViewLink* getRackViewLink() { return nullptr; }

    // The host of the window the form is in; null when there is none.
    static BarHost* of(const QZ::XGL::Form* form);

protected:
    ~BarHost() = default;
};

} // namespace QZ::VANE::GUI
