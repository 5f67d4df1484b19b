// The Rado Zev's panels: the small one (also shown as its big view) binds
// only the on/off switch, the mid one the front with the ensemble; its
// mode selector turns the other way when dragged.
#pragma once

#include "src/components/Panels/TablePanelUI_COMP.h"

namespace QZ::VANE::COMP {

class RadoZevSmallUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    RadoZevSmallUI() : TablePanelUI(c_aTable) {}
};

class RadoZevMidUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    RadoZevMidUI() : TablePanelUI(c_aTable) {}
    // The ensemble mode selector (26) is dragged the other way.
    bool init() override;
};

} // namespace QZ::VANE::COMP
