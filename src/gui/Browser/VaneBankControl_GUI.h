// The product's bank view: the bank view with the product's look; locked
// banks are covered with a translucent grey.
#pragma once

#include "src/gui/Browser/VaneListSkin_GUI.h"
#include "src/pm/GUI/BankControl_PM.h"

namespace QZ::VANE::GUI {

class VaneBankControl : public VaneListSkin<QZ::PM::GUI::BankControl> {
public:
    static const char* getClassID() { return "VaneBankControl"; }
    static QZ::XGL::Control* createControl() { return new VaneBankControl(); }
    uint32_t getLockedCellBackgroundColor() const override { return 0x32969696; }
};

} // namespace QZ::VANE::GUI
