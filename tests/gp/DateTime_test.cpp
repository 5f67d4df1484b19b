/*
 * Checks the byte records, system-time conversions and local texts that DateTime gives for Boost
 * dates, durations and points in time. `written` turns a value into bytes and `readFrom` turns
 * bytes back into a value, so hand-built records can be compared in both directions. A record
 * opens with a 32-bit presence word: 1 is followed by the fields, 0 stands alone. Tests that
 * depend on the time zone or the locale set the environment through ScopedEnv, which puts the old
 * state back at the end of the scope.
 */
#include "gp/src/Common/DateTime_GP.h"
#include "gp/src/Common/MemoryStream_GP.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>

namespace DateTime_test {

using QZ::GP::DateTime;
using QZ::GP::IStorage;
using QZ::GP::MemoryStream;
namespace bg = boost::gregorian;
namespace bpt = boost::posix_time;

namespace {

using Bytes = std::vector<uint8_t>;

template <typename T>
Bytes written(const T& value)
{
    MemoryStream out;
    out.init(IStorage::eWrite, 0, 64);
    DateTime::write(out, value);
    // Copies up to the write position, not the buffer's size, so an exact comparison also catches
    // surplus or lacking fields.
    return Bytes(out.getBuffer(), out.getBuffer() + out.getPos());
}

// Reads a value from bytes into `value`; answers the read's result.
template <typename T>
bool readFrom(Bytes bytes, T& value)
{
    MemoryStream in;
    // `bytes` is taken by value: that gives init a writable pointer even for a temporary, and
    // keeps the storage alive until the read is done.
    in.init(IStorage::eRead, bytes.data(), bytes.size());
    return DateTime::read(in, value);
}

// Little-endian field builders for hand-made records.
void u8(Bytes& b, uint8_t v) { b.push_back(v); }
void u16(Bytes& b, uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
// Lowest byte first: 1000000 (0xF4240) becomes 40 42 0F 00.
void u32(Bytes& b, uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); }

// Eight bytes: presence word, 16-bit year, month, day. Nothing is range-checked, so impossible
// dates such as month 13 can be built.
Bytes dateRecord(uint16_t year, uint8_t month, uint8_t day)
{
    Bytes b;
    u32(b, 1); u16(b, year); u8(b, month); u8(b, day);
    return b;
}

// Fifteen bytes. `fraction` counts units of 1/resolution second, so 500000 at a resolution of
// 1000000 is half a second.
Bytes durationRecord(uint8_t h, uint8_t m, uint8_t s, uint32_t resolution, uint32_t fraction)
{
    Bytes b;
    u32(b, 1); u8(b, h); u8(b, m); u8(b, s); u32(b, resolution); u32(b, fraction);
    return b;
}

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        // The old text is copied before setenv runs, because setenv may invalidate the pointer
        // that getenv returned.
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        ::setenv(name, value, 1);
        ::tzset();
    }
    // A variable that was absent is removed again instead of being set to an empty text. tzset
    // then makes the C library reread TZ.
    ~ScopedEnv()
    {
        if (m_had)
            ::setenv(m_name, m_old.c_str(), 1);
        else
            ::unsetenv(m_name);
        ::tzset();
    }

private:
    // A bare pointer, so the caller's string must outlive this object; the tests pass literals.
    const char* m_name;
    std::string m_old;
    // Tells a variable that was set but empty from one that was absent; m_old is empty in both
    // cases.
    bool m_had = false;
};

} // namespace

TEST(DateTime, DateRecordBytes)
{
    EXPECT_EQ(written(bg::date(2006, 3, 14)), (Bytes{1, 0, 0, 0, 0xD6, 0x07, 3, 14}));
    EXPECT_EQ(written(bg::date(bg::not_a_date_time)), (Bytes{0, 0, 0, 0}));
    // Infinity shares the record of a missing date, so it reads back as not_a_date_time.
    EXPECT_EQ(written(bg::date(bg::pos_infin)), (Bytes{0, 0, 0, 0}));

    bg::date back;
    EXPECT_TRUE(readFrom(written(bg::date(2006, 3, 14)), back));
    EXPECT_EQ(back, bg::date(2006, 3, 14));
    EXPECT_TRUE(readFrom(Bytes{0, 0, 0, 0}, back));
    EXPECT_TRUE(back.is_not_a_date());
}

