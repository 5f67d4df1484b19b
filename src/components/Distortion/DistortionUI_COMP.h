// The Distortion's panels, each a table on its form: the small panel
// binds only the on/off switch, the mid panel the pedal's face, the big
// panel the face with its inner trimmers.
#pragma once

#include "src/components/Panels/TablePanelUI_COMP.h"

namespace QZ::VANE::COMP {

class DistortionSmallUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    DistortionSmallUI() : TablePanelUI(c_aTable) {}
};

class DistortionMidUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    DistortionMidUI() : TablePanelUI(c_aTable) {}
};

class DistortionBigUI : public TablePanelUI {
public:
    static const tPanelTable c_aTable;

    DistortionBigUI() : TablePanelUI(c_aTable) {}
};

} // namespace QZ::VANE::COMP
