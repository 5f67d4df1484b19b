// The Zeruz's three panels, each a table on its form: the small
// panel binds only the on/off switch, the mid panel the amplifier's
// front, the big panel the front with the supply controls.
#pragma once

#include "src/components/Panels/TablePanelUI_COMP.h"

namespace QZ::VANE::COMP {

class ZeruzSmallUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    ZeruzSmallUI() : TablePanelUI(c_aTable) {}
};

class ZeruzMidUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    ZeruzMidUI() : TablePanelUI(c_aTable) {}
};

class ZeruzBigUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    ZeruzBigUI() : TablePanelUI(c_aTable) {}
};

} // namespace QZ::VANE::COMP
