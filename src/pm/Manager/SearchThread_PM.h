// One search over all banks on its own thread: starts when constructed,
// walks the bank list inside the transaction "do search" (holding the undo
// buffer's lock, so no bank changes under it), appends copies of the
// matching presets to the result and marks it finished, also after a stop.
// Its owner stops, closes and deletes it.
#pragma once

#include "gp/src/Common/ThreadGuard_GP.h"
#include "gp/src/Common/Thread_GP.h"

#include <atomic>

namespace QZ::PM::MGR {

class SearchResult;

class SearchThread : public QZ::GP::Thread {
public:
    explicit SearchThread(SearchResult& result);
    // Stops the walk when it still runs.
    ~SearchThread() override;

    void run() override;
    // Sets the stop flag and waits for the thread's end; what was found
    // stays in the result.
    void stopSearch();
    // Releases the thread handle.
    void close();

private:
    // The walk; what it found before a failure stays in the result.
    void search();

    SearchResult& m_aResult;
    std::atomic<bool> m_bStop{false};
    QZ::GP::ThreadGuard m_aGuard{"a preset search"};
};

} // namespace QZ::PM::MGR
