// What the preset browser's search page asks for: text filters (stored
// folded to lower case, ASCII only), favourites only, and a date criterion.
// The default query matches every preset of every bank.
#pragma once

#include <cstdint>
#include <string>

namespace QZ::PM::MGR {

class Bank;
class Preset;

class SearchQuery {
public:
    // Date criteria.
    enum eDateCriteria : int32_t {
        eChangedOn = 0,
        eChangedBefore = 1,
        eChangedAfter = 2,
    };

    SearchQuery() = default;

    void setQuickSearch(const std::string& text) { lower(m_aQuickSearch = text); }
    void setName(const std::string& text) { lower(m_aName = text); }
    void setBank(const std::string& text) { lower(m_aBank = text); }
    void setCat1(const std::string& text) { lower(m_aCat[0] = text); }
    void setCat2(const std::string& text) { lower(m_aCat[1] = text); }
    void setCat3(const std::string& text) { lower(m_aCat[2] = text); }
    void setAuthor(const std::string& text) { lower(m_aAuthor = text); }
    void setIsFavourite(bool favourite) { m_bFavourite = favourite; }
    void setDateCriteria(int criteria) { m_iDateCriteria = criteria; }
    // Day 1..31, month 1..12, full year; any of them 0 turns the date off.
    void setDate(int day, int month, int year)
    {
        m_iDay = day;
        m_iMonth = month;
        m_iYear = year;
    }

    const std::string& getQuickSearch() const { return m_aQuickSearch; }

    bool doesBankMatch(Bank* bank) const;
    // Null (an empty slot) never matches.
    bool doesPresetMatch(const Preset* preset) const;
    bool doesQuickSearchMatch(const Preset* preset) const;
    // Against the local calendar day; the day's first and last second are
    // outside "changed on".
    bool doesDateMatch(const Preset* preset) const;

    // Folds ASCII letters to lower case in place; other bytes stay.
    void lower(std::string& text) const;
    // Whether needle (lower case) occurs in haystack, case folded; an empty
    // needle gives emptyNeedle, an empty haystack false.
    bool isSubString(const std::string& haystack, const std::string& needle, bool emptyNeedle = true) const;

private:
    std::string m_aQuickSearch;
    std::string m_aName;
    std::string m_aBank;
    std::string m_aCat[3];
    std::string m_aAuthor;
    bool m_bFavourite = false;
    int32_t m_iDateCriteria = eChangedOn;
    int32_t m_iDay = 0;
    int32_t m_iMonth = 0;
    int32_t m_iYear = 0;
};

} // namespace QZ::PM::MGR
