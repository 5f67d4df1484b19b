/*
 * Connects the preset browser form to the bank manager of the database its container owns, and
 * lays out menu, lists and the controls below. The connection is checked again at init and before
 * each event and draw, so a changed database is picked up without a notification.
 */
#include "src/gui/Browser/VanePresetManager_GUI.h"

#include "gp/src/Common/Region_GP.h"
#include "src/database/DatabaseOwner_DB.h"
#include "src/database/Database_DB.h"
#include "src/gui/Browser/VaneBrowserControls_GUI.h"
#include "src/pm/GUI/BankListControl_PM.h"
#include "src/pm/GUI/SearchResultView_PM.h"
#include "xgl/src/Forms/FormContainer_XGL.h"

#include <algorithm>

namespace QZ::VANE::GUI {

QZ::PM::MGR::BankManager* VanePresetManager::findBankManager() const
{
    // A container that is no DatabaseOwner, or one without a database, gives null, which
    // syncBankManager treats as no manager.
    auto* owner = dynamic_cast<DB::DatabaseOwner*>(getFormContainer());
    DB::Database* database = owner != nullptr ? owner->getDatabasePtr() : nullptr;
    return database != nullptr ? database->getBankManager() : nullptr;
}

void VanePresetManager::syncBankManager()
{
    if (!isInitialized())
        return;
    QZ::PM::MGR::BankManager* found = findBankManager();
    if (found == getBankManager())
        return;
    // The old manager is detached even when there is no new one; the form then stays without until
    // a later check finds one.
    detachBankManager(getBankManager() != nullptr);
    if (found == nullptr)
        return;
    setBankManager(found);
    finishInit();
}

bool VanePresetManager::init()
{
    const bool result = PresetManagerForm::init();
    syncBankManager();
    return result;
}

bool VanePresetManager::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    syncBankManager();
    return PresetManagerForm::onEvent(event, data);
}

bool VanePresetManager::onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& update)
{
    syncBankManager();
    return PresetManagerForm::onDraw(picture, update);
}

void VanePresetManager::onStateRead() { setViewMode(getViewMode(), true); }

void VanePresetManager::reArrange(int position)
{
    if (!isInitialized() || !isFinished())
        return;
    // At least 1, since the ratios below divide by it.
    const float h = float(std::max(getVisibleSize().y, 1));
    float r = getSplitRatio();
    if (position != -1)
        r = float(position) / h;
    // Read back so that the layout uses the value the form kept. The limits below change only the
    // local r, so a small window doesn't overwrite the stored ratio.
    setSplitRatio(r);
    r = getSplitRatio();
    QZ::XGL::Control* menu = getControlByID(getMenuControlID());
    const int right = menu != nullptr ? menu->getPosition().x2 : -1;
    int y = menu != nullptr ? menu->getPosition().y1 : -1;
    positionControl(getMenuControlID(), y);
    QZ::XGL::Control* result = getControlByID(getSearchResultViewID());
    y = result != nullptr ? result->getPosition().y1 : -1;
    // A shown list keeps room for a few places below the menu.
    if (areListsShown())
        r = std::max(r, float((menu != nullptr ? menu->getPosition().y2 : 0) + kMinListHeight) / h);
    else
        r = std::max(r, float((result != nullptr ? result->getPosition().y1 : 0) + 100) / h);
    // Applied last, so the gap at the bottom wins over the minimum height when a window is too
    // short for both.
    r = std::min(r, 1.0f - float(kMinListGap) / h);
    const int bottom = int(r * h);
    setControlBottomRight(getBankListViewID(), bottom, right);
    setControlBottomRight(getSearchResultViewID(), bottom, right);
    stackControls(y, right);
    if (auto* vaneMenu = dynamic_cast<VaneMenuControl*>(menu))
        vaneMenu->onViewModeChanged(getViewMode());
}

} // namespace QZ::VANE::GUI
