// Preset search: the query's rules, the result's numbered copies, stopping
// and starting again.
#include "WorkingPresetRig.h"

#include "src/pm/Manager/SearchQuery_PM.h"
#include "src/pm/Manager/SearchResult_PM.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <thread>

namespace PresetSearch_test {

using namespace preset_test;

namespace {

// Local time of a calendar moment (the tests run with TZ=UTC).
uint32_t at(int day, int month, int year, int h, int m, int s)
{
    std::tm t{};
    t.tm_mday = day;
    // std::tm counts months from 0 and years from 1900, so June 2005 goes in as 5 and 105.
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    t.tm_isdst = -1;
    // mktime reads the fields as local time, so the result depends on TZ at the moment of the
    // call. Call this only after TimeZoneUTC::SetUp has run.
    return static_cast<uint32_t>(std::mktime(&t));
}

// An aggregate that the test table fills by position: {"x", "Hard Rock"} sets name and cat0 and
// leaves the rest empty, false or 0. Reordering the members would silently change what the table's
// rows mean.
struct PresetFields {
    std::string name{}, cat0{}, cat1{}, cat2{}, info{}, author{};
    bool favourite = false;
    uint32_t changed = 0;
};

class TestPreset : public Preset {
public:
    explicit TestPreset(const PresetFields& f) : m_aFields(f) {}
    std::string getName() const override { return m_aFields.name; }
    // Any index other than 0 or 1 yields cat2.
    std::string getCategory(int i) const override { return i == 0 ? m_aFields.cat0 : i == 1 ? m_aFields.cat1 : m_aFields.cat2; }
    std::string getAuthor() const override { return m_aFields.author; }
    std::string getInfo() const override { return m_aFields.info; }
    bool getIsFavourite() const override { return m_aFields.favourite; }
    uint32_t getLastChange() const override { return m_aFields.changed; }
    PresetFields m_aFields;
};

// Sets the process-wide time zone to UTC for one test and puts the earlier state back afterwards,
// so that tests run later in the same process are not affected.
class TimeZoneUTC : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied into m_aTZ before setenv, because changing the variable may
        // invalidate the pointer getenv returned.
        const char* tz = std::getenv("TZ");
        m_bHadTZ = tz != nullptr;
        if (m_bHadTZ)
            m_aTZ = tz;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override
    {
        // A variable that was not set before is removed again, not left empty, since an empty TZ
        // is a different setting from none. tzset then makes the C library take up the change.
        if (m_bHadTZ)
            ::setenv("TZ", m_aTZ.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    bool m_bHadTZ = false;
    std::string m_aTZ;
};

using PresetQuery = TimeZoneUTC;

} // namespace

TEST_F(PresetQuery, RulesAsATable)
{
    // Computed inside the test body, when the fixture has already switched to UTC.
    const uint32_t noon = at(15, 6, 2005, 12, 0, 0);
    struct Case {
        const char* what;
        // Applied to a default query, so a row states only the filters it is about.
        std::function<void(SearchQuery&)> set;
        PresetFields preset;
        bool found;
    };
    // Text filters match a part of the field and fold ASCII case only: C3 89 and C3 A9 differ by
    // 0x20, as ASCII cases do, yet stay distinct. setCat1 to setCat3 test cat0 to cat2. For 15
    // June 2005, noon matches but 00:00:00 and 23:59:59 do not. Criterion 1 means before the day
    // and 2 after it; a day or year of 0 drops the date test, even under criterion 3.
    const std::vector<Case> cases = {
        {"default finds all", [](SearchQuery&) {}, {"x"}, true},
        {"category folded", [](SearchQuery& q) { q.setCat1("ROCK"); }, {"x", "Hard Rock"}, true},
        {"empty field never matches a filter", [](SearchQuery& q) { q.setCat1("rock"); }, {"x", ""}, false},
        {"category 2 against category 1", [](SearchQuery& q) { q.setCat2("clean"); }, {"x", "clean", "dirty"}, false},
        {"category 3", [](SearchQuery& q) { q.setCat3("GUITAR"); }, {"x", "", "", "Guitar"}, true},
        {"name and quick both apply", [](SearchQuery& q) { q.setName("lead"); q.setQuickSearch("solo"); },
         {"Lead", "", "", "", "for a solo"}, true},
        {"name and quick, quick fails", [](SearchQuery& q) { q.setName("lead"); q.setQuickSearch("solo"); },
         {"Lead", "", "", "", "rhythm"}, false},
        {"quick in author", [](SearchQuery& q) { q.setQuickSearch("ANNA"); }, {"x", "", "", "", "", "Anna B"}, true},
        {"quick nowhere", [](SearchQuery& q) { q.setQuickSearch("zzz"); }, {"x", "a", "b", "c", "d", "e"}, false},
        {"author filter", [](SearchQuery& q) { q.setAuthor("bob"); }, {"x", "", "", "", "", "Anna"}, false},
        {"favourites only, not favourite", [](SearchQuery& q) { q.setIsFavourite(true); }, {"x"}, false},
        {"favourites only, favourite", [](SearchQuery& q) { q.setIsFavourite(true); }, {"x", "", "", "", "", "", true}, true},
        {"no ASCII folding beyond ASCII", [](SearchQuery& q) { q.setName("\xC3\x89t\xC3\xA9"); },
         {"\xC3\xA9t\xC3\xA9"}, false},
        {"same bytes beyond ASCII", [](SearchQuery& q) { q.setName("\xC3\x89T\xC3\x89"); },
         {"\xC3\x89t\xC3\x89"}, true},
        {"on the day", [](SearchQuery& q) { q.setDate(15, 6, 2005); }, {"x", "", "", "", "", "", false, noon}, true},
        {"first second excluded", [](SearchQuery& q) { q.setDate(15, 6, 2005); },
         {"x", "", "", "", "", "", false, at(15, 6, 2005, 0, 0, 0)}, false},
        {"last second excluded", [](SearchQuery& q) { q.setDate(15, 6, 2005); },
         {"x", "", "", "", "", "", false, at(15, 6, 2005, 23, 59, 59)}, false},
        {"before", [](SearchQuery& q) { q.setDate(16, 6, 2005); q.setDateCriteria(1); },
         {"x", "", "", "", "", "", false, noon}, true},
        {"before, same day", [](SearchQuery& q) { q.setDate(15, 6, 2005); q.setDateCriteria(1); },
         {"x", "", "", "", "", "", false, noon}, false},
        {"after", [](SearchQuery& q) { q.setDate(14, 6, 2005); q.setDateCriteria(2); },
         {"x", "", "", "", "", "", false, noon}, true},
        {"criterion 3 finds nothing", [](SearchQuery& q) { q.setDate(15, 6, 2005); q.setDateCriteria(3); },
         {"x", "", "", "", "", "", false, noon}, false},
        {"day 0 turns the date off", [](SearchQuery& q) { q.setDate(0, 6, 2005); q.setDateCriteria(3); },
         {"x"}, true},
        {"year 0 turns the date off", [](SearchQuery& q) { q.setDate(15, 6, 0); }, {"x"}, true},
    };
    for (const Case& c : cases) {
        // A new query for each row keeps one row's filters out of the next.
        SearchQuery query;
        c.set(query);
        TestPreset preset(c.preset);
        EXPECT_EQ(query.doesPresetMatch(&preset), c.found) << c.what;
    }
    // Even the default query, which accepts any preset in the table's first row, rejects null.
    EXPECT_FALSE(SearchQuery().doesPresetMatch(nullptr));
}

TEST(PresetQueryBanks, BankRule)
{
    WorkingRig rig;
    Bank* rock = rig.bank("Rock Sounds");
    Bank* jazz = rig.bank("Jazz");
    SearchQuery q;
    EXPECT_TRUE(q.doesBankMatch(jazz));
    q.setBank("ROCK");
    EXPECT_TRUE(q.doesBankMatch(rock));
    EXPECT_FALSE(q.doesBankMatch(jazz));
    // The bank filter is still "ROCK", yet Jazz now matches: for a bank either text is enough,
    // whereas a preset must satisfy both its name filter and the quick text.
    q.setQuickSearch("jaz"); // the quick text names the bank
    EXPECT_TRUE(q.doesBankMatch(jazz));
}

TEST(PresetSearchRun, FindsInBankAndSlotOrderAsNumberedCopies)
{
    WorkingRig rig;
    rig.bank("A", {"lead 1", "", "clean", "lead 2"});
    // A null place between A and B, which the search has to pass over to reach B.
    rig.manager().appendBank(static_cast<Bank*>(nullptr));
    Bank* b = rig.bank("B", {"", "Lead 3"});
    // Taken after the banks are filled, so later differences count only the result's copies.
    const int liveBefore = CountedPreset::s_iLive;
    SearchQuery query;
    query.setName("lead");
    rig.manager().performSearch(query, nullptr);
    // The search runs on another thread, so the result is read only once it has ended. This wait
    // has no time limit.
    while (rig.manager().getIsSearchInProcess())
        std::this_thread::yield();
    SearchResult& result = *rig.manager().getSearchResult();
    EXPECT_TRUE(result.getFinished());
    ASSERT_EQ(result.getNumPresets(), 3);
    EXPECT_EQ(PresetRig::slots(result, 3), (std::vector<std::string>{"lead 1", "lead 2", "Lead 3"}));
    EXPECT_EQ(result.getSourceBank(2), b);
    // Index 2 is the third hit, "Lead 3", which sits in slot 1 of B: result indexes run across
    // banks and are not slot numbers.
    EXPECT_EQ(result.getSourcePreset(2), b->getPreset(1));
    EXPECT_NE(result.getPreset(2), b->getPreset(1)); // a copy
    // Three hits occupy 0 to 2, so 3 is the first index past the end and gives null instead of
    // failing.
    EXPECT_EQ(result.getSourceBank(3), nullptr);
    EXPECT_EQ(result.getPreset(3), nullptr);
    EXPECT_EQ(CountedPreset::s_iLive, liveBefore + 3);
    EXPECT_FALSE(rig.undo().canUndo()); // the search records nothing

    // A new search releases the old copies.
    query.setName("clean");
    rig.manager().performSearch(query, nullptr);
    while (rig.manager().getIsSearchInProcess())
        std::this_thread::yield();
    // The reference obtained after the first search also shows the second one's result: the
    // manager refills the same object.
    EXPECT_EQ(result.getNumPresets(), 1);
    // From three copies down to one: the three "lead" copies are gone and one of "clean" was made.
    EXPECT_EQ(CountedPreset::s_iLive, liveBefore + 1);
}

}  // namespace PresetSearch_test
