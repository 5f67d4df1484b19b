#include "dsp/src/NumberText_DSP.h"

#include <cstdio>
#include <locale.h>

namespace QZ::DSP {

namespace {

// Made once and kept for the life of the process; null if it cannot be made
// (the thread's own locale is used then).
locale_t cNumbers()
{
    static const locale_t s_cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    return s_cLocale;
}

// printf follows the calling thread's locale: switch this thread to the "C"
// number format while it lives.
class tCNumbersScope {
public:
    tCNumbersScope() : m_previous(cNumbers() != locale_t(0) ? uselocale(cNumbers()) : locale_t(0)) {}
    ~tCNumbersScope()
    {
        if (m_previous != locale_t(0))
            uselocale(m_previous);
    }
    tCNumbersScope(const tCNumbersScope&) = delete;
    tCNumbersScope& operator=(const tCNumbersScope&) = delete;

private:
    locale_t m_previous;
};

} // namespace

void formatNumber(std::string& text, const char* fmt, double value)
{
    char buffer[64];
    {
        const tCNumbersScope scope;
        std::snprintf(buffer, sizeof buffer, fmt, value);
    }
    text = buffer;
}

} // namespace QZ::DSP
