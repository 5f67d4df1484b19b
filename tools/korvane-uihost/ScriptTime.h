// The script's time in korvane-uihost's last round: the script clock's
// time since the round began, less the rounds the host held the script in
// while the plug-in's own threads finished what a step asked of them (a
// program change's load, a search, a foot switch's way). Held rounds run like any other (idle calls,
// audio, real time), but no step comes due in them, so the steps after a
// hold meet the plug-in's work done however long it took on a busy
// machine; the level lines of held rounds are stamped at the hold's start.
#pragma once

#include <vector>

namespace korvane_tools {

class ScriptTime {
public:
    // A round of the clock from the script clock's time `clock` (since the
    // round began) to clock + length, held or not.
    void addRound(double clock, double length, bool held);
    // The script's time at the end of the rounds added.
    double now() const { return m_now; }
    // The script's time of a time on the clock within the rounds added.
    double at(double clock) const;

private:
    struct Hold {
        double from; // on the clock
        double to;
    };
    std::vector<Hold> m_holds;
    double m_now = 0.0;
};

} // namespace korvane_tools
