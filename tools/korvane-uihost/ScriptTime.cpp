/*
 * Maps clock times to script times by subtracting the held time before them.
 */
#include "tools/korvane-uihost/ScriptTime.h"

namespace korvane_tools {

void ScriptTime::addRound(double clock, double length, bool held)
{
    if (held)
        m_holds.push_back({clock, clock + length});
    else
        m_now += length;
}

double ScriptTime::at(double clock) const
{
    double held = 0.0;
    // With one hold from 1.0 to 1.5, clock 1.2 gives 1.0 and clock 2.0 gives 1.5.
    for (const Hold& hold : m_holds) {
        if (clock < hold.from)
            break;
        if (clock < hold.to)
            return hold.from - held;
        held += hold.to - hold.from;
    }
    return clock - held;
}

} // namespace korvane_tools
