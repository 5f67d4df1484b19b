/*
 * Turns the state of the page's fields, menus and switch into a search query and passes it to the
 * manager form. The search button and Return both end in preformSearch(), which builds a new query
 * from the controls each time, so the page keeps no copy of the criteria. The year menu is filled
 * at initialisation, the bank menu each time it opens, and the category menus when
 * initCategoryMenus() is called. Entry 0 of the category, bank and year menus means "no
 * restriction"; filling, resetting and reading all depend on that.
 */
#include "src/pm/GUI/PresetSearchPage_PM.h"

#include "src/pm/GUI/PresetManagerForm_PM.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/Bank_PM.h"
#include "src/pm/Manager/SearchQuery_PM.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"

#include <ctime>

namespace QZ::PM::GUI {

namespace {
constexpr uint32_t kSearchMenuOpening = 100101;
}

PresetSearchPage::PresetSearchPage() { setSelectable(true); }

uint32_t PresetSearchPage::categoryID(int index) const
{
    return index == 0 ? getCat1ID() : index == 1 ? getCat2ID() : getCat3ID();
}

void PresetSearchPage::onInit(QZ::XGL::Form* form)
{
    BrowserSubForm::onInit(form);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900, so a stored 124 is passed on as 2024.
    initYearMenu(local.tm_year + 1900);
}

void PresetSearchPage::initYearMenu(int currentYear)
{
    std::vector<std::string> years;
    // The entry "---" takes index 0, so 2003 sits at index 1. A clock set before 2003 leaves "---"
    // as the only entry.
    for (int year = kFirstYear; year <= currentYear; ++year)
        years.push_back(std::to_string(year));
    fillMenu(getDateYearID(), "---", years);
}

void PresetSearchPage::initCategoryMenus()
{
    for (int index = 0; index < 3; ++index)
        fillMenu(categoryID(index), "All", categoryItems(index));
}

void PresetSearchPage::initBankMenu()
{
    std::vector<std::string> banks;
    // Null banks are skipped, so a menu index need not equal the bank's place; buildQuery()
    // therefore passes the bank on by name.
    if (MGR::BankManager* manager = getBankManager())
        for (int place = 0; place < manager->getNumBanks(); ++place)
            if (MGR::Bank* bank = manager->getBank(place))
                banks.push_back(bank->getName());
    fillMenu(getBankID(), "All", banks);
}

void PresetSearchPage::resetForm()
{
    for (uint32_t id : {getNameID(), getAuthorID(), getQuickSearchID()})
        setFieldText(id, "");
    // Index 0 is the neutral entry here. Resetting does not start a search.
    for (uint32_t id : {getCat1ID(), getCat2ID(), getCat3ID(), getBankID(), getDateCriteriaID(), getDateDayID(),
                        getDateMonthID(), getDateYearID()})
        setMenuIndex(id, 0);
    setSwitchValue(getIsFavouriteID(), 0);
}

void PresetSearchPage::buildQuery(MGR::SearchQuery& query) const
{
    query.setQuickSearch(getFieldText(getQuickSearchID()));
    query.setAuthor(getFieldText(getAuthorID()));
    query.setName(getFieldText(getNameID()));
    int day = 0, month = 0, year = 0;
    std::string text;
    getButtonMenuValue(getDateDayID(), day, text);
    getButtonMenuValue(getDateMonthID(), month, text);
    getButtonMenuValue(getDateYearID(), year, text);
    // The year index is turned back into a year: index 1 gives 2003 - 1 + 1 = 2003, index 3 gives
    // 2005. Index 0 or a negative one gives 0, and negative day or month indices become 0 too.
    query.setDate(day < 0 ? 0 : day, month < 0 ? 0 : month, year <= 0 ? 0 : kFirstYear - 1 + year);
    auto menuText = [this](uint32_t id, void (MGR::SearchQuery::*set)(const std::string&), MGR::SearchQuery& q) {
        int index = -1;
        std::string entry;
        // Entry 0 is sent as an empty string, because its caption "All" would otherwise be taken
        // as a name to look for. If the menu yields no value, the setter is not called and the
        // query keeps its own default.
        if (getButtonMenuValue(id, index, entry))
            (q.*set)(index == 0 ? std::string() : entry);
    };
    menuText(getCat1ID(), &MGR::SearchQuery::setCat1, query);
    menuText(getCat2ID(), &MGR::SearchQuery::setCat2, query);
    menuText(getCat3ID(), &MGR::SearchQuery::setCat3, query);
    menuText(getBankID(), &MGR::SearchQuery::setBank, query);
    query.setIsFavourite(getSwitchValue(getIsFavouriteID()) != 0);
    int criteria = -1;
    if (getButtonMenuValue(getDateCriteriaID(), criteria, text))
        query.setDateCriteria(criteria);
}

void PresetSearchPage::preformSearch()
{
    MGR::SearchQuery query;
    buildQuery(query);
    if (PresetManagerForm* form = getPresetManagerForm())
        form->performSearch(query);
}

bool PresetSearchPage::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    if (BrowserSubForm::onEvent(event, data))
        return true;
    // The event type is tested before the cast, which has no run-time check of its own. The base
    // class has already had the event, so a Return it consumes starts no search.
    if (event == QZ::UIA::eEvtChar && data != nullptr && static_cast<QZ::UIA::CharEventData*>(data)->character == '\r' &&
        isVisible()) {
        preformSearch();
        return true;
    }
    return false;
}

bool PresetSearchPage::onControlEvent(uint32_t id, uint32_t event, QZ::XGL::ControlEventData*)
{
    // The ID getters return kNone unless overridden, so without this test an event carrying kNone
    // would match the first control the skin lacks.
    if (id == kNone)
        return false;
    // Must stand before the value-changed filter below, which would reject the opening event.
    // Refilling here picks up banks added or renamed since the last opening.
    if (id == getBankID() && event == kSearchMenuOpening) {
        initBankMenu();
        return true;
    }
    if (event != QZ::XGL::eCtlValueChanged)
        return false;
    if (id == getCloseID()) {
        if (PresetManagerForm* form = getPresetManagerForm())
            form->setViewMode(1, true);
        return true;
    }
    if (id == getSearchID()) {
        preformSearch();
        return true;
    }
    if (id == getCancelID()) {
        resetForm();
        return true;
    }
    return false;
}

} // namespace QZ::PM::GUI
