// The Envelope modifier's mid panel (form 367, also its big view): the
// envelope editor with the play position, the selected breakpoint's number,
// time, level and slope, the edit mode, grid and zoom buttons, trigger,
// loop, release and auto-trigger switches. Every edit is copied to the
// audio engine and marks the sound modified, a moved loop edge (the
// editor's event 100013) too.
#pragma once

#include "src/components/Modulators/ModifierPanelUI_COMP.h"
#include "src/components/Modulators/ModifierSmallUI_COMP.h"

namespace QZ::VANE::GUI {
class MultiStepEnvelope;
}

namespace QZ::VANE::COMP {

class MultiStepEnvelopeAU;

// The small panel (form 368) is the modifiers' shared one.
using MultiStepEnvelopeSmallUI = ModifierSmallUI;

class MultiStepEnvelopeMidUI : public ModifierPanelUI {
public:
    enum eControl : uint32_t {
        eEditor = 3,
        eTarget = 4,
        eTrigger = 6,
        eSelected = 18,
        eEditMode = 19,
        eSlope = 20,
        eTime = 21,
        eLevel = 22,
        eGrid = 47,
        eLoop = 48,
        eRelease = 50,
        eZoomIn = 52,
        eZoomOut = 53,
        eAutoTrigger = 118,
        eCount = 123,
        eAbsoluteTime = 125,
    };
    static constexpr uint32_t kRulerFont = 21;
    static constexpr float kZoomIn = 0.6666667f;
    static constexpr float kZoomOut = 1.5f;

    MultiStepEnvelopeMidUI() : ModifierPanelUI(eTarget) {}

    void registerParameterControls() override;
    bool onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data) override;
    bool onControlEvent(unsigned controlID, unsigned event, QZ::XGL::ControlEventData* data) override;
    bool onTimer(unsigned timerID) override;
    void invalidate(uint32_t aspects) override;
    using ModifierPanelUI::invalidate;
    void updateDisplays();

    QZ::VANE::GUI::MultiStepEnvelope* getEditor() const;

protected:
    void initPanel() override;
    // The play position in ms from the live audio data; negative without.
    virtual float readPlayPosition();

private:
    MultiStepEnvelopeAU* getUnit() const;
    // Copies the envelope to the engine and marks the sound modified.
    void commitEdit();
    bool applyControl(unsigned controlID, QZ::XGL::ControlEventData* data);
};

} // namespace QZ::VANE::COMP
