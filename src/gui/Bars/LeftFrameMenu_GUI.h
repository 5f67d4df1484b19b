// The left frame's page buttons (form 240): preset manager, component box
// and preferences, acting as radio buttons; the shown page's button is
// drawn in front like a tab.
#pragma once

#include "src/database/DatabaseOwner_DB.h"
#include "xgl/src/Controls/ControlListener_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

namespace QZ::VANE::GUI {

class BarHost;

class LeftFrameMenu : public QZ::XGL::Form, public QZ::XGL::ControlListener, public QZ::VANE::DB::DatabaseOwner {
public:
    enum eControl : uint32_t { ePresetManager = 8, eComponentBox = 9, ePreferences = 10 };
    static constexpr uint32_t kFormID = 240;
    static constexpr uint32_t kLayer = 3;
    static constexpr uint32_t kShownLayer = 4;

    bool init() override;
    void invalidate(uint32_t aspects) override;
    using QZ::XGL::Form::invalidate;
    bool onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data) override;

    void updateButtons();
    BarHost* getFormManager() const;
};

} // namespace QZ::VANE::GUI
