/*
 * Drives the three page buttons from one table whose rows tie a control ID to a hint and to the
 * host's query and switch methods. A press goes through onControlEvent to the host, and
 * updateButtons then reads the visibilities back into the buttons. The host holds the state and
 * the form keeps none, so a page changed elsewhere shows up at the next invalidate.
 */
#include "src/gui/Bars/LeftFrameMenu_GUI.h"

#include "src/gui/Bars/BarHost_GUI.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"

namespace QZ::VANE::GUI {

namespace {
const struct {
    uint32_t id;
    const char* hint;
    bool (BarHost::*visible)() const;
    void (BarHost::*show)();
} kPages[] = {
    {LeftFrameMenu::ePresetManager, "Manage Presets and Bank", &BarHost::getPresetManagerVisibility,
     &BarHost::switchPresetManagerVisibility},
    {LeftFrameMenu::eComponentBox, "Show all available Components", &BarHost::getComponentBoxVisibility,
     &BarHost::switchComponentBoxVisibility},
    {LeftFrameMenu::ePreferences, "Edit Global Settings and Controller Assigns", &BarHost::getPreferencesVisibility,
     &BarHost::switchPreferencesVisibility},
};
} // namespace

BarHost* LeftFrameMenu::getFormManager() const
{
    // Without a database there is no host either, so updateButtons leaves the buttons alone and a
    // press switches nothing.
    return getDatabasePtr() != nullptr ? BarHost::of(this) : nullptr;
}

bool LeftFrameMenu::init()
{
    // The guard keeps a repeated init from adding the listener again; hints and button states are
    // renewed on every call.
    if (!isInitialized()) {
        if (!QZ::XGL::Form::init())
            return false;
        for (const auto& page : kPages)
            if (QZ::XGL::Control* button = getControl(page.id))
                button->addEventListener(this);
    }
    for (const auto& page : kPages)
        if (auto* button = dynamic_cast<HintSwitch*>(getControl(page.id)))
            button->setHintText(page.hint);
    updateButtons();
    return true;
}

void LeftFrameMenu::invalidate(uint32_t aspects)
{
    QZ::XGL::Form::invalidate(aspects);
    updateButtons();
}

void LeftFrameMenu::updateButtons()
{
    BarHost* host = getFormManager();
    if (host == nullptr)
        return;
    for (const auto& page : kPages) {
        QZ::XGL::Control* control = getControl(page.id);
        if (control == nullptr)
            continue;
        const bool shown = (host->*page.visible)();
        if (auto* button = dynamic_cast<QZ::XGL::SwitchControl*>(control))
            button->setValue(shown ? 1 : 0);
        control->setFormLayer(shown ? kShownLayer : kLayer);
    }
}

bool LeftFrameMenu::onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data)
{
    // Only the value report acts: a switch toggles before its edit gesture
    // begins, and setting the buttons back then would turn the report of
    // the press into a release.
    if (event != QZ::XGL::eCtlValueChanged)
        return false;
    for (const auto& page : kPages) {
        if (page.id != controlID)
            continue;
        BarHost* host = getFormManager();
        const bool pressed = data != nullptr && static_cast<QZ::XGL::SwitchEventData*>(data)->value != 0;
        // A click on the button of the shown page reports 0: nothing is switched, and
        // updateButtons sets the value back to 1, so one button stays down.
        if (host != nullptr && pressed && !(host->*page.visible)())
            (host->*page.show)();
        updateButtons();
        return true;
    }
    return false;
}

} // namespace QZ::VANE::GUI
