// The menu of a modifier's switch and target button: every parameter the
// modulator drives ("component: parameter") with its amount editable in
// place, or the single row "No targets assigned". Ends are named by
// component and ID and resolved when used.
#pragma once

#include "src/database/DatabaseOwner_DB.h"
#include "src/gui/Assignment/ModulationSubMenu_GUI.h"
#include "xgl/src/Controls/PopupMenuControl_XGL.h"

namespace QZ::VANE::COMP {
class Modulator;
}

namespace QZ::VANE::GUI {

class ModulatorControlMenu : public QZ::XGL::PopupMenuControl,
                             public QZ::VANE::DB::DatabaseOwner,
                             public ModulationSubMenu::Owner {
public:
    static constexpr const char* kNoTargets = "No targets assigned";
    static constexpr int32_t kLoneRowHeight = 14;
    static constexpr int32_t kLoneColumnWidth = 80;

    void popup(const QZ::GP::Point& at, QZ::XGL::FormManager* formManager, QZ::VANE::COMP::Modulator* modulator);
    void setupMenuEntries();
    void setCurrentModulator(QZ::VANE::COMP::Modulator* modulator);
    // Null once the modulator's component left the rack.
    QZ::VANE::COMP::Modulator* getCurrentModulator() const;

    tMenuLevel* createMenuControl(const tMenuIndexPath& path, int firstEntryOffset) override;
    void onMenuEntrySelection(const tMenuIndexPath& path) override;

    QZ::VANE::DB::Database* getMenuDatabase() const override { return getDatabasePtr(); }
    const ModulationEnd& getFixedEnd() const override { return m_aModulator; }
    bool listsTargets() const override { return true; }

private:
    // A lone plain row gets a small fixed cell.
    void fitLoneEntry();

    ModulationEnd m_aModulator;
};

} // namespace QZ::VANE::GUI
