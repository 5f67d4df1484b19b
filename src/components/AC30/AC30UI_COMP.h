// The Da Rir's three panels, each a table on its form: the small
// panel binds only the on/off switch, the mid panel the amplifier's
// front, the big panel the front with the supply controls.
#pragma once

#include "src/components/Panels/TablePanelUI_COMP.h"

namespace QZ::VANE::COMP {

class AC30SmallUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    AC30SmallUI() : TablePanelUI(c_aTable) {}
};

class AC30MidUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    AC30MidUI() : TablePanelUI(c_aTable) {}
};

class AC30BigUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    AC30BigUI() : TablePanelUI(c_aTable) {}
};

} // namespace QZ::VANE::COMP
