// The Videdavu's three panels, each a table on its form: the small
// panel binds only the on/off switch, the mid panel the amplifier's
// front, the big panel the front with the supply controls.
#pragma once

#include "src/components/Panels/TablePanelUI_COMP.h"

namespace QZ::VANE::COMP {

class BassmanSmallUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    BassmanSmallUI() : TablePanelUI(c_aTable) {}
};

class BassmanMidUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    BassmanMidUI() : TablePanelUI(c_aTable) {}
};

class BassmanBigUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    BassmanBigUI() : TablePanelUI(c_aTable) {}
};

} // namespace QZ::VANE::COMP
