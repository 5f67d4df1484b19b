/*
 * Gives both menus the same fonts and database and keeps them from being open together: each show
 * closes both before opening its own. setDatabase has to come before show, because the menus find
 * their ends and entries through that database.
 */
#include "src/gui/Assignment/RTControlMenus_GUI.h"

namespace QZ::VANE::GUI {

RTControlMenus::RTControlMenus()
{
    // The casts give the two different menu classes one common pointer type, which the braced list
    // needs.
    for (QZ::XGL::PopupMenuControl* menu : {static_cast<QZ::XGL::PopupMenuControl*>(&m_aParameterMenu),
                                            static_cast<QZ::XGL::PopupMenuControl*>(&m_aModulatorMenu)}) {
        menu->setStandardFontID(kMenuFontID);
        menu->setSelectedFontID(kMenuFontID);
        menu->setDisabledFontID(kMenuFontID);
    }
}

void RTControlMenus::setDatabase(QZ::VANE::DB::Database* database)
{
    m_aParameterMenu.setDatabase(database);
    m_aModulatorMenu.setDatabase(database);
}

void RTControlMenus::show(const QZ::GP::Point& point, QZ::XGL::FormManager* formManager,
                          QZ::VANE::COMP::ParameterBase* parameter)
{
    close();
    m_aParameterMenu.popup(point, formManager, parameter);
}

void RTControlMenus::show(const QZ::GP::Point& point, QZ::XGL::FormManager* formManager,
                          QZ::VANE::COMP::Modulator* modulator)
{
    close();
    m_aModulatorMenu.popup(point, formManager, modulator);
}

void RTControlMenus::close()
{
    m_aParameterMenu.close();
    m_aModulatorMenu.close();
}

} // namespace QZ::VANE::GUI
