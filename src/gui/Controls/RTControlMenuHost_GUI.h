// The parameter's real-time control menu (controller learn and assignment,
// modifiers) that a right click on a panel control opens. The editor's UI
// database implements this interface; a database whose UI part does not
// (no editor window) opens no menu.
#pragma once

#include "gp/src/Common/Point_GP.h"

namespace QZ::VANE::COMP {
class ParameterBase;
}
namespace QZ::VANE::DB {
class Database;
}

namespace QZ::VANE::GUI {

class RTControlMenuHost {
public:
    // Opens the menu for the parameter at the point (window coordinates).
    virtual void showRTControlMenu(const QZ::GP::Point& point, QZ::VANE::COMP::ParameterBase* parameter) = 0;

    // The database's UI part when it offers the menu; null otherwise.
    static RTControlMenuHost* of(QZ::VANE::DB::Database* database);

protected:
    ~RTControlMenuHost() = default;
};

} // namespace QZ::VANE::GUI
