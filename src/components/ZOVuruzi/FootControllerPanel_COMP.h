// What the panels of both foot controllers share: clicks on the panel's
// switches and pedal sent as the hardware's events (queued to the audio
// class), a right click on them opening the assignment menu of that control
// (unless it selects presets or banks), the assignment rows refreshed on the
// tick after an invalidation, the buttons that hide the foot-controller form
// and open the controller preferences, and no context menu of its own.
#pragma once

#include "src/components/Framework/ComponentUI_COMP.h"
#include "src/database/Event_AUDIO.h"

#include <memory>
#include <vector>

namespace QZ::VANE::COMP {

class FootControllerPanel : public ComponentUI {
public:
    static constexpr unsigned kSwitchForm = 42;
    static constexpr unsigned kPreferences = 43;
    // The preferences page of the controllers and their assignments.
    static constexpr int kControllerPage = 2;

    // A panel control that plays a control of the foot controller.
    struct PlayedControl {
        unsigned controlID;
        int number;
    };

    bool init() override;
    void invalidate(uint32_t aspects) override;
    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    bool fillContextMenu(QZ::XGL::PopupMenuControl&, const QZ::GP::Point&) override { return false; }
    bool onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data) override;

    // Opens the assignment menu of the control when the point lies on the
    // panel control and the control does not select presets or banks; the
    // rows show the pick once it is made (unless the panel went meanwhile).
    bool doTargetMenu(int number, unsigned controlID, QZ::GP::Point where);
    bool areAssignmentsDirty() const { return m_bAssignmentsDirty; }

protected:
    // The panel controls that play the controller, in right-click order.
    virtual const std::vector<PlayedControl>& getPlayedControls() const = 0;
    // The fingerprint of the controller's event for the number.
    virtual QZ::VANE::AUDIO::Event::RealEventFingerprint fingerprintOf(int number) const = 0;
    // Queues the controller's event for the number with the value.
    virtual void play(int number, float value) = 0;
    virtual void updateAssignmentDisplays() = 0;
    // Refreshes the assignment rows when they are dirty (the timer's first step).
    void refreshAssignments();

private:
    bool m_bAssignmentsDirty = true;
    // Expires with the panel: a pick that comes later leaves it alone.
    std::shared_ptr<char> m_pAlive = std::make_shared<char>();
};

} // namespace QZ::VANE::COMP
