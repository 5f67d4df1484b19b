/*
 * Converts dates, times of day and points in time to and from stream records, to text, from second
 * counts, and between UTC and local time. A stream record starts with a 32-bit presence word, and
 * a point in time nests a complete date record and a complete duration record behind its own. The
 * clock conversions pass through std::tm fields, which hold whole seconds, so microseconds are set
 * aside first and added to the result. When a read returns false, the stream's own state tells a
 * failed stream from unusable content.
 */
#include "gp/src/Common/DateTime_GP.h"

#include "gp/src/Common/Stream_GP.h"
#include "platform/datetime/DateTimeImplPosix.h"

#include <stdexcept>

namespace QZ::GP {

namespace bg = boost::gregorian;
namespace bpt = boost::posix_time;

// Zero point for the second counts below; counts before it are negative.
const bpt::ptime s_time_t_start(bg::date(1970, 1, 1));

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kMicrosPerMinute = 60 * kMicrosPerSecond;
// 3,600,000,000 does not fit in 32 bits, hence the 64-bit constants.
constexpr int64_t kMicrosPerHour = 60 * kMicrosPerMinute;
constexpr int64_t kSecondsPerDay = 86400;
// Seconds from 1904-01-01 (the file system's epoch) to 1970-01-01.
constexpr int64_t kSecondsFrom1904To1970 = 2082844800;

// The date from a record's fields; not-a-date-time for an impossible one.
bool makeDate(int year, int month, int day, bg::date& date)
{
    // Boost's date constructor checks the fields and throws for a date such as 31 April; the
    // exception becomes a false return here.
    try {
        date = bg::date(static_cast<unsigned short>(year), static_cast<unsigned short>(month),
                        static_cast<unsigned short>(day));
        return true;
    } catch (const std::out_of_range&) {
        date = bg::date(bg::not_a_date_time);
        return false;
    }
}

// The first and last seconds since 1970 that the date type can hold.
int64_t firstSecond()
{
    static const int64_t first = (bpt::ptime(bg::date(bg::min_date_time)) - s_time_t_start).total_seconds();
    return first;
}

int64_t lastSecond()
{
    // Midnight at the end of the last date, less one second, is 23:59:59 on that date, so the
    // limit is inclusive.
    static const int64_t last =
        (bpt::ptime(bg::date(bg::max_date_time), bpt::hours(24)) - s_time_t_start).total_seconds() - 1;
    return last;
}

// Whole seconds since 1970 and the microseconds within that second.
void splitSeconds(const bpt::ptime& time, int64_t& seconds, int64_t& micros)
{
    // Days may be negative but the time of day is not, so micros stays within 0 to 999999. Half a
    // second before 1970 gives day -1 and second 86399 of that day: seconds = -1, micros = 500000.
    const int64_t days = (time.date() - s_time_t_start.date()).days();
    const int64_t ofDay = time.time_of_day().total_microseconds(); // 0 up to below a day
    seconds = days * kSecondsPerDay + ofDay / kMicrosPerSecond;
    micros = ofDay % kMicrosPerSecond;
}

bpt::ptime fromLocalFields(const std::tm& fields)
{
    bg::date date;
    // std::tm counts years from 1900 and months from 0.
    if (!makeDate(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, date))
        return bpt::ptime(bpt::not_a_date_time);
    return bpt::ptime(date, bpt::hours(fields.tm_hour) + bpt::minutes(fields.tm_min) + bpt::seconds(fields.tm_sec));
}

void fillDate(const bg::date& date, std::tm& fields)
{
    const auto ymd = date.year_month_day();
    fields.tm_year = static_cast<int>(ymd.year) - 1900;
    fields.tm_mon = static_cast<int>(ymd.month) - 1;
    fields.tm_mday = static_cast<int>(ymd.day);
    fields.tm_wday = static_cast<int>(date.day_of_week().as_number());
    // Boost numbers the days of a year from 1, tm_yday from 0.
    fields.tm_yday = static_cast<int>(date.day_of_year()) - 1;
}

// Drops fractions of a second; a duration of a day or more keeps its full hour count in tm_hour.
void fillTime(const bpt::time_duration& duration, std::tm& fields)
{
    fields.tm_hour = static_cast<int>(duration.hours());
    fields.tm_min = static_cast<int>(duration.minutes());
    fields.tm_sec = static_cast<int>(duration.seconds());
}

std::string format(const std::tm& fields, DETAIL::DateTimeImplPosix::eStyle style)
{
    std::string text;
    if (!DETAIL::DateTimeImplPosix::format(fields, style, text))
        return std::string();
    return text;
}

bpt::ptime makeFrom1904(uint16_t highSeconds, uint32_t lowSeconds)
{
    // The two parts form one 48-bit count, widened before the shift because shifting a 32-bit
    // value by 32 is undefined. High 0 with low 2082844800 is exactly 1970-01-01.
    const int64_t since1904 = (static_cast<int64_t>(highSeconds) << 32) | lowSeconds;
    return DateTime::makeFrom(since1904 - kSecondsFrom1904To1970);
}

} // namespace

