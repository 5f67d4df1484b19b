// The Vezavadez's three panels, each a table on its form: the small
// panel binds only the on/off switch, the mid panel the amplifier's
// front, the big panel the front with the supply controls.
#pragma once

#include "src/components/Panels/TablePanelUI_COMP.h"

namespace QZ::VANE::COMP {

class RectifierSmallUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    RectifierSmallUI() : TablePanelUI(c_aTable) {}
};

class RectifierMidUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    RectifierMidUI() : TablePanelUI(c_aTable) {}
};

class RectifierBigUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    RectifierBigUI() : TablePanelUI(c_aTable) {}
};

} // namespace QZ::VANE::COMP
