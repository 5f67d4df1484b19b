// The Gain Booster's panels: small and mid; it has no big view.
#pragma once

#include "src/components/Panels/TablePanelUI_COMP.h"

namespace QZ::VANE::COMP {

class GainBoosterSmallUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    GainBoosterSmallUI() : TablePanelUI(c_aTable) {}
};

class GainBoosterMidUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    GainBoosterMidUI() : TablePanelUI(c_aTable) {}
};

} // namespace QZ::VANE::COMP
