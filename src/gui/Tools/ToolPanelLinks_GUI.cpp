/*
 * Panels start from their database and reach the editor through its form manager, narrowing the
 * type by dynamic casts. A missing link gives null, which the later lookups pass on, so a caller
 * tests only the final result.
 */
#include "src/gui/Tools/ToolPanelLinks_GUI.h"

#include "src/database/Database_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/gui/Bars/BarHost_GUI.h"
#include "src/gui/Controls/HintSelector_GUI.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "src/gui/KorvaneFormManagerKV_GUI.h"
#include "xgl/src/Forms/Form_XGL.h"

namespace QZ::VANE::GUI {

BarHost* ToolPanelLinks::barHost(QZ::VANE::DB::Database* database)
{
    QZ::VANE::DB::UIDatabaseBase* ui = database != nullptr ? database->getUIDatabase() : nullptr;
    return ui != nullptr ? dynamic_cast<BarHost*>(ui->getFormManager()) : nullptr;
}

RackViewLink* ToolPanelLinks::rackView(QZ::VANE::DB::Database* database)
{
    BarHost* host = barHost(database);
    return host != nullptr ? host->getRackViewLink() : nullptr;
}

void ToolPanelLinks::showPreferences(QZ::VANE::DB::Database* database, int page)
{
    // Casting a null host gives null again, so one test covers both a missing editor and a host of
    // another class.
    auto* manager = dynamic_cast<KorvaneFormManagerKV*>(barHost(database));
    if (manager == nullptr)
        return;
    manager->setOpenPreferencesPage(page);
    // With the preferences already visible, only the page is set and the switch is skipped.
    if (!manager->getPreferencesVisibility())
        manager->switchPreferencesVisibility();
}

void ToolPanelLinks::setHint(QZ::XGL::Form& form, unsigned id, const char* text)
{
    QZ::XGL::Control* control = form.getControl(id);
    // A null control fails both casts, so nothing happens for it.
    if (auto* hintSwitch = dynamic_cast<HintSwitch*>(control))
        hintSwitch->setHintText(text);
    else if (auto* hintSelector = dynamic_cast<HintSelector*>(control))
        hintSelector->setHintText(text);
}

} // namespace QZ::VANE::GUI