// 257 hours are 0x101, so the hour byte holds 1 while the minutes are kept.
TEST(DateTime, DurationRecordBytes)
{
    const bpt::time_duration d = bpt::hours(1) + bpt::minutes(2) + bpt::seconds(3) + bpt::milliseconds(500);
    EXPECT_EQ(written(d), durationRecord(1, 2, 3, 1000000, 500000));
    EXPECT_EQ(written(bpt::time_duration(bpt::not_a_date_time)), (Bytes{0, 0, 0, 0}));
    // Only the low 8 bits of the hours are kept.
    EXPECT_EQ(written(bpt::hours(257) + bpt::minutes(1)), durationRecord(1, 1, 0, 1000000, 0));

    bpt::time_duration back;
    EXPECT_TRUE(readFrom(written(d), back));
    EXPECT_EQ(back, d);
}

TEST(DateTime, DurationResolutions)
{
    // The fraction is scaled to microseconds: 5 units of 1/1000 s are 5000. A unit of 1/10000000 s
    // is shorter than a microsecond, so a whole number of microseconds per unit would be 0 there.
    // One third of a second is cut to 333333, and two of them give 666666.
    const struct {
        uint32_t resolution;
        uint32_t fraction;
        int64_t micros;
    } cases[] = {
        {1000, 5, 5000},
        {10000000, 5000000, 500000},
        {1000000, 123456, 123456},
        {1, 0, 0},
        {3, 2, 2 * 333333},
    };
    for (const auto& c : cases) {
        bpt::time_duration back;
        EXPECT_TRUE(readFrom(durationRecord(0, 0, 1, c.resolution, c.fraction), back)) << c.resolution;
        // Each record also holds one whole second, hence the added 1000000.
        EXPECT_EQ(back.total_microseconds(), 1000000 + c.micros) << c.resolution;
    }
}

// The same four zero bytes mean a zero length for a duration but not_a_date_time for a point in
// time. A not_a_date_time duration is written as these bytes too, so it comes back as zero. Both
// variables start with other values to show that the read replaces them.
TEST(DateTime, PresentZeroGivesZeroDurationAndNotADateTime)
{
    bpt::time_duration duration = bpt::hours(5);
    EXPECT_TRUE(readFrom(Bytes{0, 0, 0, 0}, duration));
    EXPECT_FALSE(duration.is_special());
    EXPECT_EQ(duration.total_microseconds(), 0);

    bpt::ptime time(bg::date(2000, 1, 1));
    EXPECT_TRUE(readFrom(Bytes{0, 0, 0, 0}, time));
    EXPECT_TRUE(time.is_not_a_date_time());
}

// A point in time nests two complete records, each with its own presence word, behind one more: 4
// + 8 + 15 = 27 bytes.
TEST(DateTime, PointInTimeRecord)
{
    const bpt::ptime t(bg::date(2006, 3, 14), bpt::hours(13) + bpt::minutes(4) + bpt::seconds(5) + bpt::microseconds(7));
    Bytes expected;
    u32(expected, 1);
    const Bytes date = dateRecord(2006, 3, 14);
    const Bytes ofDay = durationRecord(13, 4, 5, 1000000, 7);
    expected.insert(expected.end(), date.begin(), date.end());
    expected.insert(expected.end(), ofDay.begin(), ofDay.end());
    EXPECT_EQ(written(t), expected);
    EXPECT_EQ(written(bpt::ptime(bpt::not_a_date_time)), (Bytes{0, 0, 0, 0}));

    bpt::ptime back;
    EXPECT_TRUE(readFrom(expected, back));
    EXPECT_EQ(back, t);
}

