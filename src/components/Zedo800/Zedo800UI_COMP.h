// The Zedo 800's three panels, each a table on its form: the small
// panel binds only the on/off switch, the mid panel the amplifier's
// front, the big panel the front with the supply controls.
#pragma once

#include "src/components/Panels/TablePanelUI_COMP.h"

namespace QZ::VANE::COMP {

class Zedo800SmallUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    Zedo800SmallUI() : TablePanelUI(c_aTable) {}
};

class Zedo800MidUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    Zedo800MidUI() : TablePanelUI(c_aTable) {}
};

class Zedo800BigUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    Zedo800BigUI() : TablePanelUI(c_aTable) {}
};

} // namespace QZ::VANE::COMP
