// The file chooser without a display: it answers from a script that whoever
// drives the program (tests, tools) queued beforehand, one step per run. A
// step may pick another menu entry, move to a folder and pick a listed
// object by name (open), type a name (save) or choose the folder itself;
// with no step queued, or a name the list does not hold, the run is
// cancelled. Each run keeps what it was asked and what it listed.
#pragma once

#include "uia/src/Services/FileChooser_UIA.h"

#include <deque>

namespace QZ::UIA::DETAIL {

class FileChooserHeadless : public FileChooser {
public:
    struct tStep {
        bool cancel = false;
        int32_t typeEntry = -2; // the menu entry to choose; -1 the all-files item; -2 keep
        std::string folder;     // POSIX; empty: where the chooser starts
        std::string name;       // Mac Roman; empty for a folder run: the folder itself
    };

    static FileChooserHeadless& instance();

    void push(const tStep& step) { m_steps.push_back(step); }
    void clear();
    const tRequest& getLastRequest() const { return m_lastRequest; }
    const std::vector<tEntry>& getLastListing() const { return m_lastListing; }

    bool run(const tRequest& request, tAnswer& answer) override;

private:
    std::deque<tStep> m_steps;
    tRequest m_lastRequest;
    std::vector<tEntry> m_lastListing;
};

} // namespace QZ::UIA::DETAIL
