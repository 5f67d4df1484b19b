// Files that a saved state names, kept in the host's own session, and the
// host's log, where the messages about them go too.
//
// A host may offer each instance a folder of its session for new files and,
// while it saves or restores the instance's state, a mapping between the
// absolute paths the plug-in works with and the session's own (abstract)
// paths. A file made there travels with the session (to another folder,
// user or machine) and is removed by the host's own rules; a state names it
// by its abstract path. A host that offers neither leaves the plug-in's
// files in its per-user folders, named by absolute paths.
//
// How product code uses it (see docs/tape-decks.md):
//  - Reach an instance's session files through its database
//    (DB::Database::getSessionFiles: the audio class's host interface). A
//    database that has no audio class of its own (the staging database a
//    restore reads into first) reaches those of the host call running on
//    its thread (ofStateCall).
//  - A file a state will name: hasSessionFolder(), then makePath(name) and
//    create the file there exclusively; without a session folder, make it in
//    the per-user folders as before (DB::TempFileManager makes both kinds of
//    names). makePath may be called on any thread but the audio thread.
//  - Saving: write the file's absolute path as before and beside it
//    abstractPath(absolute) of an existing file (empty when the save is not
//    the host's or the host maps no paths). Restoring: absolutePath(abstract)
//    of a non-empty abstract path; without an answer the absolute path the
//    state holds.
//  - Files written for the state itself (the Loop Machine's loop files):
//    only when inHostSave() is true, which holds on the thread running the
//    host's state save and nowhere else: an undo snapshot, an A/B compare,
//    a preset store or a rack file save write none.
//  - The user's settings file (inUserSettings()) names no such file and
//    opens none.
#pragma once

#include <set>
#include <string>

namespace QZ::AB {

class InterfaceBase;

class SessionFiles {
public:
    virtual ~SessionFiles() = default;

    // The session files of a host interface; null when its host offers
    // none (no LV2 host, a test's interface).
    static SessionFiles* of(InterfaceBase* host);
    // The session files of the instance whose host state call (save or
    // restore) runs on the calling thread; null outside one.
    static SessionFiles* ofStateCall();

    // While it lives, the calling thread runs a host state call of files
    // (null: a call of no session files).
    class StateCall {
    public:
        explicit StateCall(SessionFiles* files);
        ~StateCall();
        StateCall(const StateCall&) = delete;
        StateCall& operator=(const StateCall&) = delete;

    private:
        SessionFiles* m_pPrevious;
        std::set<std::string>* m_pPreviousTold;
        std::set<std::string> m_aTold; // tellOncePerCall's
    };
    // Whether the user is to be told of what (a missing file of the state,
    // by name) now: once in the host state call running on the calling
    // thread, which reads a restored state twice (a trial load, then the
    // real one); every time outside one. Each restore tells again.
    static bool tellOncePerCall(const std::string& what);

    // While one lives, the calling thread saves or reads the user's own
    // settings that outlive every session (the fixed-components file a new
    // instance starts from): they name no file that belongs to a session (no
    // take, no loop file), and a file that older settings name is not
    // opened.
    class UserSettings {
    public:
        UserSettings();
        ~UserSettings();
        UserSettings(const UserSettings&) = delete;
        UserSettings& operator=(const UserSettings&) = delete;
    };
    static bool inUserSettings();

    // The host offers a folder of its session for new files.
    virtual bool hasSessionFolder() const = 0;
    // The absolute path of a new file named name (a file name, no folders)
    // in the session; empty without a session folder. The file is not
    // made, and the path may name an existing file: create it exclusively.
    virtual std::string makePath(const std::string& name) = 0;
    // The calling thread runs the host's save (restore) of the state.
    virtual bool inHostSave() const = 0;
    virtual bool inHostRestore() const = 0;
    // On the thread of the host's save: the session's path for an existing
    // file; on the thread of its restore: the absolute path for the
    // session's path. Empty anywhere else (another thread, a restore asked
    // for a session's path, a save for an absolute one), or when the host
    // maps no paths: callers may ask whatever save or load they run in.
    virtual std::string abstractPath(const std::string& absolute) = 0;
    virtual std::string absolutePath(const std::string& abstract) = 0;

    // ---- the host's log (LV2's log:log), where a host keeps what its
    // plug-ins tell the user about the session
    enum class eLogType { eWarning, eError };
    // Writes one line there; false when the host offers no log. Any thread
    // but the audio thread.
    virtual bool logToHost(eLogType type, const std::string& line) = 0;
};

} // namespace QZ::AB
