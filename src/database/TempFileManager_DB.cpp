#include "src/database/TempFileManager_DB.h"

#include "ab/src/SessionFiles_AB.h"

#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Files/FileManager_GP.h"
#include "platform/files/FileIOPosix.h"
#include "platform/files/StandardFoldersPosix.h"
#include "src/database/PathPreference_DB.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QZ::VANE::DB {

using QZ::GP::FileManager;
using QZ::GP::FileName;
using QZ::GP::FileTypeHandle;
using QZ::GP::Registry;

bool TempFileManager::m_bInit = false;
FileName TempFileManager::m_aPath;
FileName TempFileManager::m_aSharedPath;
int TempFileManager::s_iLockFd = -1;
long TempFileManager::s_iOwnerPid = 0;
FileTypeHandle TempFileManager::s_hLogFileType;
TempFileManager::TimeSource TempFileManager::s_pTimeSource = &std::time;

namespace {

constexpr char kSep = FileName::cDIR_SEPERATOR;

// The folder's real path, or empty when it cannot be resolved.
std::filesystem::path realPath(const std::string& posixPath)
{
    std::error_code ec;
    auto p = std::filesystem::canonical(posixPath, ec);
    return ec ? std::filesystem::path() : p;
}

// The user's private folder "korvane-<uid>" in the system's temporary folder,
// created with mode 0700. Refused (empty) when something else already holds
// the name: a link, a file, or a folder of another user or open to others,
// since another user on a shared /tmp could then read or replace recordings.
std::string privateTemporaryFolder()
{
    const std::string tmp = QZ::GP::StandardFoldersPosix::find(QZ::GP::StandardFoldersPosix::eTemporary);
    if (tmp.empty())
        return {};
    const std::string folder = tmp + "/korvane-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & 077) != 0)
        return {};
    return folder;
}

// The lasting names this process handed out, and those a saved state named.
// The host's save and the decks' workers reach them at once.
std::mutex s_lastingLock;
// Each with the process that made it: a forked child deletes none of them.
std::vector<std::pair<long, std::string>> s_lastingNames;
std::set<std::string> s_keptNames;

// A process's start time in clock ticks since boot (field 22 of
// /proc/<pid>/stat); -1 when the process does not exist or cannot be read.
long long processStartTicks(long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return -1;
    // The command name (field 2) is in parentheses and may hold anything.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22)
            return std::atoll(field.c_str());
    }
    return -1;
}

// "<pid>-<start>" folder names, split; false for any other name.
bool parseProcessFolder(const std::string& name, long& pid, long long& start)
{
    const size_t dash = name.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == name.size() || dash > 10 || name.size() - dash > 21)
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (i != dash && (name[i] < '0' || name[i] > '9'))
            return false;
    pid = std::atol(name.substr(0, dash).c_str());
    start = std::atoll(name.substr(dash + 1).c_str());
    return pid > 0;
}

