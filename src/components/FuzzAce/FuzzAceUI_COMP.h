// The Fuzz Ace's panels, each a table on its form: the small panel
// binds only the on/off switch, the mid panel the pedal's face, the big
// panel the face with its inner trimmers.
#pragma once

#include "src/components/Panels/TablePanelUI_COMP.h"

namespace QZ::VANE::COMP {

class FuzzAceSmallUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    FuzzAceSmallUI() : TablePanelUI(c_aTable) {}
};

class FuzzAceMidUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    FuzzAceMidUI() : TablePanelUI(c_aTable) {}
};

class FuzzAceBigUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    FuzzAceBigUI() : TablePanelUI(c_aTable) {}
};

} // namespace QZ::VANE::COMP
