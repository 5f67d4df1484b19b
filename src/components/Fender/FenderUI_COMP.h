// The Daruz Uvi's three panels, each a table on its form: the small
// panel binds only the on/off switch, the mid panel the amplifier's
// front, the big panel the front with the supply controls.
#pragma once

#include "src/components/Panels/TablePanelUI_COMP.h"

namespace QZ::VANE::COMP {

class FenderSmallUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    FenderSmallUI() : TablePanelUI(c_aTable) {}
};

class FenderMidUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    FenderMidUI() : TablePanelUI(c_aTable) {}
};

class FenderBigUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    FenderBigUI() : TablePanelUI(c_aTable) {}
};

} // namespace QZ::VANE::COMP
