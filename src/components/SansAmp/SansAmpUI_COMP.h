// The Transamp's panels, each a table on its form: the small panel
// binds only the on/off switch, the mid panel the pedal's face, the big
// panel the face with its inner trimmers.
#pragma once

#include "src/components/Panels/TablePanelUI_COMP.h"

namespace QZ::VANE::COMP {

class SansAmpSmallUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    SansAmpSmallUI() : TablePanelUI(c_aTable) {}
};

class SansAmpMidUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    SansAmpMidUI() : TablePanelUI(c_aTable) {}
};

class SansAmpBigUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    SansAmpBigUI() : TablePanelUI(c_aTable) {}
};

} // namespace QZ::VANE::COMP
