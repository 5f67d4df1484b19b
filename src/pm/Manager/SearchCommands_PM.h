// The two changes of a search result. The result does not log into the
// undo buffer, so each is performed at once and dropped; the copies move
// between the result and the command.
#pragma once

#include "src/pm/Undo/UndoCommand_PM.h"

#include <list>

namespace QZ::PM::MGR {

class Preset;
class SearchResult;

// Stores its copy under the next key; undone, it takes the last key out and
// frees the copy when the history drops it.
class AppendResult : public QZ::PM::UndoCommand {
public:
    AppendResult(SearchResult* result, Preset* copy) : m_pResult(result), m_pCopy(copy) {}
    bool traverseCommand(bool forward, eCommand what) override;
    bool implDeInit() override;

private:
    SearchResult* m_pResult;
    Preset* m_pCopy;
};

// Takes every copy out of the result (in key order); frees them when the
// history drops the command done.
class ClearResult : public QZ::PM::UndoCommand {
public:
    explicit ClearResult(SearchResult* result) : m_pResult(result) {}
    bool traverseCommand(bool forward, eCommand what) override;
    bool implDeInit() override;

private:
    SearchResult* m_pResult;
    std::list<Preset*> m_aPresets;
};

} // namespace QZ::PM::MGR
