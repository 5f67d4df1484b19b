// The base of the modifiers' mid and big panels: the header every one of
// them has (preset name 31, preset menu 16, delete 9, on/off 49, the small
// view 1) and the modulation controls: the connection switch, the target
// button and the level meter get the component's modulator, the switch and
// the button the database.
#pragma once

#include "src/components/Framework/ComponentUI_COMP.h"

#include <cstdint>

namespace QZ::VANE::COMP {

class Modulator;

class ModifierPanelUI : public ComponentUI {
public:
    static constexpr uint32_t kMeterID = 51;
    static constexpr uint32_t kSwitchID = 5;

    explicit ModifierPanelUI(uint32_t targetID) : m_uTargetID(targetID) {}

    bool init() override;
    int getPresetNameTextEditID() const override { return 31; }
    int getPresetButtonMenuID() const override { return 16; }
    int getSwitchToSmallViewID() const override { return 1; }
    int getDeleteComponentSwitchID() const override { return 9; }
    int getOnOffSwitchID() const override { return 49; }

    // The component's first modulator; null without one.
    Modulator* getModulator() const;

protected:
    // Before the framework's first initialisation: the panel's own wiring.
    virtual void initPanel() {}
    // Binds each (control, parameter name) pair through its poller.
    void connectPollers(std::initializer_list<std::pair<unsigned long, const char*>> pairs);
    void setHint(uint32_t id, const char* text);

private:
    void wireModulation();

    uint32_t m_uTargetID;
};

} // namespace QZ::VANE::COMP
