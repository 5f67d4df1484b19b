// A panel described by a table: the IDs of its header controls on the form
// and the controls it binds, each to a parameter of the component's audio
// unit by display name. The amplifier and pedal panels are such tables.
//
// A control the table names that the form lacks (or that carries no
// parameter poller) is reported on stderr and skipped; the skin check
// catches such a form before it ships.
#pragma once

#include "src/components/Framework/ComponentUI_COMP.h"
#include "src/components/Framework/EffectPanelTables_COMP.h"

#include <cstddef>

namespace QZ::VANE::COMP {

// Header control IDs; -1: the panel has no such control.
struct tPanelHeader {
    int iPresetName;
    int iPresetMenu;
    int iToSmall;
    int iToMid;
    int iToBig;
    int iDelete;
    int iOnOff;
    int iOnOffLamp;
};

// Knobs (ePanelControl::eKnob) are VaneSelectorControl, switches
// (ePanelControl::eSwitch) VaneSwitchControl.
struct tPanelBinding {
    unsigned uControlID;
    ePanelControl eKind;
    const char* pParameter;
};

struct tPanelTable {
    uint32_t uFormID;
    tPanelHeader aHeader;
    const tPanelBinding* pBindings; // in binding order
    size_t uNumBindings;
};

class TablePanelUI : public ComponentUI {
public:
    // A control bound to the parameter of this name is display only.
    static constexpr const char* kLampParameter = "Lamp";

    explicit TablePanelUI(const tPanelTable& table) : m_rTable(table) {}

    const tPanelTable& getTable() const { return m_rTable; }

    int getPresetNameTextEditID() const override { return m_rTable.aHeader.iPresetName; }
    int getPresetButtonMenuID() const override { return m_rTable.aHeader.iPresetMenu; }
    int getSwitchToSmallViewID() const override { return m_rTable.aHeader.iToSmall; }
    int getSwitchToMidViewID() const override { return m_rTable.aHeader.iToMid; }
    int getSwitchToBigViewID() const override { return m_rTable.aHeader.iToBig; }
    int getDeleteComponentSwitchID() const override { return m_rTable.aHeader.iDelete; }
    int getOnOffSwitchID() const override { return m_rTable.aHeader.iOnOff; }
    int getOnOffLamp() const override { return m_rTable.aHeader.iOnOffLamp; }
    // The on/off switch, then every row of the table; on/off lamps and
    // controls bound to "Lamp" are display only and disabled after binding.
    void registerParameterControls() override;

private:
    const tPanelTable& m_rTable;
};

} // namespace QZ::VANE::COMP
