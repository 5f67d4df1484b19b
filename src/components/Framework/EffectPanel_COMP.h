// The panel of an effect component, bound by its table (EffectPanelTables):
// the header IDs the form has, then each parameter control in the table's
// order; lamps are disabled once bound so they only show. A control the
// table names that the form lacks is logged and skipped. Panels that show
// more (meters, curve controls, switches that follow another parameter)
// derive from this class. Main thread only, like every panel.
#pragma once

#include "src/components/Framework/ComponentUI_COMP.h"
#include "src/components/Framework/EffectPanelTables_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"

#include <span>

namespace QZ::RTAS {
class Synth;
}

namespace QZ::VANE::COMP {

// A hint text a panel gives one of its switches.
struct PanelHint {
    int32_t controlID;
    const char* text;
};

class EffectPanel : public ComponentUI {
public:
    // The table of the type's view; a view the type has no form for uses
    // the mid panel's table (a type that shows its mid panel there).
    EffectPanel(unsigned long tableID, int view, std::span<const PanelHint> hints = {});

    const PanelTable& getTable() const { return m_rTable; }

    int getPresetNameTextEditID() const override { return m_rTable.presetNameEdit; }
    int getPresetButtonMenuID() const override { return m_rTable.presetMenu; }
    int getSwitchToSmallViewID() const override { return m_rTable.toSmall; }
    int getSwitchToMidViewID() const override { return m_rTable.toMid; }
    int getSwitchToBigViewID() const override { return m_rTable.toBig; }
    int getDeleteComponentSwitchID() const override { return m_rTable.deleteSwitch; }
    int getOnOffSwitchID() const override { return m_rTable.onOffSwitch; }
    int getOnOffLamp() const override { return m_rTable.onOffLamp; }

    bool init() override;
    void registerParameterControls() override;

protected:
    // The form's control with that ID; null, and a trace line, when the form
    // lacks it.
    QZ::XGL::Control* findPanelControl(int32_t id) const;
    // Whether the component's parameter of that display name is on (at or
    // above 0.5); false without it.
    bool isParameterOn(const char* name) const;
    // The host's editor interface the database holds; null without one.
    QZ::RTAS::Synth* getHostEditor() const;
    // Feeds the level meter with that ID when the form has it.
    void setMeterLevel(int32_t id, float level);
    // Reads a value from the component's audio data (of class D) under a
    // rack blocker, released before it returns; fallback without audio data.
    template <class D, class Read>
    float readAudioData(Read read, float fallback) const
    {
        QZ::VANE::AUDIO::RackBlocker blocker;
        const auto* data = static_cast<const D*>(getAudioData(blocker));
        return data != nullptr ? read(*data) : fallback;
    }
    // Whether the component is switched off.
    bool isComponentSuspended() const;

private:
    const PanelTable& m_rTable;
    std::span<const PanelHint> m_aHints;
};

} // namespace QZ::VANE::COMP
