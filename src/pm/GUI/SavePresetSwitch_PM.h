// The bank tab's append button: a click appends the current sound to the
// selected bank; dragging it onto a place of the bank view hands the
// current sound to that place; presets dropped on it append the current
// sound once.
#pragma once

#include "src/pm/GUI/DragDropPreset_PM.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"

namespace QZ::PM::GUI {

class PresetManagerForm;

class SavePresetSwitch : public QZ::XGL::SwitchControl {
public:
    static const char* getClassID() { return "SavePresetSwitch"; }
    static QZ::XGL::Control* createControl() { return new SavePresetSwitch(); }

    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    void appendPreset();
    void reset() { m_bAppended = false; }
    bool wasAppended() const { return m_bAppended; }
    void setPresetManagerForm(PresetManagerForm* form) { m_pForm = form; }
    PresetManagerForm* getPresetManagerForm() const { return m_pForm; }

private:
    PresetManagerForm* m_pForm = nullptr;
    DragDropPreset m_aPayload;
    bool m_bAppended = true;
};

} // namespace QZ::PM::GUI
