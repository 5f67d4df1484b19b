// The meter of the modifier panels: shows its modulator's value −1..1 as a
// bar lit from the centre, feeding itself on its form's timer.
#pragma once

#include "src/gui/Controls/LevelMeter_GUI.h"

namespace QZ::VANE::COMP {
class Modulator;
}

namespace QZ::VANE::GUI {

class ModulationLevelMeter : public LevelMeter {
public:
    // The form timer the meter listens to.
    static constexpr uint32_t kTimerID = 12;

    ModulationLevelMeter();

    static const char* getClassID() { return "ModulationLevelMeter"; }
    static QZ::XGL::Control* createControl() { return new ModulationLevelMeter(); }

    void setModulator(QZ::VANE::COMP::Modulator* modulator) { m_pModulator = modulator; }
    // 0.5 + 0.5 × the modulator's value; 0.5 while its component is suspended.
    float modulatorLevel() const;

    int32_t getLevelOffPicID() const override { return kNoPicture; }
    int32_t getLevelOnPicID() const override { return 170; }
    int32_t getHighOffPicID() const override { return kNoPicture; }
    int32_t getHighOnPicID() const override { return kNoPicture; }
    int32_t getPeakOffPicID() const override { return kNoPicture; }
    int32_t getPeakOnPicID() const override { return kNoPicture; }
    int32_t getItemHeight() const override { return 11; }
    bool isOrientationVertical() const override { return false; }

    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    void onInit(QZ::XGL::Form* form) override;
    void onDestroy() override;

private:
    QZ::VANE::COMP::Modulator* m_pModulator = nullptr; // not owned
};

} // namespace QZ::VANE::GUI
