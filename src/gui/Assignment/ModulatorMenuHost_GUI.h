// The modulator's menu (the parameters a modulator drives, with their
// amounts) that a modifier panel's switch and target button open. The
// editor's UI database implements this interface beside the parameter
// menu's; without an editor no menu opens.
#pragma once

#include "gp/src/Common/Point_GP.h"

namespace QZ::VANE::COMP {
class Modulator;
}
namespace QZ::VANE::DB {
class Database;
}

namespace QZ::VANE::GUI {

class ModulatorMenuHost {
public:
    // Opens the menu for the modulator at the point (window coordinates).
    virtual void showRTControlMenu(const QZ::GP::Point& point, QZ::VANE::COMP::Modulator* modulator) = 0;

    static ModulatorMenuHost* of(QZ::VANE::DB::Database* database);

protected:
    ~ModulatorMenuHost() = default;
};

} // namespace QZ::VANE::GUI
