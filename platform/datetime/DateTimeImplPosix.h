// The C library's side of dates and times: texts in the user's locale and
// conversions between universal and local time in the system's time zone.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace QZ::GP::DETAIL {

class DateTimeImplPosix {
public:
    enum eStyle : int32_t {
        eDate = 1,       // the locale's short date
        eTime = 2,       // the locale's time of day
        eDateAndTime = 3 // both, date first
    };

    // Formats the fields (year, month, day, hour, minute, second, week day
    // and day of the year set) with the user's LC_TIME locale (from the
    // environment; the C locale when that one is missing). The text comes
    // back in Mac Roman; false when it cannot be made or converted.
    static bool format(const std::tm& fields, eStyle style, std::string& macRoman);

    // Breaks seconds since 1970 (universal time) into local fields.
    static bool toLocalFields(int64_t utcSeconds, std::tm& local);
    // The universal seconds since 1970 of local fields (daylight saving
    // found by the C library).
    static bool fromLocalFields(const std::tm& local, int64_t& utcSeconds);
};

} // namespace QZ::GP::DETAIL
