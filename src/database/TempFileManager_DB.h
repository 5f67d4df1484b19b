// Names for temporary files in one temporary folder, and their clean-up.
//
// Every name handed out is recorded in a log file in that folder; when the
// plug-in library shuts down, every recorded file that still exists is
// deleted, then the log. Files that a crash left behind go at the next
// regular shutdown, since the log survives and new names are appended.
//
// The folder is the preference "TempDir", else "Temp" inside "InstallDir",
// else (no host install sets either) the private folder "korvane-<uid>",
// mode 0700, in the system's temporary folder ($TMPDIR, else /tmp).
// A name is handed out only once its file has been created exclusively, so
// two callers (or processes) never get the same file. The clean-up deletes
// only files whose real path lies directly in the temporary folder and whose
// names have the form the manager gives; the log is outside data and never
// leads it elsewhere.
//
// Static state only; serves all plug-in instances of the process. The
// operations take no lock: the application module calls init and deInit,
// the tape decks and the loop machine ask for names.
#pragma once

#include "gp/src/Files/FileName_GP.h"

#include <ctime>
#include <functional>
#include <string>

namespace QZ::VANE::DB {

class TempFileManager {
public:
    using TimeSource = std::time_t (*)(std::time_t*);

    // Longest log line read back; a longer one ends the reading of the log.
    static constexpr int kMaxLogLine = 1022;

    // Chooses and creates the temporary folder; initialised when it names a
    // usable folder. Seeds the random generator.
    static void init();
    // Deletes the logged files and the log, then uninitialised.
    static void deInit();
    static bool isInitialized() { return m_bInit; }
    static const QZ::GP::FileName& getPath() { return m_aPath; }

    // A new file with a random name body ("%d%d%d%d" of three random numbers
    // and the time); logged. Empty name when uninitialised or no file could
    // be created.
    static QZ::GP::FileName getTempFileNameFast(const char* extension, const QZ::GP::FileTypeHandle& type);
    // A new file named prefix, a blank, and the local date and time
    // ("Jun 30 21-49-08"), with " - 2", " - 3" ... when taken; logged.
    static QZ::GP::FileName getTempFileName(const char* prefix, const char* extension,
                                            const QZ::GP::FileTypeHandle& type);
    // Deletes the file when the name is a file name and the file exists.
    static void freeFile(const QZ::GP::FileName& name);
    static bool hasLoggedFiles();
    static void removeLoggedFiles();
    // The log file's name when initialised and the folder exists; otherwise
    // the name is left unchanged.
    static void getLogFileName(QZ::GP::FileName& name);
    static void logFile(const QZ::GP::FileName& name);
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
    static QZ::GP::FileName nameInFolder(const std::string& body, const char* extension,
                                         const QZ::GP::FileTypeHandle& type);
    static bool folderExists();

    static bool m_bInit;
    static QZ::GP::FileName m_aPath;
    static QZ::GP::FileTypeHandle s_hLogFileType;
    static TimeSource s_pTimeSource;
};

} // namespace QZ::VANE::DB
