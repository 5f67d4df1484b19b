// The Dadizo's three panels, each a table on its form: the small
// panel binds only the on/off switch, the mid panel the amplifier's
// front, the big panel the front with the supply controls.
#pragma once

#include "src/components/Panels/TablePanelUI_COMP.h"

namespace QZ::VANE::COMP {

class SVTSmallUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    SVTSmallUI() : TablePanelUI(c_aTable) {}
};

class SVTMidUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    SVTMidUI() : TablePanelUI(c_aTable) {}
};

class SVTBigUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    SVTBigUI() : TablePanelUI(c_aTable) {}
};

} // namespace QZ::VANE::COMP