TEST(DateTime, ImpossibleRecordsFailWithoutThrowing)
{
    // 1399 lies just below Boost's first year, 1400, 65535 lies above its last, 9999, and 2006 is
    // no leap year.
    const Bytes badDates[] = {
        dateRecord(2006, 3, 0), dateRecord(2006, 13, 1), dateRecord(1399, 1, 1),
        dateRecord(2006, 2, 29), dateRecord(2006, 0, 1), dateRecord(65535, 1, 1),
    };
    for (const Bytes& record : badDates) {
        bg::date date(2000, 1, 1);
        EXPECT_NO_THROW(EXPECT_FALSE(readFrom(record, date)));
        EXPECT_TRUE(date.is_not_a_date());

        // The bad date is paired with a valid time of day, so the date alone must make the read
        // fail.
        Bytes point;
        u32(point, 1);
        point.insert(point.end(), record.begin(), record.end());
        const Bytes ofDay = durationRecord(1, 0, 0, 1000000, 0);
        point.insert(point.end(), ofDay.begin(), ofDay.end());
        bpt::ptime time(bg::date(2000, 1, 1));
        EXPECT_NO_THROW(EXPECT_FALSE(readFrom(point, time)));
        EXPECT_TRUE(time.is_not_a_date_time());
    }

    bpt::time_duration duration = bpt::hours(1);
    // A resolution of 0 leaves the fraction without a unit. As with the dates, a complete but
    // impossible record resets the value, whereas a truncated one leaves it.
    EXPECT_FALSE(readFrom(durationRecord(1, 2, 3, 0, 5), duration));
    EXPECT_TRUE(duration.is_not_a_date_time());
}

TEST(DateTime, TruncatedRecordsLeaveTheValue)
{
    const Bytes full = dateRecord(2006, 3, 14);
    // The cuts fall before the presence word, inside it, inside the year, and just before the day.
    for (size_t n : {size_t(0), size_t(2), size_t(5), size_t(7)}) {
        bg::date date(2000, 1, 1);
        EXPECT_FALSE(readFrom(Bytes(full.begin(), full.begin() + n), date)) << n;
        EXPECT_EQ(date, bg::date(2000, 1, 1)) << n;
    }
    const Bytes duration = durationRecord(1, 2, 3, 1000000, 4);
    bpt::time_duration d = bpt::minutes(9);
    EXPECT_FALSE(readFrom(Bytes(duration.begin(), duration.end() - 1), d));
    EXPECT_EQ(d, bpt::minutes(9));

    const bpt::ptime t(bg::date(2006, 3, 14), bpt::hours(1));
    const Bytes point = written(t);
    bpt::ptime back(bg::date(2000, 1, 1));
    // The date part is complete here, yet `back` must not take it over while the time of day is
    // cut short.
    EXPECT_FALSE(readFrom(Bytes(point.begin(), point.end() - 2), back));
    EXPECT_EQ(back, bpt::ptime(bg::date(2000, 1, 1)));
}

