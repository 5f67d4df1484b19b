// The metronome's full panel (form 27, also its big view): start, sync,
// mute, tempo and tap, the beat number, lamp and position, the metre menu,
// the click and clack samples and the volume.
#pragma once

#include "gp/src/Files/FileName_GP.h"
#include "src/components/Metronom/MetronomeUIBase_COMP.h"

#include <functional>
#include <memory>

namespace QZ::XGL {
class SelectorControl;
}

namespace QZ::VANE::COMP {

class MetronomAU;

class MetronomMidUI : public MetronomeUIBase {
public:
    static constexpr unsigned kLoadClick = 3;
    static constexpr unsigned kBeat = 5;
    static constexpr unsigned kTempo = 6;
    static constexpr unsigned kLoadClack = 8;
    static constexpr unsigned kTap = 9;
    static constexpr unsigned kHide = 12;
    static constexpr unsigned kLamp = 15;
    static constexpr unsigned kIndicator = 16;
    static constexpr unsigned kMetreName = 17;
    static constexpr unsigned kVolume = 18;
    static constexpr unsigned kClackName = 19;
    static constexpr unsigned kClickName = 21;
    static constexpr unsigned kMetreMenu = 26;
    static constexpr unsigned kOnOff = 49;
    static constexpr unsigned kSync = 105;
    static constexpr unsigned kMute = 106;
    // Lamp frames: dark, a beat's first step, an accent's first step.
    static constexpr uint32_t kLampBeat = 3;
    static constexpr uint32_t kLampAccent = 6;

    ~MetronomMidUI() override = default;

    bool onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data) override;
    bool init() override;
    void onParameterChanged(ParameterBase* parameter) override;
    void registerParameterControls() override;
    bool fillContextMenu(QZ::XGL::PopupMenuControl& menu, const QZ::GP::Point& point) override;
    bool onContextMenuCommand(const std::list<int>& path, const QZ::XGL::PopupMenuControl& menu) override;
    int getSwitchToSmallViewID() const override { return 13; }
    int getOnOffSwitchID() const override { return kOnOff; }
    void flash(bool accent) override;
    bool onTimer(unsigned timerID) override;

    MetronomAU* getAudioPart() const;
    void setMetrum(int index);
    // The sample dialog, without a loop of its own: starts at the last
    // chosen file, else the loaded click or clack sample, else "Metronome
    // Content" of the installation; chosen hears the file the user picks
    // (never when cancelled, nor once the panel went). False when nothing
    // could be shown (no window, another chooser up).
    bool openFileDialog(std::function<void(const QZ::GP::FileName&)> chosen);
    void loadClick();
    void loadClack();
    void updateUIControls();
    void enableDisableSyncButton();
    const QZ::GP::FileName& getLastFile() const { return m_aLastFile; }

private:
    void showSampleNames();
    void enableTapBySync();

    QZ::GP::FileName m_aLastFile;
    int32_t m_nLastBeat = 1;
    float m_fLastBPM = 120.0f;
    int32_t m_nLastMetrum = 0;
    QZ::XGL::SelectorControl* m_pBeatIndicator = nullptr; // owned by the form
    QZ::XGL::SelectorControl* m_pFlashLamp = nullptr;     // owned by the form
    int32_t m_nFlashHold = 0;
    // Expires with the panel: a sample chosen later leaves it alone.
    std::shared_ptr<char> m_pAlive = std::make_shared<char>();
};

} // namespace QZ::VANE::COMP
