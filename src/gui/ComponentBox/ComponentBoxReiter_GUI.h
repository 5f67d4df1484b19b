// The component box's category tabs: eight switches, one per category, of
// which the one of the shown category is on. Switching a tab (also the one
// already on) shows its category in the box afresh.
#pragma once

#include "src/database/DatabaseOwner_DB.h"
#include "xgl/src/Controls/ControlListener_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <cstdint>

namespace QZ::VANE::GUI {

class ComponentBox;

class ComponentBoxReiter : public QZ::XGL::Form,
                           public QZ::VANE::DB::DatabaseOwner,
                           public QZ::XGL::ControlListener {
public:
    struct tTab {
        uint32_t switchID;
        uint32_t categoryIndex;
        const char* hint;
    };
    // The tabs in the order of their switches' IDs in the bar.
    static const tTab kTabs[8];
    static constexpr uint32_t kFirstTab = 3;

    static QZ::XGL::Form* create() { return new ComponentBoxReiter(); }
    using QZ::XGL::Form::create;

    bool init() override;
    void onDatabaseSet() override;
    bool onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data) override;

    void setButtonValue(uint32_t id, bool on);
    void unsetButtonValues();
    // The component box beside the bar in the frame form; null outside one.
    ComponentBox* getComponentBox() const;
};

} // namespace QZ::VANE::GUI
