// The global page of the preferences panel: window height, tape-deck time
// stretching, the one-time notice about newly learned controllers, the
// foot-controller model and its calibration, and the tool-tip switch. The
// page keeps no copy of any value: every redraw reads the preference store.
#pragma once

#include "src/database/DatabaseOwner_DB.h"
#include "xgl/src/Controls/ControlListener_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <cstdint>
#include <string>

namespace QZ::VANE::GUI {

class GlobalPreferences : public QZ::XGL::Form, public QZ::XGL::ControlListener, public QZ::VANE::DB::DatabaseOwner {
public:
    static constexpr const char* kWindowHeightKey = "WindowHeight";
    static constexpr const char* kTimeStretchKey = "TimeStretchQuality";
    static constexpr const char* kImplicitLearnedInfoKey = "ImplicitLearnedInfo";
    static constexpr const char* kStompdesk2Key = "Stompdesk2";
    // "ImplicitLearnedInfo": the notice is not shown again.
    static constexpr unsigned kNoticeOffBit = 0x10;
    enum eControl : uint32_t {
        eWindowHeight = 1,
        eTimeStretch = 3,
        eLearnedInfo = 5,
        eFootController = 7,
        eCalibrate = 48,
        eTooltips = 49,
    };
    // The button menu's "about to open" class event.
    static constexpr uint32_t kMenuOpening = 100101;

    GlobalPreferences() = default;
    ~GlobalPreferences() override;

    static const char* getName() { return "GlobalPreferences"; }
    static QZ::XGL::Form* create() { return new GlobalPreferences(); }

    bool init() override;
    void invalidate(uint32_t aspects) override;
    using QZ::XGL::Form::invalidate;
    bool onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data) override;

    void updateWindowHeightEntries();
    void updateButtonStates();
    // The text of window-height entry choice (0 small, 1 medium, 2 large)
    // on a screen whose largest client area is maxHeight pixels high.
    static std::string windowHeightEntry(int choice, int32_t maxHeight);

protected:
    // The largest client height of the main screen.
    virtual int32_t getMaxClientHeight() const;

private:
    void apply(uint32_t controlID, uint32_t index);
    void setMenu(uint32_t controlID, uint32_t index);
};

} // namespace QZ::VANE::GUI
