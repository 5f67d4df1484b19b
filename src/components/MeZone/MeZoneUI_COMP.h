// The Me Zone's panels, each a table on its form: the small panel
// binds only the on/off switch, the mid panel the pedal's face, the big
// panel the face with its inner trimmers.
#pragma once

#include "src/components/Panels/TablePanelUI_COMP.h"

namespace QZ::VANE::COMP {

class MeZoneSmallUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    MeZoneSmallUI() : TablePanelUI(c_aTable) {}
};

class MeZoneMidUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    MeZoneMidUI() : TablePanelUI(c_aTable) {}
};

class MeZoneBigUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    MeZoneBigUI() : TablePanelUI(c_aTable) {}
};

} // namespace QZ::VANE::COMP
