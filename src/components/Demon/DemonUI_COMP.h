// The Demon's panels, each a table on its form: the small panel
// binds only the on/off switch, the mid panel the pedal's face, the big
// panel the face with its inner trimmers.
#pragma once

#include "src/components/Panels/TablePanelUI_COMP.h"

namespace QZ::VANE::COMP {

class DemonSmallUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    DemonSmallUI() : TablePanelUI(c_aTable) {}
};

class DemonMidUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    DemonMidUI() : TablePanelUI(c_aTable) {}
};

class DemonBigUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    DemonBigUI() : TablePanelUI(c_aTable) {}
};

} // namespace QZ::VANE::COMP
