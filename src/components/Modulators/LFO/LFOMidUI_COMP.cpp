/*
 * Connects the LFO panel's controls to parameters and handles what a plain connection cannot:
 * flipping the reel's pictures with the polarity and stepping the waveform from two buttons.
 * Stepping reads the parameter, computes the next index from the reel's maximum and writes the
 * parameter back.
 */
#include "src/components/Modulators/LFO/LFOMidUI_COMP.h"

#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/gui/Controls/OneArmedBanditControl_GUI.h"

#include <cstring>

namespace QZ::VANE::COMP {

namespace {
constexpr int32_t kReelInset = 12;
} // namespace

void LFOMidUI::initPanel()
{
    setHint(eTrigger, "Start at 0");
    setHint(eAutoTrigger, "Autotrigger, automatic restart by hitting a note");
}

void LFOMidUI::registerParameterControls()
{
    ComponentUI::registerParameterControls();
    connectPollers({{ePolarity, "Polarity"},
                    {eTempoSync, "Tempo Sync"},
                    {eTrigger, "Trigger"},
                    {eWaveform, "Waveform"},
                    {eRate, "Rate"},
                    {eStartPhase, "Start Phase"},
                    {eAutoTrigger, "Auto Trigger"}});
}

void LFOMidUI::onParameterChanged(ParameterBase* parameter)
{
    // "p" is the short ID under which LFOAU registers "Polarity"; changes of other parameters do
    // not affect the reel.
    if (parameter == nullptr || parameter->getShortID() == nullptr || std::strcmp(parameter->getShortID(), "p") != 0)
        return;
    bool inverted = false;
    parameter->getValue(inverted);
    if (auto* reel = dynamic_cast<QZ::VANE::GUI::OneArmedBanditControl*>(getControl(eWaveform)))
        reel->setInvert(inverted, kReelInset, kReelInset);
}

// The remainder keeps the sign in C++, so with maximum 4 a step back from 0 gives -1 and is set to
// 4, while 4 + 1 gives 0. Maximum must not be -1, which would divide by zero.
int LFOMidUI::stepWaveform(int waveform, int step, int maximum)
{
    int next = (waveform + step) % (maximum + 1);
    if (next < 0)
        next = maximum;
    return next;
}

bool LFOMidUI::onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data)
{
    if (controlID != eNextWave && controlID != ePrevWave)
        return ModifierPanelUI::onEventControlData(controlID, data);
    auto* reel = dynamic_cast<QZ::XGL::SelectorControl*>(getControl(eWaveform));
    ComponentAudio* audio = getComponent() ? getComponent()->getAudio() : nullptr;
    ParameterBase* waveform = audio ? audio->findParameterByName("Waveform") : nullptr;
    // The two step buttons count as handled even when there is nothing to step.
    if (reel == nullptr || waveform == nullptr)
        return true;
    int current = 0;
    waveform->getValue(current);
    waveform->setValue(stepWaveform(current, controlID == eNextWave ? 1 : -1, int(reel->getMaxValue())));
    return true;
}

} // namespace QZ::VANE::COMP
