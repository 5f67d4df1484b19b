// A label that shows an integer parameter holding a pitch class
// (0 = C ... 11 = B) as a note name. Other values leave the text as it was.
#pragma once

#include "src/gui/Controls/CapsulePoller_GUI.h"
#include "xgl/src/Controls/LabelControl_XGL.h"

namespace QZ::VANE::GUI {

class VaneTunerNote : public QZ::XGL::LabelControl, public CapsulePoller {
public:
    static const char* getClassID() { return "VaneTunerNote"; }
    static QZ::XGL::Control* createControl() { return new VaneTunerNote(); }

    void onInit(QZ::XGL::Form* form) override;
    void onDestroy() override;
    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;

    void onUpdateTimerTick() override;
    void onCapsuleSet() override { onUpdateTimerTick(); }
    QZ::XGL::Control* getControlPtr() override { return this; }
};

} // namespace QZ::VANE::GUI
