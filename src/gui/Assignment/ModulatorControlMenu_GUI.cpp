/*
 * Builds a one-level menu by searching the modulation matrix for the parameters connected to the
 * current modulator. popup stores the modulator as an end, rebuilds the entries, opens the menu
 * and only then shrinks a lone plain row, since fitLoneEntry works on the level control. Choosing
 * a connection row starts that level's in-place editor, and the amount is then written through the
 * Owner interface.
 */
#include "src/gui/Assignment/ModulatorControlMenu_GUI.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/Modulator_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/database/ModulationDatabase_DB.h"
#include "src/gui/Assignment/ModulationMenuLevels_GUI.h"

#include <algorithm>

namespace QZ::VANE::GUI {

void ModulatorControlMenu::setCurrentModulator(QZ::VANE::COMP::Modulator* modulator)
{
    m_aModulator = ModulationEnd::of(modulator);
}

QZ::VANE::COMP::Modulator* ModulatorControlMenu::getCurrentModulator() const
{
    return m_aModulator.findModulator(getDatabasePtr());
}

void ModulatorControlMenu::popup(const QZ::GP::Point& at, QZ::XGL::FormManager* formManager,
                                 QZ::VANE::COMP::Modulator* modulator)
{
    setCurrentModulator(modulator);
    setupMenuEntries();
    PopupMenuControlBase::popup(at, formManager);
    fitLoneEntry();
}

void ModulatorControlMenu::setupMenuEntries()
{
    clear();
    QZ::VANE::COMP::Modulator* modulator = getCurrentModulator();
    QZ::VANE::DB::ModulationDatabase* modulation = modulationOf(getDatabasePtr());
    if (modulator != nullptr && modulation != nullptr) {
        for (const auto& [parameter, connections] : modulation->getModulationMatrix()) {
            // The matrix is keyed by parameter, so finding one modulator's targets means looking
            // into each parameter's connections.
            const auto found = connections.find(modulator);
            if (found == connections.end())
                continue;
            // A missing component or display name becomes empty text, and the colon stays.
            const QZ::VANE::COMP::Component* component = parameter->getComponent();
            std::string text = (component ? component->getComponentName() : std::string()) + ": " +
                               (parameter->getDisplayName() ? parameter->getDisplayName() : "");
            appendEntry({}, new ModulationSubMenu::ModMenuEntry(text, found->second, ModulationEnd::of(parameter)));
        }
    }
    // Also reached when the modulator or the matrix could not be found. The row is a plain entry,
    // so it cannot be edited.
    if (getNumEntries({}) == 0)
        appendEntry({}, new QZ::XGL::DETAIL::CommonMenuEntry(kNoTargets));
}

// The type test leaves a single connection row at full cell size; only the plain row is shrunk.
void ModulatorControlMenu::fitLoneEntry()
{
    if (getNumEntries({}) != 1 || getMenuEntryType({0}) != QZ::XGL::DETAIL::MenuEntry::eMenuEntryCommon)
        return;
    tMenuLevel* level = findMenuControl({});
    if (level == nullptr)
        return;
    // The row and column sizes must be set before the optimal size is asked for below.
    level->setRowHeight(0, kLoneRowHeight);
    level->setColumnWidth(0, kLoneColumnWidth);
    const QZ::GP::Rect r = level->getPosition();
    const QZ::GP::Point optimal = level->getEmbeddedForm() ? level->getEmbeddedForm()->getOptimalSize() : QZ::GP::Point();
    // The level can only get smaller: at 200 wide with a form wanting 80, it becomes 80 plus a
    // border on both sides, or stays 200 if that is less.
    const int32_t width = std::min(r.getWidth(), optimal.x + 2 * kOverlayMenuBorders);
    const int32_t height = std::min(r.getHeight(), optimal.y + 2 * kOverlayMenuBorders);
    setControlPosition(level, QZ::GP::Rect(r.x1, r.y1, r.x1 + width, r.y1 + height));
}

// The base version is not called, so the standard setup has to be done here, before the overlay
// styling.
ModulatorControlMenu::tMenuLevel* ModulatorControlMenu::createMenuControl(const tMenuIndexPath& path,
                                                                          int firstEntryOffset)
{
    auto* level = new ModulationSubMenu(*this, path, firstEntryOffset);
    setupStandardMenuControl(level);
    dressMenuLevel(*level);
    level->setSourceMenu();
    return level;
}

void ModulatorControlMenu::onMenuEntrySelection(const tMenuIndexPath& path)
{
    if (path.empty() || getMenuEntryType(path) != ModulationSubMenu::ModMenuEntry::kType)
        return;
    // The path holds an entry index, the editor wants a row: entry 12 in a level that starts at
    // entry 10 is row 2.
    if (auto* level = dynamic_cast<ModulationSubMenu*>(findMenuControl({})))
        level->startEditMode(path.back() - level->getFirstEntryOffset(), 0);
}

} // namespace QZ::VANE::GUI
