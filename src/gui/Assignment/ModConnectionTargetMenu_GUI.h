// The target button of a modifier panel: a left click opens the menu of the
// parameters the panel's modulator drives.
#pragma once

#include "src/database/DatabaseOwner_DB.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"

namespace QZ::VANE::COMP {
class Modulator;
}

namespace QZ::VANE::GUI {

class ModConnectionTargetMenu : public QZ::XGL::SwitchControl, public QZ::VANE::DB::DatabaseOwner {
public:
    static const char* getClassID() { return "ModConnectionTargetMenu"; }
    static QZ::XGL::Control* createControl() { return new ModConnectionTargetMenu(); }

    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    void setModulator(QZ::VANE::COMP::Modulator* modulator) { m_pModulator = modulator; }
    QZ::VANE::COMP::Modulator* getModulator() const { return m_pModulator; }

private:
    QZ::VANE::COMP::Modulator* m_pModulator = nullptr; // the panel's, lives as long as the panel
};

} // namespace QZ::VANE::GUI