TEST(DateTime, MakeFromSystemTimes)
{
    EXPECT_EQ(DateTime::makeFrom(int64_t(0)), bpt::ptime(bg::date(1970, 1, 1)));
    EXPECT_EQ(DateTime::makeFrom(int64_t(86400)), bpt::ptime(bg::date(1970, 1, 2)));
    // One second before 1970 belongs to the previous day, at second 86399.
    EXPECT_EQ(DateTime::makeFrom(int64_t(-1)), bpt::ptime(bg::date(1969, 12, 31), bpt::seconds(86399)));
    EXPECT_EQ(QZ::GP::s_time_t_start, bpt::ptime(bg::date(1970, 1, 1)));
    // Beyond the years that the date type holds.
    EXPECT_TRUE(DateTime::makeFrom(int64_t(1) << 40).is_not_a_date_time());
    // 2^40 seconds are roughly 34,800 years, so both directions leave Boost's range of 1400 to
    // 9999.
    EXPECT_TRUE(DateTime::makeFrom(-(int64_t(1) << 40)).is_not_a_date_time());

    // 1904-based file dates: 2082844800 seconds is 1970-01-01; fraction dropped.
    QZ::GP::UTCDateTime utc;
    utc.lowSeconds = 2082844800u + 3600;
    utc.fraction = 0x8000;
    EXPECT_EQ(DateTime::makeFrom(utc), bpt::ptime(bg::date(1970, 1, 1), bpt::hours(1)));
    QZ::GP::LocalDateTime local;
    // highSeconds counts units of 2^32 = 4294967296 seconds since 1904.
    local.highSeconds = 1;
    local.lowSeconds = 0;
    EXPECT_EQ(DateTime::makeFrom(local), DateTime::makeFrom(int64_t(4294967296LL - 2082844800LL)));

    timespec ts{};
    ts.tv_sec = 86400;
    // Nanoseconds are cut, not rounded: 250000999 gives 250000 microseconds.
    ts.tv_nsec = 250000999;
    EXPECT_EQ(DateTime::makeFrom(ts), bpt::ptime(bg::date(1970, 1, 2), bpt::microseconds(250000)));
}

TEST(DateTime, UniversalAndLocalTime)
{
    ScopedEnv tz("TZ", "XYZ-3"); // three hours east of Greenwich, no daylight saving
    const bpt::ptime utc(bg::date(2006, 3, 14), bpt::hours(22) + bpt::milliseconds(250));
    bpt::ptime local;
    ASSERT_TRUE(DateTime::convertUTCToLocal(utc, local));
    // 22:00 plus three hours passes midnight, so the day changes as well.
    EXPECT_EQ(local, bpt::ptime(bg::date(2006, 3, 15), bpt::hours(1) + bpt::milliseconds(250)));
    bpt::ptime back;
    ASSERT_TRUE(DateTime::convertLocalToUTC(local, back));
    EXPECT_EQ(back, utc);

    // Before 1970 too.
    const bpt::ptime old(bg::date(1900, 6, 1), bpt::microseconds(1));
    ASSERT_TRUE(DateTime::convertUTCToLocal(old, local));
    EXPECT_EQ(local, old + bpt::hours(3));

    // Special times have no local counterpart: both conversions answer false and leave the output
    // as it was.
    bpt::ptime untouched(bg::date(2000, 1, 1));
    EXPECT_FALSE(DateTime::convertUTCToLocal(bpt::ptime(bpt::not_a_date_time), untouched));
    EXPECT_FALSE(DateTime::convertLocalToUTC(bpt::ptime(bpt::pos_infin), untouched));
    EXPECT_EQ(untouched, bpt::ptime(bg::date(2000, 1, 1)));
}

TEST(DateTime, LocalTextsFollowTheLocale)
{
    ScopedEnv lc("LC_ALL", "C");
    const bg::date date(2006, 3, 14);
    // The 900 milliseconds are dropped from the text, not rounded up to second 06.
    const bpt::time_duration ofDay = bpt::hours(13) + bpt::minutes(4) + bpt::seconds(5) + bpt::milliseconds(900);
    EXPECT_EQ(DateTime::getAsString(date), "03/14/06");
    EXPECT_EQ(DateTime::getAsString(ofDay), "13:04:05");
    EXPECT_EQ(DateTime::getAsString(bpt::ptime(date, ofDay)), "03/14/06 13:04:05");

    EXPECT_EQ(DateTime::getAsString(bg::date(bg::not_a_date_time)), "");
    EXPECT_EQ(DateTime::getAsString(bpt::time_duration(bpt::not_a_date_time)), "");
    EXPECT_EQ(DateTime::getAsString(bpt::ptime(bpt::neg_infin)), "");
}

TEST(DateTime, LocaleThatIsNotInstalledFallsBackToC)
{
    ScopedEnv lc("LC_ALL", "xx_NOWHERE.UTF-8");
    EXPECT_EQ(DateTime::getAsString(bg::date(2006, 3, 14)), "03/14/06");
}

}  // namespace DateTime_test
