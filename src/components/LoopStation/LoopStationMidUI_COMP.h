// The Loop Machine's mid panel (form 21): the Rec/Play/Dub and Stop/New
// switches with their pictures by mode, the lamps, volumes, undo and redo,
// the beat, the loop length and position, the layer count and the file
// buttons. The big panel adds the loop options.
#pragma once

#include "src/components/Framework/ComponentUI_COMP.h"
#include "src/components/LoopStation/LoopStationAudioData_COMP.h"

#include <memory>
#include <string>

namespace QZ::VANE::COMP {

class LoopStationMidUI : public ComponentUI {
public:
    static constexpr unsigned kRecPlayDub = 5;
    static constexpr unsigned kStopNew = 6;
    static constexpr unsigned kExportMix = 18;
    static constexpr unsigned kLoad = 19;
    static constexpr unsigned kSaveAs = 20;
    static constexpr unsigned kExportLayers = 21;
    static constexpr unsigned kPosition = 54;
    static constexpr unsigned kLength = 141;
    static constexpr unsigned kPlayPosition = 143;
    // Pictures of Rec/Play/Dub: stopped empty, stopped with a loop, play,
    // record, overdub; of Stop/New: armed to delete, normal.
    static constexpr uint32_t kEmptyPicture = 911;
    static constexpr uint32_t kStoppedPicture = 909;
    static constexpr uint32_t kPlayPicture = 910;
    static constexpr uint32_t kRecordPicture = 913;
    static constexpr uint32_t kOverdubPicture = 914;
    static constexpr uint32_t kResetPicture = 1008;
    static constexpr uint32_t kStopPicture = 15007;

    bool onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data) override;
    bool init() override;
    void onParameterChanged(ParameterBase* parameter) override;
    void registerParameterControls() override;
    int getSwitchToSmallViewID() const override { return 1; }
    int getSwitchToBigViewID() const override { return 3; }
    int getDeleteComponentSwitchID() const override { return 9; }
    int getOnOffSwitchID() const override { return 78; }
    void invalidate(uint32_t aspects) override;
    bool onTimer(unsigned timerID) override;

    void updateGraphics();
    // "%d.%03d s" of a sample count (0 ms without a sample rate).
    static void formatStringSamplesToTime(std::string& text, float samples, float sampleRate);
    // The Rec/Play/Dub picture of a mode; 0 for a mode outside 0..3.
    static uint32_t pictureOf(int mode, bool empty);

protected:
    // The layer count label: 11 here, 3 on the big panel.
    virtual unsigned getLayerCountID() const { return 11; }
    void bindCommonControls();
    void setHints(bool big);

private:
    // The file buttons: the dialog runs without stopping the host, and its
    // answer reaches the panel only while the panel lives.
    void chooseFile(LoopStationAudioData::eFileAction action);
    std::shared_ptr<char> m_pAlive = std::make_shared<char>();
};

} // namespace QZ::VANE::COMP
