/*
 * Connects the controls of the global page to the preference store and the running database. A
 * changed control arrives in onControlEvent, whose index goes to apply; that stores the value or
 * calls the object responsible, and updateButtonStates then reads the store back into the
 * controls. The window-height menu is built separately because its texts depend on the screen.
 * Store writes do not need a database, so only the follow-up calls are skipped when none is set.
 */
#include "src/gui/Preferences/GlobalPreferences_GUI.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"

#include "gp/src/Common/Registry_GP.h"
#include "src/components/Stompdesk2/Stompdesk2Interface_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/gui/GuiPreferences_GUI.h"
#include "src/gui/KorvaneFormManagerBase_GUI.h"
#include "src/gui/Preferences/PreferenceValues_GUI.h"
#include "uia/src/Services/Window_UIA.h"
#include "xgl/src/Controls/ButtonMenuControl_XGL.h"
#include "xgl/src/Controls/PopupMenu_XGL.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"

#include <algorithm>
#include <cstdio>

namespace QZ::VANE::GUI {

namespace {
// These are values of eControl. A control added there reports nothing to this page until its ID is
// listed here too.
constexpr uint32_t kGlobalListened[] = {1, 3, 5, 7, 48, 49};

} // namespace

GlobalPreferences::~GlobalPreferences() { removeAllControls(); }

bool GlobalPreferences::init()
{
    // Listeners and menu entries are set up only while the form is not yet initialised; a later
    // call just refreshes the shown values.
    if (!isInitialized()) {
        if (!QZ::XGL::Form::init())
            return false;
        for (uint32_t id : kGlobalListened)
            if (QZ::XGL::Control* control = getControl(id))
                control->addEventListener(this);
        // Has to come after Form::init, because the function returns early on a form that is not
        // initialised.
        updateWindowHeightEntries();
    }
    updateButtonStates();
    return true;
}

int32_t GlobalPreferences::getMaxClientHeight() const { return QZ::UIA::Window::getMaxClientRectSize().y; }

std::string GlobalPreferences::windowHeightEntry(int choice, int32_t maxHeight)
{
    static const struct {
        const char* format;
        float share;
    } kEntries[] = {{"SMALL (%d PIXELS)", 0.6f}, {"MEDIUM (%d PIXELS)", 0.8f}, {"LARGE (%d PIXELS)", 1.0f}};
    char text[64];
    // choice indexes the table directly and must be 0 to 2. The cast drops the fraction: a height
    // of 1001 gives 600 for small (600.6), 800 for medium (800.8) and 1001 for large.
    std::snprintf(text, sizeof text, kEntries[choice].format, int(float(maxHeight) * kEntries[choice].share));
    return text;
}

void GlobalPreferences::updateWindowHeightEntries()
{
    auto* menu = dynamic_cast<QZ::XGL::ButtonMenuControl*>(getControl(eWindowHeight));
    if (!isInitialized() || menu == nullptr)
        return;
    // This runs again on every invalidate and menu opening, so the old entries have to go or the
    // three would pile up.
    menu->getPopupMenu().clear();
    const int32_t height = getMaxClientHeight();
    for (int choice = 0; choice < 3; ++choice)
        menu->getPopupMenu().addEntry(windowHeightEntry(choice, height).c_str(), nullptr, choice);
    // Selects the stored choice again after the rebuild; 1 (medium) applies when nothing is
    // stored.
    menu->setIndex(uint32_t(readIntPreference(kWindowHeightKey, 1)));
}

void GlobalPreferences::setMenu(uint32_t controlID, uint32_t index)
{
    QZ::XGL::Control* control = getControl(controlID);
    if (auto* menu = dynamic_cast<QZ::XGL::ButtonMenuControl*>(control))
        menu->setIndex(index); // also shows the entry's text
    else if (auto* button = dynamic_cast<QZ::XGL::SwitchControl*>(control))
        button->setValue(index);
}

void GlobalPreferences::updateButtonStates()
{
    if (!isInitialized())
        return;
    setMenu(eWindowHeight, uint32_t(readIntPreference(kWindowHeightKey, 1)));
    // A stored number without an entry is pulled into range: 5 shows entry 1 and -3 shows entry 0.
    setMenu(eTimeStretch, uint32_t(std::clamp(readIntPreference(kTimeStretchKey, 1), 0, 1)));
    // Only the notice bit counts: a stored 0x13 shows entry 1, a stored 0x03 entry 0.
    setMenu(eLearnedInfo, (readUnsignedPreference(kImplicitLearnedInfoKey, 0) & kNoticeOffBit) ? 1 : 0);
    setMenu(eFootController, readUnsignedPreference(kStompdesk2Key, 1) != 0 ? 1 : 0);
    setMenu(eTooltips, readUnsignedPreference(QZ::VANE::DB::UIDatabaseBase::kShowTooltipsKey, 1) != 0 ? 1 : 0);
}

void GlobalPreferences::invalidate(uint32_t aspects)
{
    updateButtonStates();
    updateWindowHeightEntries();
    QZ::XGL::Form::invalidate(aspects);
}

void GlobalPreferences::apply(uint32_t controlID, uint32_t index)
{
    QZ::VANE::DB::Database* database = getDatabasePtr();
    QZ::VANE::DB::UIDatabaseBase* ui = database ? database->getUIDatabase() : nullptr;
    switch (controlID) {
    case eWindowHeight:
        writeIntPreference(kWindowHeightKey, int(index));
        if (ui != nullptr)
            ui->resizeWindowDefaults();
        break;
    case eTimeStretch:
        writeIntPreference(kTimeStretchKey, int(index));
        if (database != nullptr && database->getSoundDatabase() != nullptr)
            database->getSoundDatabase()->setTimeStretchQuality();
        break;
    case eLearnedInfo: {
        const unsigned value = readUnsignedPreference(kImplicitLearnedInfoKey, 0);
        // Changes the notice bit and keeps the others: from 0x03, index 1 stores 0x13 and index 0
        // stores 0x03.
        writeUnsignedPreference(kImplicitLearnedInfoKey, index != 0 ? value | kNoticeOffBit : value & ~kNoticeOffBit);
        break;
    }
    case eFootController:
        // The database reads the model at start; the new layout puts in the
        // chosen controller's form and the rack view rebuilds whole.
        writeUnsignedPreference(kStompdesk2Key, index == 1 ? 1u : 0u);
        // The same choice has two numberings: the store holds 1 or 0, the database takes model 2
        // or 1.
        if (database != nullptr)
            database->setFootControllerModel(index == 1 ? 2 : 1);
        if (ui != nullptr && ui->getFormManager() != nullptr)
            ui->getFormManager()->onLayout(nullptr);
        if (ui != nullptr)
            ui->onStructureChanged();
        break;
    case eCalibrate:
        QZ::VANE::COMP::Stompdesk2Interface::doCalibration();
        break;
    case eTooltips:
        if (ui != nullptr)
            ui->switchHintVisibility();
        break;
    default:
        break;
    }
}

bool GlobalPreferences::onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data)
{
    // Refreshes the pixel counts just before the menu shows, as the largest client height may have
    // changed since the last build.
    if (event == kMenuOpening) {
        updateWindowHeightEntries();
        return false;
    }
    if (event != QZ::XGL::eCtlValueChanged)
        return false;
    // An event without data counts as index 0. The cast relies on the listened controls sending
    // SwitchEventData with this event.
    const uint32_t index = data ? static_cast<QZ::XGL::SwitchEventData*>(data)->value : 0;
    apply(controlID, index);
    // Shows what the store now holds, not merely what was clicked.
    updateButtonStates();
    return true;
}

} // namespace QZ::VANE::GUI
