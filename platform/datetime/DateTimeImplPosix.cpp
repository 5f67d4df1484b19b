/*
 * Formats broken-down times in the user's locale and converts between universal seconds and local
 * fields. For formatting, a TimeLocale lives for one call, strftime_l writes the text, and
 * anything beyond ASCII is converted from UTF-8 to Mac Roman. The caller's string is assigned only
 * on success. Both conversions depend on the C library's time zone, which is shared by the whole
 * process.
 */
#include "platform/datetime/DateTimeImplPosix.h"

#include "gp/src/Common/StringHelpers_GP.h"

#include <cerrno>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace QZ::GP::DETAIL {

namespace {

// The user's time locale for the duration of one call; falls back to the C
// locale when the environment names one that is not installed.
class TimeLocale {
public:
    TimeLocale()
    {
        // newlocale leaves the process's global locale alone. LC_CTYPE is included because it
        // decides the codeset that format asks for later.
        m_locale = ::newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
        if (m_locale == static_cast<locale_t>(0))
            m_locale = ::newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }
    ~TimeLocale()
    {
        if (m_locale != static_cast<locale_t>(0))
            ::freelocale(m_locale);
    }
    // A copy would free the same locale_t twice.
    TimeLocale(const TimeLocale&) = delete;
    TimeLocale& operator=(const TimeLocale&) = delete;
    locale_t get() const { return m_locale; }

private:
    locale_t m_locale;
};

bool isAscii(const std::string& s)
{
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

bool DateTimeImplPosix::format(const std::tm& fields, eStyle style, std::string& macRoman)
{
    TimeLocale locale;
    if (locale.get() == static_cast<locale_t>(0))
        return false;
    const char* pattern = style == eDate ? "%x" : style == eTime ? "%X" : "%x %X";
    char buffer[256];
    const size_t length = ::strftime_l(buffer, sizeof buffer, pattern, &fields, locale.get());
    // Zero means the text did not fit the buffer or came out empty; the buffer's content is then
    // not usable.
    if (length == 0)
        return false;
    const std::string text(buffer, length);
    if (isAscii(text)) {
        macRoman = text;
        return true;
    }
    // Only UTF-8 locales can be converted; the text must survive the trip.
    const char* codeset = ::nl_langinfo_l(CODESET, locale.get());
    if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0)
        return false;
    // Converting back and comparing detects characters that Mac Roman cannot hold.
    std::string converted = makeString(text, eStringEncodingMacRoman);
    if (makePlatformString(converted, eStringEncodingMacRoman) != text)
        return false;
    macRoman = std::move(converted);
    return true;
}

bool DateTimeImplPosix::toLocalFields(int64_t utcSeconds, std::tm& local)
{
    const std::time_t t = static_cast<std::time_t>(utcSeconds);
    ::tzset(); // follow changes of TZ
    return ::localtime_r(&t, &local) != nullptr;
}

bool DateTimeImplPosix::fromLocalFields(const std::tm& local, int64_t& utcSeconds)
{
    // mktime normalizes the fields it is given, so it works on a copy.
    std::tm fields = local;
    fields.tm_isdst = -1;
    // -1 is also a valid result, one second before 1970 began, so errno is cleared first to tell
    // that from a failure.
    errno = 0;
    const std::time_t t = ::mktime(&fields);
    if (t == static_cast<std::time_t>(-1) && errno != 0)
        return false;
    utcSeconds = static_cast<int64_t>(t);
    return true;
}

} // namespace QZ::GP::DETAIL
