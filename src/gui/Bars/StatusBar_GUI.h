// A form that shows the CPU load as text, for skins that embed it.
#pragma once

#include "src/database/DatabaseOwner_DB.h"
#include "xgl/src/Forms/Form_XGL.h"

namespace QZ::VANE::GUI {

class StatusBar : public QZ::XGL::Form, public QZ::VANE::DB::DatabaseOwner {
public:
    static constexpr uint32_t kCPUText = 2;

    static const char* getName() { return "StatusBar"; }
    static QZ::XGL::Form* create() { return new StatusBar(); }

    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    // Every timer tick.
    bool onTimer(uint32_t timerID);
    void updateCPUUsage();
};

} // namespace QZ::VANE::GUI
