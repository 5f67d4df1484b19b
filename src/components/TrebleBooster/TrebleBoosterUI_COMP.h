// The Treble Booster's panels: small and mid; its big view is a second mid
// panel on the mid form.
#pragma once

#include "src/components/Panels/TablePanelUI_COMP.h"

namespace QZ::VANE::COMP {

class TrebleBoosterSmallUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    TrebleBoosterSmallUI() : TablePanelUI(c_aTable) {}
};

class TrebleBoosterMidUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    TrebleBoosterMidUI() : TablePanelUI(c_aTable) {}
};

} // namespace QZ::VANE::COMP
