// The search criteria (name, author, categories, bank, favourite, a date
// with on/before/after, quick search) on a small skin form; the search
// button (or Return while the page is shown) starts the bank manager's
// search through the form, which then shows the result view.
#pragma once

#include "src/pm/GUI/BrowserSubForm_PM.h"

namespace QZ::PM::MGR {
class SearchQuery;
}

namespace QZ::PM::GUI {

class PresetSearchPage : public BrowserSubForm {
public:
    static constexpr int kFirstYear = 2003;

    PresetSearchPage();
    static const char* getClassID() { return "PresetSearchPage"; }
    static QZ::XGL::Control* createControl() { return new PresetSearchPage(); }

    virtual uint32_t getCloseID() const { return kNone; }
    virtual uint32_t getCancelID() const { return kNone; }
    virtual uint32_t getSearchID() const { return kNone; }
    virtual uint32_t getNameID() const { return kNone; }
    virtual uint32_t getCat1ID() const { return kNone; }
    virtual uint32_t getCat2ID() const { return kNone; }
    virtual uint32_t getCat3ID() const { return kNone; }
    virtual uint32_t getAuthorID() const { return kNone; }
    virtual uint32_t getIsFavouriteID() const { return kNone; }
    virtual uint32_t getBankID() const { return kNone; }
    virtual uint32_t getDateCriteriaID() const { return kNone; }
    virtual uint32_t getDateDayID() const { return kNone; }
    virtual uint32_t getDateMonthID() const { return kNone; }
    virtual uint32_t getDateYearID() const { return kNone; }
    virtual uint32_t getQuickSearchID() const { return kNone; }

    void onInit(QZ::XGL::Form* form) override;
    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    bool onControlEvent(uint32_t id, uint32_t event, QZ::XGL::ControlEventData* data) override;

    void initCategoryMenus();
    void initBankMenu();
    void initYearMenu(int currentYear);
    void resetForm();
    // The page's criteria as a query.
    void buildQuery(MGR::SearchQuery& query) const;
    void preformSearch();

private:
    uint32_t categoryID(int index) const;
};

} // namespace QZ::PM::GUI
