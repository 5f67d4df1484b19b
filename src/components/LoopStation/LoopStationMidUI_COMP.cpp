/*
 * Keeps the panel's labels, meter and button pictures in step with the audio data and turns the
 * file buttons into dialogs. Parameter changes and invalidation refresh the Rec/Play/Dub picture,
 * while the timer refreshes the position, length, layer count and Stop/New picture. Both paths do
 * nothing before the panel is initialised, fetch the audio data anew under a RackBlocker and give
 * up when there is none. Values are copied out first, and the controls are updated after the
 * blocker has gone.
 */
#include "src/components/LoopStation/LoopStationMidUI_COMP.h"

#include "gp/src/Files/FileName_GP.h"
#include "src/Products/Korvane/KorvaneAppModuleBase_APP.h"
#include "src/components/LoopStation/LoopStationAudioData_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/UIDatabaseKV_DB.h"
#include "src/gui/Controls/LevelMeter_GUI.h"
#include "src/gui/Tools/ToolPanelLinks_GUI.h"
#include "src/gui/Tools/ToolPanelTexts_GUI.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"

namespace QZ::VANE::COMP {

void LoopStationMidUI::formatStringSamplesToTime(std::string& text, float samples, float sampleRate)
{
    text = QZ::VANE::GUI::ToolPanelTexts::samplesToTime(samples, sampleRate);
}

// Emptiness matters only while stopped: mode 0 gives 911 for an empty loop and 909 for a filled
// one, but mode 1 gives 910 either way.
uint32_t LoopStationMidUI::pictureOf(int mode, bool empty)
{
    switch (mode) {
    case eLoopStop:
        return empty ? kEmptyPicture : kStoppedPicture;
    case eLoopPlay:
        return kPlayPicture;
    case eLoopRecord:
        return kRecordPicture;
    case eLoopOverdub:
        return kOverdubPicture;
    default:
        return 0;
    }
}

void LoopStationMidUI::bindCommonControls()
{
    for (const auto& [id, name] :
         {std::pair<unsigned, const char*>{kRecPlayDub, "Rec/Play/Dub"}, {kStopNew, "Stop/New"}, {105, "Play Lamp"},
          {106, "Record Lamp"}, {109, "Overdub Lamp"}, {107, "Is Empty"}, {12, "Record Volume"},
          {10, "Playback Volume"}, {16, "Undo"}, {17, "Redo"}})
        connectPoller(id, name);
}

void LoopStationMidUI::registerParameterControls()
{
    ComponentUI::registerParameterControls();
    bindCommonControls();
    // These two stay out of bindCommonControls because the big panel's own table lists them as
    // well and would connect them twice.
    connectPoller(108, "Beat");
    connectPoller(23, "Beat Lamp");
}

void LoopStationMidUI::setHints(bool big)
{
    using QZ::VANE::GUI::ToolPanelLinks;
    ToolPanelLinks::setHint(*this, 23, "Beat on/off");
    ToolPanelLinks::setHint(*this, kRecPlayDub,
                            "Press once for record, a second time for play and a third time for overdub");
    ToolPanelLinks::setHint(*this, kStopNew, "Press once for stop and a second time to delete memory");
    ToolPanelLinks::setHint(*this, kExportMix, "Save your mix to a wav file");
    ToolPanelLinks::setHint(*this, kExportLayers, "Save all single layers to multiple wav files");
    if (big) {
        ToolPanelLinks::setHint(*this, 53, "Press for recording a long loop over a short loop");
        ToolPanelLinks::setHint(*this, 56, "Toggle between loop A and B");
    }
}

bool LoopStationMidUI::init()
{
    const bool done = ComponentUI::init();
    // The position falls back at once when the loop starts again.
    if (auto* meter = dynamic_cast<QZ::VANE::GUI::LevelMeter*>(getControl(kPosition)))
        meter->setUpdateInterval(1.0f);
    // The layer count label tells the panels apart: 11 gives false here, 3 on the big panel gives
    // true and adds the hints for controls 53 and 56, which only that panel binds.
    setHints(getLayerCountID() != 11);
    // Comes after the base init, since updateGraphics returns early until isInitialized holds.
    updateGraphics();
    return done;
}

void LoopStationMidUI::onParameterChanged(ParameterBase*) { updateGraphics(); }

void LoopStationMidUI::invalidate(uint32_t aspects)
{
    updateGraphics();
    ComponentUI::invalidate(aspects);
}

void LoopStationMidUI::updateGraphics()
{
    if (!isInitialized())
        return;
    int mode = eLoopStop;
    bool empty = true;
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        const auto* data = static_cast<const LoopStationAudioData*>(getAudioData(blocker));
        if (data == nullptr)
            return;
        mode = data->getMode();
        empty = data->getIsEmpty() > 0.5f;
    }
    const uint32_t picture = pictureOf(mode, empty);
    auto* button = dynamic_cast<QZ::XGL::SwitchControl*>(getControl(kRecPlayDub));
    // A picture of 0 stands for an unknown mode and leaves the button as it is; an unchanged
    // picture is not set again.
    if (picture != 0 && button != nullptr && button->getPictureID() != picture)
        button->setPictureID(picture);
}

