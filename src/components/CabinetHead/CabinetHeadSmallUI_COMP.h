// The cabinet head's small panel (form 33): the header only, the on/off
// switch bound by the framework. Its timer reads the kernel's output peaks,
// as the mid and big panel does for its meters, so that the kernel's held
// peaks start afresh whichever view is shown.
#pragma once

#include "src/components/Panels/TablePanelUI_COMP.h"

namespace QZ::VANE::COMP {

class CabinetHeadSmallUI : public TablePanelUI {
public:
    // Form 33: to the big view 1, delete 9, on/off 37, preset name 23 and
    // menu 16; nothing else bound.
    static const tPanelTable c_aTable;

    CabinetHeadSmallUI() : TablePanelUI(c_aTable) {}
    ~CabinetHeadSmallUI() override = default;

    bool onTimer(unsigned int timerID) override;

    // The kernel's output peaks since the last reading (each reading resets
    // them), read from the head's audio data under a rack blocker; false
    // (both 0) without audio data.
    static bool readPeaks(const ComponentUI& panel, float& left, float& right);
};

} // namespace QZ::VANE::COMP
