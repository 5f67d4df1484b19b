// Names for temporary files, one folder per process, and their clean-up.
//
// The shared temporary folder is the preference "TempDir", else "Temp"
// inside "InstallDir", when that folder exists and can be written (the
// manager never makes a folder a preference names: PathPreference_DB.h;
// a refused preference is reported once), else (no host install sets
// either) the private folder "korvane-<uid>", mode 0700, in the system's
// temporary folder ($TMPDIR, else /tmp). Each process works in its own subfolder of it,
// "<pid>-<start>" (the process id and its start time in clock ticks, so a
// reused id never names an older folder), with its own log "logfile.tmp"
// and a "lock" file the process holds locked while it runs. The subfolder is
// made with the first temporary name the process needs, so a process that
// needs none (a render) makes none and leaves none when it is interrupted.
//
// Every temporary name handed out is recorded in the process's log; when the
// plug-in library shuts down, every recorded file that still exists is
// deleted, then the log and the process's folder. Another process loading and
// freeing the plug-in meanwhile touches none of it. At start-up the manager
// sweeps the folders of processes that no longer run: a folder is removed only
// when its process id is gone or belongs to a later process, its lock is free
// (a lock that is no regular file keeps it) and nothing in it changed for
// kSweepAgeSeconds; the sweep deletes the files with the manager's names in
// it and never reads its log, and looks at no more than kMaxSweepEntries
// entries of a folder.
//
// Takes a saved state may name are made in the host's session when the host
// offers a session folder (getSessionFileName: the session owns them, the
// manager neither logs nor deletes them), else in the lasting folder
// ("Quazar/Korvane/Recordings" in $XDG_DATA_HOME): such a name is deleted at
// shutdown like a temporary one unless a saved state named it (keepFile);
// kept files are never deleted by the manager, and the sweep never touches
// the lasting folder.
//
// A name is handed out only once its file has been created exclusively, so
// two callers (or processes) never get the same file. The clean-up deletes
// only files whose real path lies directly in the process's folder (or, for
// lasting names this process handed out, in the lasting folder) and whose
// names have the form the manager gives; the log is outside data and never
// leads it elsewhere.
//
// Static state only; serves all plug-in instances of the process. The
// application module calls init and deInit; the tape decks and the loop
// machine ask for names on their workers and the host's threads, so the
// lasting names and the kept set are guarded by a mutex.
#pragma once

#include "gp/src/Files/FileName_GP.h"

namespace QZ::AB {
class SessionFiles;
}

#include <ctime>
#include <functional>
#include <string>

namespace QZ::VANE::DB {

class TempFileManager {
public:
    using TimeSource = std::time_t (*)(std::time_t*);

    // Longest log line read back; a longer one ends the reading of the log.
    static constexpr int kMaxLogLine = 1022;
    // The most lines of this process's log read back at shutdown, and the
    // most entries of a dead process's folder the sweep looks at (a fuller
    // folder stays).
    static constexpr long kMaxLogLines = 10000;
    static constexpr long kMaxSweepEntries = 10000;
    // How long a dead process's folder rests untouched before it is swept.
    static constexpr long kSweepAgeSeconds = 3600;
    static constexpr const char* kLastingSubfolder = "Quazar/Korvane/Recordings";

    // Chooses (and, the private one, creates) the shared temporary folder,
    // then sweeps the folders of processes that no longer run; initialised
    // when the shared folder is usable. This process's folder in it is made
    // with the first temporary name handed out. Seeds the random generator.
    static void init();
    // Deletes the logged files, the log and the process's folder, and the
    // lasting names handed out that no saved state kept; then uninitialised.
    static void deInit();
    static bool isInitialized() { return m_bInit; }
    // This process's folder (where the temporary names are made); empty
    // until the first name made it.
    static const QZ::GP::FileName& getPath() { return m_aPath; }
    // The shared folder that holds every process's folder.
    static const QZ::GP::FileName& getSharedPath() { return m_aSharedPath; }
    // The name of this process's folder: "<pid>-<start>".
    static std::string processFolderName();
    // Removes the folders of processes that no longer run (see above).
    static void sweepDeadProcesses();