void DateTime::write(Stream& stream, const bg::date& date)
{
    // Infinities share the 0 word with not-a-date-time, so they read back as not-a-date-time.
    if (date.is_special()) {
        stream.writeU32(0);
        return;
    }
    const auto ymd = date.year_month_day();
    stream.writeU32(1);
    stream.writeU16(static_cast<uint16_t>(ymd.year));
    stream.writeU8(static_cast<uint8_t>(ymd.month));
    stream.writeU8(static_cast<uint8_t>(ymd.day));
}

void DateTime::write(Stream& stream, const bpt::time_duration& duration)
{
    if (duration.is_special()) {
        stream.writeU32(0);
        return;
    }
    // Division truncates toward zero; only the low 8 bits of the hours fit.
    const int64_t micros = duration.total_microseconds();
    stream.writeU32(1);
    stream.writeU8(static_cast<uint8_t>(micros / kMicrosPerHour));
    stream.writeU8(static_cast<uint8_t>((micros / kMicrosPerMinute) % 60));
    stream.writeU8(static_cast<uint8_t>((micros / kMicrosPerSecond) % 60));
    // The fraction travels with its ticks per second. 01:02:03.5 is written as 1, 2, 3, 1000000,
    // 500000 after the presence word.
    stream.writeU32(static_cast<uint32_t>(kMicrosPerSecond));
    stream.writeU32(static_cast<uint32_t>(micros % kMicrosPerSecond));
}

void DateTime::write(Stream& stream, const bpt::ptime& time)
{
    if (time.is_special()) {
        stream.writeU32(0);
        return;
    }
    stream.writeU32(1);
    write(stream, time.date());
    write(stream, time.time_of_day());
}

bool DateTime::read(Stream& stream, bg::date& date)
{
    const uint32_t present = stream.readU32();
    if (!stream.isOk())
        return false;
    if (present == 0) {
        date = bg::date(bg::not_a_date_time);
        return true;
    }
    const uint16_t year = stream.readU16();
    const uint8_t month = stream.readU8();
    const uint8_t day = stream.readU8();
    // One check covers the three reads; on failure the caller's date stays untouched.
    if (!stream.isOk())
        return false;
    return makeDate(year, month, day, date);
}

bool DateTime::read(Stream& stream, bpt::time_duration& duration)
{
    const uint32_t present = stream.readU32();
    if (!stream.isOk())
        return false;
    if (present == 0) {
        // An absent duration reads as zero, not as a special value, so a special duration does not
        // survive a round trip.
        duration = bpt::time_duration(0, 0, 0);
        return true;
    }
    const uint8_t hours = stream.readU8();
    const uint8_t minutes = stream.readU8();
    const uint8_t seconds = stream.readU8();
    const uint32_t resolution = stream.readU32();
    const uint32_t fraction = stream.readU32();
    if (!stream.isOk())
        return false;
    if (resolution == 0) {
        // No tick length: the fraction cannot be converted.
        duration = bpt::time_duration(bpt::not_a_date_time);
        return false;
    }
    // Ticks to microseconds with integer divisions (a resolution between one
    // and two million ticks per second counts as microseconds).
    int64_t fractionMicros = fraction;
    // Half a second arrives as 500000 in both directions: 5000000 ticks at 10000000 per second are
    // divided by 10, and 500 ticks at 1000 per second are multiplied by 1000.
    if (resolution > kMicrosPerSecond)
        fractionMicros = fraction / (resolution / kMicrosPerSecond);
    else if (resolution < kMicrosPerSecond)
        fractionMicros = static_cast<int64_t>(fraction) * (kMicrosPerSecond / resolution);
    // The fields are not range-checked but simply summed: 1 hour 90 minutes becomes 2:30.
    const int64_t wholeSeconds = int64_t(hours) * 3600 + int64_t(minutes) * 60 + int64_t(seconds);
    duration = bpt::microseconds(wholeSeconds * kMicrosPerSecond + fractionMicros);
    return true;
}

