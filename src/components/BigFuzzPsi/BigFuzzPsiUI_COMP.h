// The Big Fuzz Psi's panels, each a table on its form: the small panel
// binds only the on/off switch, the mid panel the pedal's face, the big
// panel the face with its inner trimmers.
#pragma once

#include "src/components/Panels/TablePanelUI_COMP.h"

namespace QZ::VANE::COMP {

class BigFuzzPsiSmallUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    BigFuzzPsiSmallUI() : TablePanelUI(c_aTable) {}
};

class BigFuzzPsiMidUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    BigFuzzPsiMidUI() : TablePanelUI(c_aTable) {}
};

class BigFuzzPsiBigUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    BigFuzzPsiBigUI() : TablePanelUI(c_aTable) {}
};

} // namespace QZ::VANE::COMP