bool LoopStationMidUI::onTimer(unsigned)
{
    if (!isInitialized())
        return false;
    QZ::VANE::DB::Database* database = getDatabasePtr();
    // Without a database the rate is 0, and both times then read as 0 ms.
    const float rate = database != nullptr ? database->getSampleRate() : 0.0f;
    float length = 0.0f, position = 0.0f;
    bool reset = false;
    int32_t layers = 0;
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        auto* data = static_cast<LoopStationAudioData*>(getAudioData(blocker));
        if (data == nullptr)
            return false;
        length = float(data->getCurrentLoopLength());
        position = data->getCurrentPlayPosition();
        // Whether a further press deletes depends on the time since the last one, so it can lapse
        // with no parameter change and has to be polled.
        reset = data->doesAnotherStopLeadToReset();
        layers = data->getNumLayers();
    }
    // Taken before the fallback below overwrites length: position 22050 in a loop of 88200 gives
    // 0.25, and an empty loop gives 0 without a division.
    const float ratio = length > 0.0f ? position / length : 0.0f;
    if (length <= 0.0f) {
        position = 0.0f;
        length = 1.0f;
    }
    if (auto* meter = dynamic_cast<QZ::VANE::GUI::LevelMeter*>(getControl(kPosition)))
        meter->setLevel(ratio);
    std::string text;
    formatStringSamplesToTime(text, length, rate);
    setLabelText(kLength, text);
    formatStringSamplesToTime(text, position, rate);
    setLabelText(kPlayPosition, text);
    setLabelText(getLayerCountID(), std::to_string(layers));
    const uint32_t stopPicture = reset ? kResetPicture : kStopPicture;
    auto* stop = dynamic_cast<QZ::XGL::SwitchControl*>(getControl(kStopNew));
    if (stop != nullptr && stop->getPictureID() != stopPicture)
        stop->setPictureID(stopPicture);
    return false;
}

bool LoopStationMidUI::onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data)
{
    // Preset to the layer export, so that case only has to break; other controls go to the base
    // class.
    LoopStationAudioData::eFileAction action = LoopStationAudioData::eExportLayersAction;
    switch (controlID) {
    case kLoad:
        action = LoopStationAudioData::eLoadAction;
        break;
    case kSaveAs:
        action = LoopStationAudioData::eSaveAsAction;
        break;
    case kExportMix:
        action = LoopStationAudioData::eExportMixAction;
        break;
    case kExportLayers:
        break;
    default:
        return ComponentUI::onEventControlData(controlID, data);
    }
    chooseFile(action);
    return true;
}

void LoopStationMidUI::chooseFile(LoopStationAudioData::eFileAction action)
{
    QZ::VANE::DB::UIDatabaseKV* ui = getUIDatabaseKV();
    // The dialog needs the open window as its parent, so without one the press has no effect.
    if (ui == nullptr || !ui->hasOpenWindow())
        return;
    QZ::VANE::AUDIO::RackBlocker blocker;
    const auto* loops = static_cast<const LoopStationAudioData*>(getAudioData(blocker));
    if (loops == nullptr)
        return;
    // The action runs when the user has chosen, on the audio data taken
    // then: a panel closed, a preset loaded or a rack recompiled meanwhile
    // leaves nothing stale.
    loops->chooseFile(action, ui->getWindowBase(),
                      [this, alive = std::weak_ptr<char>(m_pAlive), action](const QZ::GP::FileName& chosen) {
                          // The weak pointer expires when the panel is destroyed and its m_pAlive
                          // goes. This test must come before getAudioData, which uses the captured
                          // panel pointer.
                          if (alive.expired())
                              return;
                          // The blocker held while the dialog was being shown does not reach this
                          // later call, so the audio data is fetched under a new one; if there is
                          // none by now, the choice is dropped.
                          QZ::VANE::AUDIO::RackBlocker later;
                          if (auto* current = static_cast<LoopStationAudioData*>(getAudioData(later)))
                              current->runFileAction(action, chosen);
                      });
}

} // namespace QZ::VANE::COMP
