/*
 * Decides whether a bank or a preset passes the search filters. Text filters are substring tests
 * in which an empty filter passes, and they must already be lower case, because only the searched
 * text is folded here. A preset has to pass favourite, name, categories, author, quick search and
 * date together.
 */
#include "src/pm/Manager/SearchQuery_PM.h"

#include "src/pm/Manager/Bank_PM.h"
#include "src/pm/Manager/Preset_PM.h"

#include <ctime>

namespace QZ::PM::MGR {

namespace {

// The C library's time of a local calendar moment, daylight saving time as
// the library determines it for that date.
int64_t searchLocalTime(int day, int month, int year, int hour, int minute, int second)
{
    std::tm moment{};
    moment.tm_sec = second;
    moment.tm_min = minute;
    moment.tm_hour = hour;
    moment.tm_mday = day;
    // std::tm counts months from 0 and years from 1900, so March 2024 becomes month 2 and year
    // 124.
    moment.tm_mon = month - 1;
    moment.tm_year = year - 1900;
    moment.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&moment));
}

} // namespace

void SearchQuery::lower(std::string& text) const
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

bool SearchQuery::isSubString(const std::string& haystack, const std::string& needle, bool emptyNeedle) const
{
    if (needle.empty())
        return emptyNeedle;
    if (haystack.empty())
        return false;
    std::string folded = haystack;
    lower(folded);
    return folded.find(needle) != std::string::npos;
}

bool SearchQuery::doesBankMatch(Bank* bank) const
{
    if (m_aBank.empty())
        return true;
    const std::string name = bank != nullptr ? bank->getName() : std::string();
    // The quick search may also admit a bank by its name; passing false keeps an empty quick
    // search from admitting every bank and so disabling the bank filter.
    return isSubString(name, m_aBank) || isSubString(name, m_aQuickSearch, false);
}

bool SearchQuery::doesPresetMatch(const Preset* preset) const
{
    if (preset == nullptr)
        return false;
    // Compared as 0 and 1, this rejects only a non-favourite (0) while favourites are asked for
    // (1).
    if (static_cast<int>(preset->getIsFavourite()) < static_cast<int>(m_bFavourite))
        return false;
    if (!isSubString(preset->getName(), m_aName))
        return false;
    for (int i = 0; i < 3; ++i)
        if (!isSubString(preset->getCategory(i), m_aCat[i]))
            return false;
    if (!isSubString(preset->getAuthor(), m_aAuthor))
        return false;
    return doesQuickSearchMatch(preset) && doesDateMatch(preset);
}

bool SearchQuery::doesQuickSearchMatch(const Preset* preset) const
{
    if (m_aQuickSearch.empty())
        return true;
    const std::string fields[] = {preset->getName(),    preset->getCategory(0), preset->getCategory(1),
                                  preset->getCategory(2), preset->getInfo(),      preset->getAuthor()};
    // One matching field is enough here, whereas the separate filters must all match.
    for (const std::string& field : fields)
        if (isSubString(field, m_aQuickSearch))
            return true;
    return false;
}

bool SearchQuery::doesDateMatch(const Preset* preset) const
{
    if (m_iDay == 0 || m_iMonth == 0 || m_iYear == 0)
        return true;
    // The bounds are local time: "before" compares with the day's 00:00:00, "after" with its
    // 23:59:59.
    const int64_t start = searchLocalTime(m_iDay, m_iMonth, m_iYear, 0, 0, 0);
    const int64_t end = searchLocalTime(m_iDay, m_iMonth, m_iYear, 23, 59, 59);
    const auto changed = static_cast<int64_t>(preset->getLastChange());
    switch (m_iDateCriteria) {
    case eChangedOn:
        return start < changed && changed < end;
    case eChangedBefore:
        return changed < start;
    case eChangedAfter:
        return changed > end;
    // An unknown criterion matches nothing, though only once a full date is set.
    default:
        return false;
    }
}

} // namespace QZ::PM::MGR
