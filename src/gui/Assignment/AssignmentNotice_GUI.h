// The change notice of controller assignments for the assignment editors.
// The controller layer and the remote-control database report every change
// of their lists and assignments through the UI database's
// onControllerAssignmentChanged, from any thread; the UI database passes it
// here, and every editor subscribed for that database schedules its
// refresh for its next timer tick. An editor subscribes once and leaves
// when it is destroyed, so the notice never reaches a destroyed editor.
#pragma once

#include <mutex>
#include <vector>

namespace QZ::VANE::DB {
class Database;
}

namespace QZ::VANE::GUI {

class AssignmentNoticeListener {
public:
    // Any thread: only sets flags.
    virtual void onAssignmentNotice() = 0;
    // Main thread: the database goes away; the listener lets go of it.
    virtual void onDatabaseGone() = 0;

protected:
    ~AssignmentNoticeListener() = default;
};

class AssignmentNotice {
public:
    // A listener subscribes for one database at a time; subscribing again
    // moves it.
    static void subscribe(const QZ::VANE::DB::Database* database, AssignmentNoticeListener* listener);
    static void unsubscribe(AssignmentNoticeListener* listener);
    // Tells every listener of the database. Any thread.
    static void notify(const QZ::VANE::DB::Database* database);
    static size_t countFor(const QZ::VANE::DB::Database* database);
    // The database is about to go: its listeners let go of it and leave.
    static void forgetDatabase(const QZ::VANE::DB::Database* database);

private:
    struct Entry {
        const QZ::VANE::DB::Database* database;
        AssignmentNoticeListener* listener;
    };
    static std::mutex& lock();
    static std::vector<Entry>& entries();
};

} // namespace QZ::VANE::GUI
