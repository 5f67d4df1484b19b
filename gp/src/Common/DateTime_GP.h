// Dates, durations and points in time (Boost date_time types): their stream
// records, texts in the user's locale, and conversions from the system's time
// values and between universal and local time.
//
// Date record: u32 present (0 for a special value), then u16 year, u8 month,
// u8 day. Duration record: u32 present, then u8 hours (low 8 bits), u8
// minutes, u8 seconds, u32 resolution (ticks per second, written as
// 1000000), u32 fraction in those ticks. Point in time: u32 present, then a
// date record and a duration record of the time of day.
#pragma once

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstdint>
#include <ctime>
#include <string>

namespace QZ::GP {

class Stream;

// A file system date-time: 48-bit seconds since 1904-01-01 00:00:00 and a
// 16-bit fraction of a second.
struct UTCDateTime {
    uint16_t highSeconds = 0;
    uint32_t lowSeconds = 0;
    uint16_t fraction = 0;
};

// The same structure holding a local time.
struct LocalDateTime {
    uint16_t highSeconds = 0;
    uint32_t lowSeconds = 0;
    uint16_t fraction = 0;
};

// 1970-01-01 00:00:00, the start of C time values.
extern const boost::posix_time::ptime s_time_t_start;

class DateTime {
public:
    static void write(Stream& stream, const boost::gregorian::date& date);
    static void write(Stream& stream, const boost::posix_time::time_duration& duration);
    static void write(Stream& stream, const boost::posix_time::ptime& time);

    // Each read answers whether it produced a value. When the storage fails
    // the output stays as it was; a record with an impossible day, month or
    // year, or a duration with resolution 0, yields not-a-date-time. A
    // present flag of 0 gives not-a-date-time for dates and points in time
    // and a zero duration; these answer true.
    static bool read(Stream& stream, boost::gregorian::date& date);
    static bool read(Stream& stream, boost::posix_time::time_duration& duration);
    static bool read(Stream& stream, boost::posix_time::ptime& time);

    // Texts in the user's locale (LC_TIME): the short date, the time of day
    // (hours, minutes, whole seconds), or both; empty for special values and
    // for text that Mac Roman cannot hold.
    static std::string getAsString(const boost::gregorian::date& date);
    static std::string getAsString(const boost::posix_time::time_duration& duration);
    static std::string getAsString(const boost::posix_time::ptime& time);

    // s_time_t_start plus the seconds; not-a-date-time beyond the years
    // that the date type holds.
    static boost::posix_time::ptime makeFrom(int64_t seconds);
    // The point in time the structure names, without any time-zone shift;
    // fractions of a second are dropped.
    static boost::posix_time::ptime makeFrom(const UTCDateTime& time);
    static boost::posix_time::ptime makeFrom(const LocalDateTime& time);
    // A POSIX file time (seconds and nanoseconds since 1970, universal time);
    // the fraction is kept to the microsecond.
    static boost::posix_time::ptime makeFrom(const timespec& time);

    // False (output untouched) for a special input or a failed conversion.
    static bool convertUTCToLocal(const boost::posix_time::ptime& utc, boost::posix_time::ptime& local);
    static bool convertLocalToUTC(const boost::posix_time::ptime& local, boost::posix_time::ptime& utc);
};

} // namespace QZ::GP
