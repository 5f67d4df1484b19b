// The menu a right click on a parameter control opens: controller
// assignment (the controller layer's pedals, learn, clear) and, for a
// parameter that can be modulated, the rack's modulators with their
// amounts (connected ones first, the rest under "Other...") and "Clear All".
// The menu names the parameter by its component and short ID, so it never
// reaches a parameter whose component left the rack.
#pragma once

#include "src/database/DatabaseOwner_DB.h"
#include "src/gui/Assignment/ModulationSubMenu_GUI.h"
#include "xgl/src/Controls/PopupMenuControl_XGL.h"

#include <vector>

namespace QZ::VANE::COMP {
class Modulator;
class ParameterBase;
}

namespace QZ::VANE::GUI {

class RealTimeControlMenu : public QZ::XGL::PopupMenuControl,
                            public QZ::VANE::DB::DatabaseOwner,
                            public ModulationSubMenu::Owner {
public:
    enum eTopEntry : int { eRemote = 0, eLearn = 1, eClear = 2, eSeparator = 3, eModifiers = 4, eClearAll = 5 };

    void popup(const QZ::GP::Point& at, QZ::XGL::FormManager* formManager, QZ::VANE::COMP::ParameterBase* parameter);
    // Fills the entries for the current parameter.
    void setupMenuEntries();
    void setCurrentParameter(QZ::VANE::COMP::ParameterBase* parameter);
    // Null once the parameter's component left the rack.
    QZ::VANE::COMP::ParameterBase* getCurrentParameter() const;

    tMenuLevel* createMenuControl(const tMenuIndexPath& path, int firstEntryOffset) override;
    void onMenuEntrySelection(const tMenuIndexPath& path) override;

    QZ::VANE::DB::Database* getMenuDatabase() const override { return getDatabasePtr(); }
    const ModulationEnd& getFixedEnd() const override { return m_aParameter; }
    bool listsTargets() const override { return false; }

    // The rack's modulators in menu order: lower in the rack first, then
    // the larger sort string, then the larger name; without the amp
    // analyser's trigger.
    static std::vector<QZ::VANE::COMP::Modulator*> sortedModulators(QZ::VANE::DB::Database* database);
    // The modulator's name, with its component's occurrence number after a
    // blank when the component is not the first of its type.
    static std::string modulatorText(QZ::VANE::DB::Database* database, const QZ::VANE::COMP::Modulator* modulator);

private:
    void addRemoteEntries(QZ::VANE::COMP::ParameterBase* parameter);
    void addModifierEntries(QZ::VANE::COMP::ParameterBase* parameter);

    ModulationEnd m_aParameter;
};

} // namespace QZ::VANE::GUI