bool processRuns(long pid, long long start)
{
    const long long now = processStartTicks(pid);
    if (now >= 0)
        return now == start;
    // Without /proc: any process of that id counts as the one that made it.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Opens a folder's lock file without waiting (a pipe or a device named
// "lock" would block an open forever) and without following a link; -1 for
// anything but a regular file.
int openLockFile(const std::string& folder, int flags)
{
    const int fd = ::open((folder + "/lock").c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the folder's lock is held by another process (it is running,
// whatever its id says in this process's view), or is something else than
// a lock file of the manager's: such a folder is left alone.
bool lockHeld(const std::string& folder)
{
    struct stat st {};
    if (::lstat((folder + "/lock").c_str(), &st) != 0)
        return false;
    const int fd = openLockFile(folder, O_RDONLY);
    if (fd < 0)
        return true;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// The newest change time of the folder and the entries directly in it (of
// at most kMaxSweepEntries entries: a folder holding more is newer).
std::time_t newestChange(const std::string& folder)
{
    struct stat st {};
    std::time_t newest = ::lstat(folder.c_str(), &st) == 0 ? st.st_mtime : 0;
    std::error_code ec;
    long entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (++entries > TempFileManager::kMaxSweepEntries)
            return std::numeric_limits<std::time_t>::max();
        if (::lstat(entry.path().c_str(), &st) == 0 && st.st_mtime > newest)
            newest = st.st_mtime;
    }
    return newest;
}

bool ownFolder(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// A folder's POSIX path without the closing separator.
std::string posixFolder(const FileName& folder)
{
    std::string path = folder.getSystemPath(false);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool makeFolders(const std::string& path)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return !ec && std::filesystem::is_directory(path, ec);
}

} // namespace

// ---------------------------------------------------------------- lifecycle

namespace {

// The shared folder a preference names (POSIX): "TempDir" itself, else
// "Temp" in "InstallDir". Only an existing, writable folder serves; one that
// is not there is never made (it may lie anywhere: in the plug-in's bundle,
// under /dev). A refused value is reported once. Empty when neither is set
// or the one set is refused.
std::string preferredSharedFolder(const std::function<std::string()>& fallback)
{
    struct tChoice {
        const char* key;
        const char* below;
    };
    for (const tChoice& choice : {tChoice{"TempDir", ""}, tChoice{"InstallDir", "/Temp"}}) {
        std::string value;
        Registry::get(choice.key, "", value, Registry::eGetApplicationThenShared);
        if (value.empty())
            continue;
        std::string folder = PathPreference::systemPathOf(value + (value.back() == kSep ? "" : std::string(1, kSep)));
        if (!folder.empty())
            folder += choice.below;
        std::string reason = "it names no folder";
        if (!folder.empty() && PathPreference::isUsableFolder(folder, &reason))
            return folder;
        const std::string instead = fallback();
        PathPreference::reportRefused(choice.key, value, *choice.below ? "folder \"Temp\"" : "folder", reason,
                                      instead.empty() ? std::string("no temporary folder") : instead);
        return std::string();
    }
    return std::string();
}

} // namespace

void TempFileManager::init()
{
    releaseProcessFolder();
    m_aPath = FileName();
    // No usable preference (no host install sets either): a private folder
    // in the system's temporary folder serves, so recordings work in any host.
    std::string folder = preferredSharedFolder(&privateTemporaryFolder);
    if (folder.empty())
        folder = privateTemporaryFolder();
    m_aSharedPath = FileName();
    if (!folder.empty())
        m_aSharedPath.setFullFromSystemPath(folder + "/");
    // A folder that maps to no place in the file system is not usable. This
    // process's own folder (m_aPath) is made with its first temporary name:
    // a process that never needs one (a render) leaves nothing behind,
    // however it ends.
    m_bInit = m_aSharedPath.isDirectory() && !m_aSharedPath.getSystemPath(false).empty();
    if (m_bInit)
        sweepDeadProcesses();
    std::srand(static_cast<unsigned>(now()));
}

bool TempFileManager::haveProcessFolder()
{
    static std::mutex s_claimLock;
    const std::lock_guard<std::mutex> lock(s_claimLock);
    return s_iLockFd >= 0 || claimProcessFolder();
}

void TempFileManager::deInit()
{
    removeLoggedFiles();
    removeUnkeptLastingFiles();
    releaseProcessFolder();
    m_bInit = false;
}

std::string TempFileManager::processFolderName()
{
    const long pid = static_cast<long>(::getpid());
    return std::to_string(pid) + "-" + std::to_string(std::max(0LL, processStartTicks(pid)));
}

bool TempFileManager::claimProcessFolder()
{
    const std::string folder = posixFolder(m_aSharedPath) + "/" + processFolderName();
    if ((::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) || !ownFolder(folder))
        return false;
    const int fd = openLockFile(folder, O_RDWR | O_CREAT);
    if (fd < 0)
        return false;
    // The lock tells every other process that this folder is alive; the
    // kernel drops it when the process ends, however it ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    s_iLockFd = fd;
    s_iOwnerPid = static_cast<long>(::getpid());
    m_aPath.setFullFromSystemPath(folder + "/");
    return true;
}

void TempFileManager::releaseProcessFolder()
{
    if (s_iLockFd < 0)
        return;
    ::close(s_iLockFd);
    s_iLockFd = -1;
    if (!ownsFolder())
        return; // a forked child leaves its parent's folder alone
    const std::string folder = posixFolder(m_aPath);
    ::unlink((folder + "/lock").c_str());
    ::rmdir(folder.c_str()); // only when nothing else is left in it
}

bool TempFileManager::ownsFolder() { return s_iOwnerPid == static_cast<long>(::getpid()); }

void TempFileManager::sweepDeadProcesses()
{
    const std::string shared = posixFolder(m_aSharedPath);
    if (shared.empty())
        return;
    const std::string own = processFolderName();
    const std::time_t restedBefore = now() - kSweepAgeSeconds;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(shared, ec)) {
        const std::string name = entry.path().filename().string();
        long pid = 0;
        long long start = 0;
        const std::string folder = entry.path().string();
        if (name == own || !parseProcessFolder(name, pid, start) || !ownFolder(folder))
            continue;
        if (processRuns(pid, start) || lockHeld(folder) || newestChange(folder) > restedBefore)
            continue;
        // newestChange has seen at most kMaxSweepEntries entries in it.
        removeGeneratedFilesIn(folder);
        ::unlink((folder + "/lock").c_str());
        ::rmdir(folder.c_str());
    }
}

void TempFileManager::makeSurePathExisits()
{
    // Only below the plug-in's own per-user folders (docs/tape-decks.md).
    PathPreference::makeOwnFolders(posixFolder(m_aPath));
}

bool TempFileManager::folderExists()
{
    return m_bInit && m_aPath.isDirectory() && FileManager::existsDir(m_aPath);
}

// ------------------------------------------------------------------- names

FileName TempFileManager::nameInFolder(const std::string& body, const char* extension, const FileTypeHandle& type)
{
    FileName name;
    name.setPath(m_aPath.getPath());
    name.setNameBody(body);
    if (extension && *extension)
        name.setNameExt(extension, false);
    name.setType(type);
    return name;
}

bool TempFileManager::createExclusively(const FileName& name)
{
    const std::string path = name.isFile() ? name.getSystemPath(false) : std::string();
    if (path.empty()) {
        errno = EINVAL; // not a name that can be tried again with another body
        return false;
    }
    // Exclusive creation: fails with EEXIST when anything, even a link, is there.
    return QZ::GP::FileIOPosix::createEmpty(path);
}

FileName TempFileManager::claimFreeName(const std::function<std::string(int)>& makeBody, int tries,
                                        const char* extension, const FileTypeHandle& type)
{
    if (!m_bInit || !haveProcessFolder())
        return FileName();
    // A bounded number of tries keeps a folder that refuses every new file
    // from hanging the caller.
    for (int attempt = 1; attempt <= tries; ++attempt) {
        FileName name = nameInFolder(makeBody(attempt), extension, type);
        if (createExclusively(name)) {
            logFile(name);
            return name;
        }
        if (errno != EEXIST)
            break;
    }
    return FileName();
}

FileName TempFileManager::getTempFileNameFast(const char* extension, const FileTypeHandle& type)
{
    // Random bodies collide only by chance.
    return claimFreeName(
        [](int) {
            const long t = static_cast<long>(now());
            const int r1 = std::rand();
            const int r2 = std::rand();
            const int r3 = std::rand();
            char body[64];
            std::snprintf(body, sizeof(body), "%d%d%d%ld", r3, r2, r1, t);
            return std::string(body);
        },
        1000, extension, type);
}

std::string TempFileManager::makeTimedBody(const char* prefix, std::time_t time)
{
    // ctime's "Www Mmm dd hh:mm:ss yyyy": characters 4 to 18 are the month,
    // the space-padded day and the time. Written out here so that neither the
    // locale nor a shared static buffer is involved.
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    localtime_r(&time, &local);
    char stamp[32];
    std::snprintf(stamp, sizeof(stamp), "%s %2d %02d-%02d-%02d", months[local.tm_mon % 12], local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return std::string(prefix ? prefix : "") + " " + stamp;
}

FileName TempFileManager::getTempFileName(const char* prefix, const char* extension, const FileTypeHandle& type)
{
    if (!m_bInit)
        return FileName();
    const std::string first = makeTimedBody(prefix, now());
    return claimFreeName([&first](int n) { return n == 1 ? first : first + " - " + std::to_string(n); }, 9999,
                         extension, type);
}

namespace {

bool allDigits(const std::string& s, size_t from, size_t count)
{
    if (count == 0 || from + count > s.size())
        return false;
    for (size_t i = from; i < from + count; ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

// Fast bodies: digits only (three random numbers and the time).
bool isFastBody(const std::string& body)
{
    return allDigits(body, 0, body.size());
}

// Timed bodies: any prefix, a blank, "Mmm dd hh-mm-ss", maybe " - n".
bool isTimedBody(std::string body)
{
    const size_t dash = body.rfind(" - ");
    if (dash != std::string::npos && allDigits(body, dash + 3, body.size() - dash - 3))
        body.erase(dash);
    constexpr size_t kStamp = 15; // "Jun 30 21-49-08"
    if (body.size() < kStamp + 1 || body[body.size() - kStamp - 1] != ' ')
        return false;
    const std::string stamp = body.substr(body.size() - kStamp);
    static const char* const months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    bool month = false;
    for (int m = 0; m < 12 && !month; ++m)
        month = stamp.compare(0, 3, months + 3 * m, 3) == 0;
    const bool day = (stamp[4] == ' ' || (stamp[4] >= '0' && stamp[4] <= '9')) && allDigits(stamp, 5, 1);
    return month && stamp[3] == ' ' && day && stamp[6] == ' ' && allDigits(stamp, 7, 2) && stamp[9] == '-' &&
           allDigits(stamp, 10, 2) && stamp[12] == '-' && allDigits(stamp, 13, 2);
}

} // namespace

bool TempFileManager::isGeneratedName(const std::string& fileName)
{
    if (fileName.find('/') != std::string::npos)
        return false;
    const size_t dot = fileName.rfind('.');
    const std::string body = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    return isFastBody(body) || isTimedBody(body) || isTimedBody(fileName);
}

void TempFileManager::freeFile(const FileName& name)
{
    if (name.isFile() && FileManager::existsFile(name))
        FileManager::deleteFile(name);
}

// --------------------------------------------------------------------- log

void TempFileManager::getLogFileName(FileName& name)
{
    if (!folderExists())
        return;
    FileName log;
    log.setPath(m_aPath.getPath());
    log.setNameBody("logfile");
    log.setNameExt("tmp", false);
    log.setType(s_hLogFileType);
    name = log;
}

void TempFileManager::logFile(const FileName& name)
{
    FileName log;
    getLogFileName(log);
    if (!log.isFile())
        return;
    const std::string path = log.getSystemPath(false);
    // Appending only; a link planted in place of the log is not followed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const std::string line = name.getFull() + "\n";
    const ssize_t written = ::write(fd, line.data(), line.size());
    (void)written; // a failed log line only means the file is not cleaned up
    ::close(fd);
}

bool TempFileManager::hasLoggedFiles()
{
    FileName log;
    getLogFileName(log);
    return m_bInit && log.isFile() && FileManager::existsFile(log);
}

void TempFileManager::removeLoggedFiles()
{
    if (!folderExists() || !ownsFolder())
        return;
    removeLoggedFilesIn(posixFolder(m_aPath));
}

void TempFileManager::removeLoggedFilesIn(const std::string& folderPath)
{
    const std::filesystem::path folder = realPath(folderPath);
    const std::string log = folderPath + "/logfile.tmp";
    struct stat st {};
    if (folder.empty() || ::lstat(log.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    {
        std::ifstream in(log);
        std::string line;
        // Bounded: a dead process's log of a million lines must not hold
        // up the start of every new instance.
        for (long read = 0; in.good() && read < kMaxLogLines; ++read) {
            if (!std::getline(in, line))
                break;
            if (line.size() > static_cast<size_t>(kMaxLogLine))
                break;
            FileName name;
            name.setFull(line);
            if (!name.isFile() || !FileManager::existsFile(name))
                continue;
            // Only what the manager made: directly in its folder (links
            // resolved), with a name of the manager's forms.
            const std::filesystem::path real = realPath(name.getSystemPath(false));
            if (real.empty() || real.parent_path() != folder || !isGeneratedName(real.filename().string()))
                continue;
            FileManager::deleteFile(name);
        }
    }
    ::unlink(log.c_str());
}

void TempFileManager::removeGeneratedFilesIn(const std::string& folderPath)
{
    // A dead process's folder is private to its user: the regular files in
    // it with names of the manager's forms are the manager's, and its log
    // (however long) is not read.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folderPath, ec)) {
        const std::string name = entry.path().filename().string();
        struct stat st {};
        if ((name == "logfile.tmp" || isGeneratedName(name)) && ::lstat(entry.path().c_str(), &st) == 0 &&
            S_ISREG(st.st_mode))
            ::unlink(entry.path().c_str());
    }
}

// ---------------------------------------------------------- lasting names

std::string TempFileManager::lastingFolder()
{
    const std::string data = QZ::GP::StandardFoldersPosix::find(QZ::GP::StandardFoldersPosix::eUserApplicationData);
    return data.empty() ? std::string() : data + "/" + kLastingSubfolder;
}

FileName TempFileManager::claimTimedName(const std::function<std::string(const std::string&)>& pathOf,
                                         const char* prefix, const char* extension, const FileTypeHandle& type)
{
    const std::string first = makeTimedBody(prefix, now());
    const std::string dotExtension = extension && *extension ? std::string(".") + extension : std::string();
    for (int n = 1; n <= 9999; ++n) {
        const std::string path = pathOf((n == 1 ? first : first + " - " + std::to_string(n)) + dotExtension);
        if (path.empty() || path.front() != '/')
            break;
        FileName name;
        name.setFullFromSystemPath(path);
        name.setType(type);
        if (createExclusively(name))
            return name;
        if (errno != EEXIST)
            break;
    }
    return FileName();
}

FileName TempFileManager::getLastingFileName(const char* prefix, const char* extension, const FileTypeHandle& type)
{
    const std::string folder = lastingFolder();
    if (folder.empty() || !makeFolders(folder))
        return getTempFileName(prefix, extension, type);
    FileName name = claimTimedName([&folder](const std::string& file) { return folder + "/" + file; }, prefix,
                                   extension, type);
    if (!name.isFile())
        return getTempFileName(prefix, extension, type);
    const std::lock_guard<std::mutex> lock(s_lastingLock);
    s_lastingNames.emplace_back(static_cast<long>(::getpid()), name.getSystemPath(false));
    return name;
}

FileName TempFileManager::getSessionFileName(QZ::AB::SessionFiles& files, const char* prefix, const char* extension,
                                             const FileTypeHandle& type)
{
    if (!files.hasSessionFolder())
        return FileName();
    return claimTimedName([&files](const std::string& file) { return files.makePath(file); }, prefix, extension,
                          type);
}

void TempFileManager::keepFile(const FileName& name)
{
    if (!name.isFile())
        return;
    const std::string path = name.getSystemPath(false);
    const std::lock_guard<std::mutex> lock(s_lastingLock);
    s_keptNames.insert(path);
}

void TempFileManager::removeUnkeptLastingFiles()
{
    std::vector<std::pair<long, std::string>> names;
    std::set<std::string> kept;
    {
        const std::lock_guard<std::mutex> lock(s_lastingLock);
        names.swap(s_lastingNames);
        kept.swap(s_keptNames);
    }
    const std::filesystem::path folder = realPath(lastingFolder());
    for (const auto& [pid, path] : names) {
        const std::filesystem::path real = realPath(path);
        struct stat st {};
        if (pid != static_cast<long>(::getpid()) || kept.count(path) != 0 || real.empty() || real.parent_path() != folder ||
            ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        ::unlink(path.c_str());
    }
}

} // namespace QZ::VANE::DB
