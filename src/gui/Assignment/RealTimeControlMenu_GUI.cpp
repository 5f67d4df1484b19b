/*
 * Builds the remote and modifier menu of one parameter and carries out the choices made in it.
 * popup stores the parameter as an end, rebuilds the entries and opens the menu;
 * onMenuEntrySelection finds the parameter again and acts on the chosen index path. Those paths
 * are compared with constants such as eLearn and eClearAll, so the order in which addRemoteEntries
 * and addModifierEntries append must stay in step with them. Modifier rows are edited in place by
 * ModulationSubMenu levels.
 */
#include "src/gui/Assignment/RealTimeControlMenu_GUI.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/Modulator_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/database/AELayer_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/ModulationDatabase_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/RemoteControlDatabase_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/gui/Assignment/ModulationMenuLevels_GUI.h"
#include "xgl/src/Detail/CheckboxMenuEntry_XGL.h"
#include "xgl/src/Detail/SeparatorMenuEntry_XGL.h"
#include "xgl/src/Detail/SubMenuMenuEntry_XGL.h"

#include <algorithm>

namespace QZ::VANE::GUI {

namespace {
using QZ::VANE::COMP::Modulator;
using QZ::VANE::COMP::ParameterBase;
using QZ::XGL::DETAIL::MenuEntry;

// Any missing link in the chain gives null, so callers need to test only the result.
QZ::VANE::DB::Rack* rackOf(QZ::VANE::DB::Database* database)
{
    QZ::VANE::DB::SoundDatabase* sound = database ? database->getSoundDatabase() : nullptr;
    return sound ? sound->getRack() : nullptr;
}

QZ::VANE::DB::RemoteControlDatabase* remoteOf(QZ::VANE::DB::Database* database)
{
    QZ::VANE::DB::RealTimeControlDB* control = database ? database->getRealTimeControlDB() : nullptr;
    return control ? &control->getRemoteControlDB() : nullptr;
}

// kNoModulation overrules the other two flags.
bool canModulate(const ParameterBase* parameter)
{
    return parameter->hasFlag(ParameterBase::kAutomatable) && parameter->hasFlag(ParameterBase::kModulatable) &&
           !parameter->hasFlag(ParameterBase::kNoModulation);
}
} // namespace

void RealTimeControlMenu::setCurrentParameter(ParameterBase* parameter) { m_aParameter = ModulationEnd::of(parameter); }

ParameterBase* RealTimeControlMenu::getCurrentParameter() const { return m_aParameter.findParameter(getDatabasePtr()); }

void RealTimeControlMenu::popup(const QZ::GP::Point& at, QZ::XGL::FormManager* formManager, ParameterBase* parameter)
{
    setCurrentParameter(parameter);
    setupMenuEntries();
    PopupMenuControlBase::popup(at, formManager);
}

// Sorts in descending order by rack position, then sort string, then name. Modulators equal in all
// three keep the order of the database's list.
std::vector<Modulator*> RealTimeControlMenu::sortedModulators(QZ::VANE::DB::Database* database)
{
    QZ::VANE::DB::ModulationDatabase* modulation = modulationOf(database);
    QZ::VANE::DB::Rack* rack = rackOf(database);
    if (modulation == nullptr)
        return {};
    std::vector<Modulator*> list;
    // The amp analyser's "Input Trigger" is the modifiers' automatic trigger,
    // no modulation source of its own: the menus do not offer it.
    const QZ::VANE::COMP::Component* analyser = rack != nullptr ? rack->getAmpAnalyser() : nullptr;
    // A modulator without an owning component passes this filter, as does each one when no
    // analyser is found.
    for (Modulator* modulator : modulation->getModulatorList())
        if (analyser == nullptr || modulator->getOwnerComponent() != analyser)
            list.push_back(modulator);
    // Without a rack or an owner the position is -1, so positions 3, -1 and 5 come out as 5, 3,
    // -1.
    auto position = [rack](const Modulator* m) {
        return rack && m->getOwnerComponent() ? rack->getOrderNumber(m->getOwnerComponent()) : -1;
    };
    std::stable_sort(list.begin(), list.end(), [&](const Modulator* a, const Modulator* b) {
        const int pa = position(a);
        const int pb = position(b);
        if (pa != pb)
            return pa > pb;
        if (a->getSortString() != b->getSortString())
            return a->getSortString() > b->getSortString();
        return a->getName() > b->getName();
    });
    return list;
}

// The number appears only from the second occurrence on: a modulator named "LFO" stays "LFO" for
// occurrence 0 or 1 and becomes "LFO 2" for 2.
std::string RealTimeControlMenu::modulatorText(QZ::VANE::DB::Database* database, const Modulator* modulator)
{
    QZ::VANE::DB::Rack* rack = rackOf(database);
    const int occurrence = rack && modulator->getOwnerComponent() ? rack->getOccurrenceNumber(modulator->getOwnerComponent())
                                                                   : 0;
    return occurrence > 1 ? modulator->getName() + " " + std::to_string(occurrence) : modulator->getName();
}

void RealTimeControlMenu::addRemoteEntries(ParameterBase* parameter)
{
    // The submenu's own entry goes in first, because the pedals are appended beneath it.
    appendEntry({}, new QZ::XGL::DETAIL::SubMenuMenuEntry("Remote"));
    if (QZ::VANE::DB::RemoteControlDatabase* remote = remoteOf(getDatabasePtr())) {
        QZ::VANE::DB::AELayer& layer = remote->getAELayer();
        const auto current = remote->getRemoteControlForTarget(parameter);
        // Pedals are appended in index order, so a row's position in the submenu is the pedal
        // index that onMenuEntrySelection passes on. The tick marks the pedal that now controls
        // the parameter.
        for (int n = 0; n < layer.getNumPedals(); ++n) {
            std::string name;
            layer.getPedalName(n, name);
            appendEntry({eRemote}, new QZ::XGL::DETAIL::CheckboxMenuEntry(name, layer.getPedalAbstraction(n) == current));
        }
    }
    // Added even without a remote database, so the positions of the entries after them do not
    // shift.
    appendEntry({}, new QZ::XGL::DETAIL::CommonMenuEntry("  Learn"));
    appendEntry({}, new QZ::XGL::DETAIL::CommonMenuEntry("  Clear"));
}

// The separator takes up an index too. With Remote, Learn and Clear at 0 to 2, it is 3, Modifiers
// 4 and Clear All 5.
void RealTimeControlMenu::addModifierEntries(ParameterBase* parameter)
{
    appendEntry({}, new QZ::XGL::DETAIL::SeparatorMenuEntry());
    appendEntry({}, new QZ::XGL::DETAIL::SubMenuMenuEntry("Modifiers"));
    appendEntry({}, new QZ::XGL::DETAIL::CommonMenuEntry("  Clear All"));
    QZ::VANE::DB::Database* database = getDatabasePtr();
    QZ::VANE::DB::ModulationDatabase* modulation = modulationOf(database);
    if (modulation == nullptr)
        return;
    const std::vector<Modulator*> modulators = sortedModulators(database);
    std::vector<Modulator*> others;
    for (Modulator* modulator : modulators) {
        float amount = 0.0f;
        // Connected modulators are listed directly under Modifiers; the rest are held back until
        // it is known whether they need a level of their own.
        if (modulation->findConnection(modulator, parameter, amount))
            appendEntry({eModifiers}, new ModulationSubMenu::ModMenuEntry(modulatorText(database, modulator), amount,
                                                                           ModulationEnd::of(modulator)));
        else
            others.push_back(modulator);
    }
    tMenuIndexPath where{eModifiers};
    // The entry count is read before "Other..." is appended, so it is the index that entry will
    // get. With 8 modulators of which 2 are connected, "Other..." lands at index 2 and the
    // remaining 6 go below it. With none connected, the path stays as it is and all are listed
    // directly under Modifiers.
    if (others.size() < modulators.size()) {
        where.push_back(getNumEntries(where));
        appendEntry({eModifiers}, new QZ::XGL::DETAIL::SubMenuMenuEntry("Other..."));
    }
    // These rows start at 0 and have no connection yet; moving the slider or editing the
    // percentage writes one through applyAmount.
    for (Modulator* modulator : others)
        appendEntry(where, new ModulationSubMenu::ModMenuEntry(modulatorText(database, modulator), 0.0f,
                                                               ModulationEnd::of(modulator)));
}

// The menu stays empty when the parameter is gone or cannot be automated. The remote part needs
// only that flag, the modifier part also needs canModulate.
void RealTimeControlMenu::setupMenuEntries()
{
    clear();
    ParameterBase* parameter = getCurrentParameter();
    if (parameter == nullptr || !parameter->hasFlag(ParameterBase::kAutomatable))
        return;
    addRemoteEntries(parameter);
    if (canModulate(parameter))
        addModifierEntries(parameter);
}

RealTimeControlMenu::tMenuLevel* RealTimeControlMenu::createMenuControl(const tMenuIndexPath& path,
                                                                        int firstEntryOffset)
{
    QZ::XGL::DETAIL::StandardMenuControl* level = nullptr;
    // Testing only the front of the path covers the Modifiers level and the "Other..." level below
    // it, as both hold connection rows.
    if (!path.empty() && path.front() == eModifiers) {
        auto* modifiers = new ModulationSubMenu(*this, path, firstEntryOffset);
        setupStandardMenuControl(modifiers);
        level = modifiers;
    } else {
        // The cast relies on the base class creating a StandardMenuControl, which the styling
        // below needs.
        level = static_cast<QZ::XGL::DETAIL::StandardMenuControl*>(
            PopupMenuControl::createMenuControl(path, firstEntryOffset));
    }
    dressMenuLevel(*level);
    return level;
}

void RealTimeControlMenu::onMenuEntrySelection(const tMenuIndexPath& path)
{
    ParameterBase* parameter = getCurrentParameter();
    QZ::VANE::DB::Database* database = getDatabasePtr();
    QZ::VANE::DB::RemoteControlDatabase* remote = remoteOf(database);
    // If the parameter has gone since the menu opened, nothing is changed and the choice only
    // reaches the base class.
    if (parameter != nullptr && remote != nullptr && !path.empty()) {
        const int top = path.front();
        // The length test matters because path.front() is the same for a top-level entry and for
        // the entries beneath it.
        if (path.size() == 1 && top == eLearn)
            remote->setRemoteControlLearner(parameter);
        else if (path.size() == 1 && top == eClear)
            remote->removeRemoteControl(parameter);
        else if (path.size() == 1 && top == eClearAll && modulationOf(database) != nullptr)
            modulationOf(database)->removeConnectionsToTarget(parameter);
        else if (path.size() == 2 && top == eRemote)
            remote->setUserSelectedRemoteControl(parameter, path.back());
        else if (top == eModifiers && getMenuEntryType(path) == ModulationSubMenu::ModMenuEntry::kType) {
            // Dropping the last index leaves the path of the level that holds the row:
            // {eModifiers, 2, 5} gives level {eModifiers, 2} and entry 5, from which the level's
            // first entry offset is taken to get the row.
            tMenuIndexPath levelPath(path);
            levelPath.pop_back();
            if (auto* level = dynamic_cast<ModulationSubMenu*>(findMenuControl(levelPath)))
                level->startEditMode(path.back() - level->getFirstEntryOffset(), 0);
            return; // the menu stays open for the amount
        }
    }
    // Runs after the action for the other choices; connection rows return before it.
    PopupMenuControl::onMenuEntrySelection(path);
}

} // namespace QZ::VANE::GUI
