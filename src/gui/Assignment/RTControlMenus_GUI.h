// The two real-time control menus the editor's UI database holds: the
// parameter menu and the modulator menu. The UI database opens them
// through its showRTControlMenu operations (it derives from
// RTControlMenuHost and ModulatorMenuHost and forwards here with its form
// manager); each popup rebuilds the entries from the current state.
#pragma once

#include "src/gui/Assignment/ModulatorControlMenu_GUI.h"
#include "src/gui/Assignment/RealTimeControlMenu_GUI.h"

namespace QZ::VANE::DB {
class Database;
}

namespace QZ::VANE::GUI {

class RTControlMenus {
public:
    // The menus' font: the overlay font.
    static constexpr uint32_t kMenuFontID = 14;

    RTControlMenus();

    // Both menus follow the UI database's database.
    void setDatabase(QZ::VANE::DB::Database* database);
    void show(const QZ::GP::Point& point, QZ::XGL::FormManager* formManager, QZ::VANE::COMP::ParameterBase* parameter);
    void show(const QZ::GP::Point& point, QZ::XGL::FormManager* formManager, QZ::VANE::COMP::Modulator* modulator);
    bool isOpen() const { return m_aParameterMenu.isOpen() || m_aModulatorMenu.isOpen(); }
    void close();

    RealTimeControlMenu& getParameterMenu() { return m_aParameterMenu; }
    ModulatorControlMenu& getModulatorMenu() { return m_aModulatorMenu; }

private:
    RealTimeControlMenu m_aParameterMenu;
    ModulatorControlMenu m_aModulatorMenu;
};

} // namespace QZ::VANE::GUI