bool DateTime::read(Stream& stream, bpt::ptime& time)
{
    const uint32_t present = stream.readU32();
    if (!stream.isOk())
        return false;
    if (present == 0) {
        time = bpt::ptime(bpt::not_a_date_time);
        return true;
    }
    bg::date date(bg::not_a_date_time);
    bpt::time_duration ofDay(0, 0, 0);
    // Both records are read before either result is tested, so an impossible date still leaves the
    // stream behind the whole point in time.
    const bool dateOk = read(stream, date);
    const bool timeOk = read(stream, ofDay);
    if (!stream.isOk())
        return false;
    if (!dateOk || !timeOk) {
        time = bpt::ptime(bpt::not_a_date_time);
        return false;
    }
    try {
        time = bpt::ptime(date, ofDay);
    } catch (const std::out_of_range&) {
        // A time of day that carries the point past the last date.
        time = bpt::ptime(bpt::not_a_date_time);
        return false;
    }
    return true;
}

std::string DateTime::getAsString(const bg::date& date)
{
    if (date.is_special())
        return std::string();
    std::tm fields{};
    fillDate(date, fields);
    return format(fields, DETAIL::DateTimeImplPosix::eDate);
}

std::string DateTime::getAsString(const bpt::time_duration& duration)
{
    if (duration.is_special())
        return std::string();
    std::tm fields{};
    fillTime(duration, fields);
    return format(fields, DETAIL::DateTimeImplPosix::eTime);
}

std::string DateTime::getAsString(const bpt::ptime& time)
{
    if (time.is_special())
        return std::string();
    std::tm fields{};
    fillDate(time.date(), fields);
    fillTime(time.time_of_day(), fields);
    return format(fields, DETAIL::DateTimeImplPosix::eDateAndTime);
}

bpt::ptime DateTime::makeFrom(int64_t seconds)
{
    // Besides keeping the date valid, this bounds seconds so that the negation below cannot
    // overflow.
    if (seconds < firstSecond() || seconds > lastSecond())
        return bpt::ptime(bpt::not_a_date_time);
    // Rounds toward minus infinity to keep the time of day non-negative: -1 gives day -1 and
    // second 86399, and -86400 gives day -1 and second 0.
    const int64_t days = seconds >= 0 ? seconds / kSecondsPerDay : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay);
    const int64_t ofDay = seconds - days * kSecondsPerDay;
    return bpt::ptime(s_time_t_start.date() + bg::days(static_cast<long>(days)), bpt::seconds(static_cast<long>(ofDay)));
}

bpt::ptime DateTime::makeFrom(const UTCDateTime& time)
{
    return makeFrom1904(time.highSeconds, time.lowSeconds);
}

bpt::ptime DateTime::makeFrom(const LocalDateTime& time)
{
    // No zone conversion happens here: a local count yields a local point in time.
    return makeFrom1904(time.highSeconds, time.lowSeconds);
}

bpt::ptime DateTime::makeFrom(const timespec& time)
{
    const bpt::ptime whole = makeFrom(static_cast<int64_t>(time.tv_sec));
    // Nanoseconds outside one second are ignored and the whole second is returned.
    if (whole.is_special() || time.tv_nsec < 0 || time.tv_nsec >= 1000000000)
        return whole;
    // Truncates to microseconds: 1999 ns adds 1.
    return whole + bpt::microseconds(time.tv_nsec / 1000);
}

bool DateTime::convertUTCToLocal(const bpt::ptime& utc, bpt::ptime& local)
{
    if (utc.is_special())
        return false;
    int64_t seconds = 0;
    int64_t micros = 0;
    splitSeconds(utc, seconds, micros);
    std::tm fields{};
    if (!DETAIL::DateTimeImplPosix::toLocalFields(seconds, fields))
        return false;
    const bpt::ptime result = fromLocalFields(fields);
    if (result.is_special())
        return false;
    // Assigned only on success, so a failed conversion leaves the caller's value as it was.
    local = result + bpt::microseconds(micros);
    return true;
}

bool DateTime::convertLocalToUTC(const bpt::ptime& local, bpt::ptime& utc)
{
    if (local.is_special())
        return false;
    // The local fields go to the C library as they stand; only the
    // microseconds within the second are carried over by hand.
    const int64_t micros = local.time_of_day().total_microseconds() % kMicrosPerSecond;
    std::tm fields{};
    fillDate(local.date(), fields);
    fillTime(local.time_of_day(), fields);
    int64_t utcSeconds = 0;
    if (!DETAIL::DateTimeImplPosix::fromLocalFields(fields, utcSeconds))
        return false;
    // Repeats the range check, since the zone shift can push a time near either end of the date
    // range outside it.
    const bpt::ptime result = makeFrom(utcSeconds);
    if (result.is_special())
        return false;
    utc = result + bpt::microseconds(micros);
    return true;
}

} // namespace QZ::GP
