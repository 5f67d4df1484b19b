// The Cat's panels, each a table on its form: the small panel
// binds only the on/off switch, the mid panel the pedal's face, the big
// panel the face with its inner trimmers.
#pragma once

#include "src/components/Panels/TablePanelUI_COMP.h"

namespace QZ::VANE::COMP {

class CatSmallUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    CatSmallUI() : TablePanelUI(c_aTable) {}
};

class CatMidUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    CatMidUI() : TablePanelUI(c_aTable) {}
};

class CatBigUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    CatBigUI() : TablePanelUI(c_aTable) {}
};

} // namespace QZ::VANE::COMP
