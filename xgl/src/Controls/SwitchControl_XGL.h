// The toolkit's button: push buttons, toggles, auto-repeating arrows,
// multi-state switches and text links. It shows one frame of a picture
// strip (a frame per value, then optional pressed, hot-spot and disabled
// frames) with an optional caption, turns mouse presses, releases, enter
// and leave notices and timer ticks into a value and reports the value
// with control event 100001.
//
// Frames of a strip with n states: n normal, then n pressed (with the
// clicked state), then n hot-spot (with the hot-spot state), then one
// disabled frame (with the disabled state).
#pragma once

#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/TextPanelControl_XGL.h"

#include <string>

namespace QZ::UIA {
struct MouseButtonEventData;
} // namespace QZ::UIA

namespace QZ::XGL {

// 100001 of a switch: its new value.
struct SwitchEventData : ControlEventData {
    uint32_t value = 0;
};

class SwitchControl : public TextPanelControl {
public:
    static constexpr uint32_t kRecordVersion = 10;
    static constexpr uint32_t kOldestRecordVersion = 5;

    enum eBehaviour : int32_t {
        eActOnPress = 0,       // changes and reports on press
        ePressAndRelease = 1,  // acts on press and again on a release inside
        eAutoRepeat = 2,       // acts on press, then reports on every timer tick while held
        eReportOnly = 3,       // every button event reports the current value
        eActOnRelease = 4,     // a click released inside changes and reports
        eLink = 5,             // as 1, then opens the URL when no listener took the release
    };

    SwitchControl();
    ~SwitchControl() override;

    static const char* getClassID() { return "Switch"; }
    static void doRegister();
    static Control* createControl();

    // Settings that only store.
    void setAutoOnOff(bool on) { m_bAutoOnOff = on; }
    void setLeftButtonOnly(bool on) { m_bLeftButtonOnly = on; }
    void setDblClickToClick(bool on) { m_bDblClickToClick = on; }
    void setBehaviour(eBehaviour behaviour) { m_eBehaviour = behaviour; }
    void setSpinDelay(uint32_t ticks) { m_uSpinDelay = ticks; }
    void setSpinSpeed(uint32_t period) { m_uSpinSpeed = period; }
    void setPressedTextOffsetX(int32_t pixels) { m_iPressedTextOffsetX = pixels; }
    void setPressedTextOffsetY(int32_t pixels) { m_iPressedTextOffsetY = pixels; }
    void setURL(const std::string& url) { m_strURL = url; }
    eBehaviour getBehaviour() const { return m_eBehaviour; }
    bool getAutoOnOff() const { return m_bAutoOnOff; }
    bool getLeftButtonOnly() const { return m_bLeftButtonOnly; }
    bool getDblClickToClick() const { return m_bDblClickToClick; }
    uint32_t getSpinDelay() const { return m_uSpinDelay; }
    uint32_t getSpinSpeed() const { return m_uSpinSpeed; }
    const std::string& getURL() const { return m_strURL; }

    // Value and state. The value setters repaint on a change and tell no
    // listener.
    uint32_t getValue() const { return m_uValue; }
    void setValue(uint32_t value);
    void setIndex(uint32_t index) { setValue(index); }
    void setHotspot(bool on);
    void setClicked(bool on);
    void setHasHotspotState(bool on);
    void setHasClickedState(bool on);
    void setHasDisabledState(bool on);
    bool getHasHotspotState() const { return m_bHasHotspotState; }
    bool getHasClickedState() const { return m_bHasClickedState; }
    bool getHasDisabledState() const { return m_bHasDisabledState; }
    uint32_t getNumStates() const { return m_uNumStates; }
    bool isPressed() const { return m_bPressed; }
    // The number of states the picture holds; at least 1.
    uint32_t calculateStates() const;
    // The frame to draw for the value, counts and enabled state.
    uint32_t getShowPicture() const;
    // Fits the rectangle to one frame and recomputes the states.
    void initPanel();

    // A change ends a press without a report and clears the counts.
    void setEnable(bool enable) override;
    // Ends a press (also on a lost capture); false when none ran.
    bool doReleaseMouseCapture(uint32_t uiaEvent, UIA::EventData* data);
    virtual bool getEmulateMouseUpOnLostMouseCapture() const { return true; }

    bool onEvent(uint32_t event, UIA::EventData* data) override;
    void onInit(Form* form) override;
    void onDestroy() override;
    void onDraw(UIA::Picture& picture) override;
    using Control::onDraw;
    bool read(GP::Stream& stream) override;
    bool write(GP::Stream& stream) override;

protected:
    void onPanelChanged() override;
    // Derived switches (button menus) report through their own road.
    void setSuppressValueNotifications(bool on) { m_bSuppressNotifications = on; }
    // Opens the URL; false when no browser could be started.
    virtual bool openURL(const std::string& url);

private:
    bool onMouseButton(UIA::MouseButtonEventData* data);
    // Answers whether the press asks for an emulated release.
    bool doPress(UIA::MouseButtonEventData* data);
    bool isInside(uint32_t uiaEvent, UIA::EventData* data) const;
    bool reportValue(uint32_t uiaEvent, UIA::EventData* data);
    void toggleValue() { m_uValue = m_uValue == 0 ? 1 : 0; }
    void stopAutoRepeat();
    bool readOldRecord(GP::Stream& stream, uint32_t version);

    bool m_bHasHotspotState = false;
    bool m_bHasClickedState = false;
    bool m_bHasDisabledState = false;
    bool m_bAutoOnOff = true;
    bool m_bLeftButtonOnly = true;
    bool m_bDblClickToClick = true;
    bool m_bSuppressNotifications = false;
    std::string m_strURL;
    eBehaviour m_eBehaviour = eActOnPress;
    uint32_t m_uSpinDelay = 1;
    uint32_t m_uSpinSpeed = 0;
    int32_t m_iPressedTextOffsetX = 1;
    int32_t m_iPressedTextOffsetY = 1;
    uint32_t m_uValue = 0;
    uint32_t m_uNumStates = 1;
    uint32_t m_uClickedCount = 0;
    uint32_t m_uHotspotCount = 0;
    uint32_t m_uSpinCountdown = 0;
    bool m_bPressed = false;
    bool m_bTimerRunning = false;
};

} // namespace QZ::XGL
