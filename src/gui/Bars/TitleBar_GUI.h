// The editor window's title bar, large (form 249) or small (form 250):
// audio engine on/off, the four master level meters, the master volume
// knob bound to Audio Out's "MV", the Audio Out lamp, the limiter lamps (large
// bar only) and the buttons that open the about screen.
#pragma once

#include "src/database/DatabaseOwner_DB.h"
#include "xgl/src/Controls/ControlListener_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

namespace QZ::VANE::GUI {

class LevelMeter;

class TitleBar : public QZ::XGL::Form, public QZ::VANE::DB::DatabaseOwner, public QZ::XGL::ControlListener {
public:
    enum eControl : uint32_t {
        eAudioEngine = 2,
        eMasterVolume = 10,
        eAboutLogo = 11,
        eAboutLarge = 12,
        eAboutSmall = 13,
        eLimiterOn = 14,
        eLimiterOff = 15,
        eInput2Meter = 53,
        eInput1Meter = 54,
        eOutput1Meter = 55,
        eOutput2Meter = 56,
        eOutputLamp = 105,
    };
    static constexpr uint32_t kLargeFormID = 249;
    static constexpr uint32_t kSmallFormID = 250;

    explicit TitleBar(bool small) : m_bSmall(small) {}

    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    bool init() override;
    void onDatabaseSet() override;
    bool onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data) override;

    void updateLevelMeters();
    bool isSmall() const { return m_bSmall; }

private:
    LevelMeter* m_pInput1 = nullptr;
    LevelMeter* m_pInput2 = nullptr;
    LevelMeter* m_pOutput1 = nullptr;
    LevelMeter* m_pOutput2 = nullptr;
    bool m_bSmall;
    bool m_bPeaksAsked = false; // the last reading of the rack's peaks found it not measuring
};

} // namespace QZ::VANE::GUI
