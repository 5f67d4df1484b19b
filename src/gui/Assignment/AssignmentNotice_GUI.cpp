/*
 * Keeps one shared list of listeners, each tied to one database, behind a single mutex. A notice
 * runs its callbacks with the mutex held, so unsubscribe waits for a running notice and none
 * reaches the listener afterwards. The farewell to a database calls its listeners only after the
 * mutex is released.
 */
#include "src/gui/Assignment/AssignmentNotice_GUI.h"

#include <algorithm>

namespace QZ::VANE::GUI {

std::mutex& AssignmentNotice::lock()
{
    static std::mutex s_lock;
    return s_lock;
}

// The reference is unguarded, so callers must hold lock() for as long as they use it.
std::vector<AssignmentNotice::Entry>& AssignmentNotice::entries()
{
    static std::vector<Entry> s_entries;
    return s_entries;
}

void AssignmentNotice::subscribe(const QZ::VANE::DB::Database* database, AssignmentNoticeListener* listener)
{
    std::lock_guard<std::mutex> guard(lock());
    auto& all = entries();
    auto found = std::find_if(all.begin(), all.end(), [&](const Entry& e) { return e.listener == listener; });
    // Moving the existing entry keeps one entry per listener, so a notice reaches it once.
    if (found != all.end())
        found->database = database;
    else
        all.push_back({database, listener});
}

void AssignmentNotice::unsubscribe(AssignmentNoticeListener* listener)
{
    std::lock_guard<std::mutex> guard(lock());
    auto& all = entries();
    all.erase(std::remove_if(all.begin(), all.end(), [&](const Entry& e) { return e.listener == listener; }),
              all.end());
}

void AssignmentNotice::notify(const QZ::VANE::DB::Database* database)
{
    // The mutex is not recursive: onAssignmentNotice must not subscribe, unsubscribe or notify, or
    // it would deadlock.
    std::lock_guard<std::mutex> guard(lock());
    for (const Entry& e : entries())
        if (e.database == database)
            e.listener->onAssignmentNotice();
}

void AssignmentNotice::forgetDatabase(const QZ::VANE::DB::Database* database)
{
    std::vector<AssignmentNoticeListener*> leaving;
    {
        std::lock_guard<std::mutex> guard(lock());
        auto& all = entries();
        for (const Entry& e : all)
            if (e.database == database)
                leaving.push_back(e.listener);
        all.erase(std::remove_if(all.begin(), all.end(), [&](const Entry& e) { return e.database == database; }),
                  all.end());
    }
    // The entries are already gone and the mutex is free, so onDatabaseGone may itself call
    // unsubscribe.
    for (AssignmentNoticeListener* listener : leaving)
        listener->onDatabaseGone();
}

size_t AssignmentNotice::countFor(const QZ::VANE::DB::Database* database)
{
    std::lock_guard<std::mutex> guard(lock());
    return size_t(std::count_if(entries().begin(), entries().end(),
                                [&](const Entry& e) { return e.database == database; }));
}

} // namespace QZ::VANE::GUI
