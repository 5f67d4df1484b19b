#include "src/database/TempFileManager_DB.h"

#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Files/FileManager_GP.h"
#include "platform/files/FileIOPosix.h"
#include "platform/files/StandardFoldersPosix.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QZ::VANE::DB {

using QZ::GP::FileManager;
using QZ::GP::FileName;
using QZ::GP::FileTypeHandle;
using QZ::GP::Registry;

bool TempFileManager::m_bInit = false;
FileName TempFileManager::m_aPath;
FileTypeHandle TempFileManager::s_hLogFileType;
TempFileManager::TimeSource TempFileManager::s_pTimeSource = &std::time;

namespace {

constexpr char kSep = FileName::cDIR_SEPERATOR;

void appendSeparator(std::string& path)
{
    if (!path.empty() && path.back() != kSep)
        path += kSep;
}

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

} // namespace

// ---------------------------------------------------------------- lifecycle

void TempFileManager::init()
{
    std::string path;
    Registry::get("TempDir", "", path, Registry::eGetApplicationThenShared);
    appendSeparator(path);
    if (path.empty()) {
        Registry::get("InstallDir", "", path, Registry::eGetApplicationThenShared);
        appendSeparator(path);
        if (!path.empty())
            path += "Temp";
    }
    m_aPath = FileName();
    if (path.empty()) {
        // No host install sets either preference: a private folder in the
        // system's temporary folder serves, so recordings work in any host.
        const std::string folder = privateTemporaryFolder();
        if (!folder.empty())
            m_aPath.setFullFromSystemPath(folder + "/");
    } else {
        m_aPath.setPath(path);
    }
    makeSurePathExisits();
    // A folder that maps to no place in the file system is not usable.
    m_bInit = m_aPath.isDirectory() && !m_aPath.getSystemPath(false).empty();
    std::srand(static_cast<unsigned>(now()));
}

void TempFileManager::deInit()
{
    removeLoggedFiles();
    m_bInit = false;
}

void TempFileManager::makeSurePathExisits()
{
    std::string level = m_aPath.getVolume();
    appendSeparator(level);
    std::string part;
    int pos = 0;
    while ((pos = m_aPath.getDirPart(pos, part, false)) >= 0) {
        level += part;
        level += kSep;
        FileName folder;
        folder.setPath(level);
        if (!FileManager::existsDir(folder))
            FileManager::createDir(folder);
    }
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
    if (!m_bInit)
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
    if (!folderExists())
        return;
    FileName log;
    getLogFileName(log);
    if (!log.isFile() || !FileManager::existsFile(log))
        return;
    const std::filesystem::path folder = realPath(m_aPath.getSystemPath(false));
    {
        std::ifstream in(log.getSystemPath(false));
        std::string line;
        while (in.good() && !folder.empty()) {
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
    FileManager::deleteFile(log);
}

} // namespace QZ::VANE::DB