    // A new file with a random name body ("%d%d%d%d" of three random numbers
    // and the time); logged. Empty name when uninitialised or no file could
    // be created.
    static QZ::GP::FileName getTempFileNameFast(const char* extension, const QZ::GP::FileTypeHandle& type);
    // A new file named prefix, a blank, and the local date and time
    // ("Jun 30 21-49-08"), with " - 2", " - 3" ... when taken; logged.
    static QZ::GP::FileName getTempFileName(const char* prefix, const char* extension,
                                            const QZ::GP::FileTypeHandle& type);
    // A new file in the lasting folder named as getTempFileName names it;
    // deleted at shutdown unless keepFile is called for it. Falls back to
    // getTempFileName when the lasting folder cannot be made.
    static QZ::GP::FileName getLastingFileName(const char* prefix, const char* extension,
                                               const QZ::GP::FileTypeHandle& type);
    // A new file in the host's session (SessionFiles::makePath) named as
    // getTempFileName names it; the session owns it. Empty when the host
    // offers no session folder or no file could be made there.
    static QZ::GP::FileName getSessionFileName(QZ::AB::SessionFiles& files, const char* prefix,
                                               const char* extension, const QZ::GP::FileTypeHandle& type);
    // A saved state names the file: the manager never deletes it.
    static void keepFile(const QZ::GP::FileName& name);
    // The lasting folder (POSIX path); empty when there is no data folder.
    static std::string lastingFolder();
    // Deletes the file when the name is a file name and the file exists.
    static void freeFile(const QZ::GP::FileName& name);
    static bool hasLoggedFiles();
    static void removeLoggedFiles();
    // The log file's name when initialised and the folder exists; otherwise
    // the name is left unchanged.
    static void getLogFileName(QZ::GP::FileName& name);
    static void logFile(const QZ::GP::FileName& name);
    // Makes the missing levels of the folder, only below the plug-in's own
    // per-user folders.
    static void makeSurePathExisits();

    // The file type of the log ('Temp Data'); registered by the application
    // module with the product's file types.
    static void setLogFileType(const QZ::GP::FileTypeHandle& type) { s_hLogFileType = type; }
    // The body getTempFileName starts from for a time: the prefix, a blank,
    // and characters 4 to 18 of ctime's text with ':' replaced by '-'.
    static std::string makeTimedBody(const char* prefix, std::time_t time);
    // Whether a file name has a form that the manager hands out.
    static bool isGeneratedName(const std::string& fileName);
    // The clock used for names (tests fix it); null restores the real one.
    static void setTimeSource(TimeSource source) { s_pTimeSource = source ? source : &std::time; }

private:
    static std::time_t now() { return s_pTimeSource(nullptr); }
    // Creates the file exclusively; false when it exists or cannot be made.
    static bool createExclusively(const QZ::GP::FileName& name);
    // Tries the bodies makeBody(1), makeBody(2) ... until a file can be
    // created exclusively; logs and returns that name (empty when none).
    static QZ::GP::FileName claimFreeName(const std::function<std::string(int)>& makeBody, int tries,
                                          const char* extension, const QZ::GP::FileTypeHandle& type);
    // Tries the timed bodies of prefix (" - 2", " - 3" ... when taken) at
    // the paths pathOf gives for each file name until one can be created
    // exclusively; empty when none.
    static QZ::GP::FileName claimTimedName(const std::function<std::string(const std::string&)>& pathOf,
                                           const char* prefix, const char* extension,
                                           const QZ::GP::FileTypeHandle& type);
    static QZ::GP::FileName nameInFolder(const std::string& body, const char* extension,
                                         const QZ::GP::FileTypeHandle& type);
    static bool folderExists();
    // Deletes the files the log in folder names that lie directly in it,
    // then the log.
    static void removeLoggedFilesIn(const std::string& folder);
    // Deletes the log and the regular files with the manager's names
    // directly in a dead process's folder.
    static void removeGeneratedFilesIn(const std::string& folder);
    // Makes and locks this process's folder in the shared one.
    static bool claimProcessFolder();
    // This process's folder, made at the first temporary name; false when
    // it cannot be made.
    static bool haveProcessFolder();
    static void releaseProcessFolder();
    // Whether the process's folder is this process's: a child forked after
    // init inherits the parent's names but must not delete its files.
    static bool ownsFolder();
    static void removeUnkeptLastingFiles();

    static bool m_bInit;
    static QZ::GP::FileName m_aPath;
    static QZ::GP::FileName m_aSharedPath;
    static int s_iLockFd;
    static long s_iOwnerPid;
    static QZ::GP::FileTypeHandle s_hLogFileType;
    static TimeSource s_pTimeSource;
};

} // namespace QZ::VANE::DB
