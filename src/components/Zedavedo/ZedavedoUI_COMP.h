// The Zedavedo's panels, each a table on its form: the small panel
// binds only the on/off switch, the mid panel the pedal's face, the big
// panel the face with its inner trimmers.
#pragma once

#include "src/components/Panels/TablePanelUI_COMP.h"

namespace QZ::VANE::COMP {

class ZedavedoSmallUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    ZedavedoSmallUI() : TablePanelUI(c_aTable) {}
};

class ZedavedoMidUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    ZedavedoMidUI() : TablePanelUI(c_aTable) {}
};

class ZedavedoBigUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    ZedavedoBigUI() : TablePanelUI(c_aTable) {}
};

} // namespace QZ::VANE::COMP
