// The product's bank list: one column of cells as wide as the cell area,
// never a horizontal scroll bar.
#pragma once

#include "src/gui/Browser/VaneListSkin_GUI.h"
#include "src/pm/GUI/BankListControl_PM.h"

namespace QZ::VANE::GUI {

class VaneBankListControl : public VaneListSkin<QZ::PM::GUI::BankListControl> {
public:
    static const char* getClassID() { return "VaneBankListControl"; }
    static QZ::XGL::Control* createControl() { return new VaneBankListControl(); }
    int getCellWidth() const override
    {
        return getAvailableWidth() - getLeftBorder() - getRightBorder() - getXSpaceBetweenCells();
    }
    uint32_t getHorzScrollbarVisibility() const override { return 0; }
};

} // namespace QZ::VANE::GUI
