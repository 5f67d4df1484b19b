/*
 * Turns preference values into system paths, judges whether a folder or file can be used, and
 * creates folders below the program's own locations. Paths are brought to one normal form first,
 * so the later tests can compare text; an empty string stands for a path that cannot be used.
 * makeOwnFolders checks the location twice, as written and with its links resolved, before it
 * creates anything. The two usability tests return a reason that begins with "it", which
 * reportRefused can put into its message.
 */
#include "src/database/PathPreference_DB.h"

#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Files/FileManager_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "platform/files/StandardFoldersPosix.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace QZ::VANE::DB {

namespace fs = std::filesystem;

namespace {

// An absolute path without "." and ".." steps and without a closing '/'.
std::string normal(const std::string& path)
{
    // Relative paths give an empty string, which callers treat as a refusal. "/a/./b/../c/"
    // becomes "/a/c", while "/" keeps its slash. Only text is handled; links are not followed.
    if (path.empty() || path.front() != '/')
        return std::string();
    std::string p = fs::path(path).lexically_normal().string();
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

// Whether path is folder or lies below it (whole path components).
bool isAtOrBelow(const std::string& path, const std::string& folder)
{
    // An empty folder must be turned away, since its comparison would succeed for every absolute
    // path.
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0)
        return false;
    // The character after the prefix must be a slash: "/a/b" contains "/a/b/c" but not "/a/bc".
    // The root already ends in one and needs its own case.
    return path.size() == folder.size() || folder == "/" || path[folder.size()] == '/';
}

std::string configHome()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative value is ignored and the default below the home folder is used.
    if (config != nullptr && config[0] == '/')
        return config;
    const std::string home = QZ::GP::StandardFoldersPosix::find(QZ::GP::StandardFoldersPosix::eUserHome);
    return home.empty() ? std::string() : home + "/.config";
}

// Whether path lies in a "com.quazar.*" folder of the configuration home.
bool isBelowPreferenceDomain(const std::string& path)
{
    const std::string config = normal(configHome());
    // The configuration home itself does not count; something must follow its slash.
    if (config.empty() || !isAtOrBelow(path, config) || path.size() <= config.size() + 1)
        return false;
    const std::string rest = path.substr(config.size() + 1);
    const std::string domain = rest.substr(0, rest.find('/'));
    const std::string prefix = QZ::GP::Registry::kDomainPrefix;
    // The first folder name must be longer than the prefix, so the bare prefix is not accepted.
    return domain.size() > prefix.size() && domain.compare(0, prefix.size(), prefix) == 0;
}

std::vector<std::string> ownFolderRoots()
{
    std::vector<std::string> roots;
    const std::string data = QZ::GP::StandardFoldersPosix::find(QZ::GP::StandardFoldersPosix::eUserApplicationData);
    if (!data.empty())
        roots.push_back(normal(data + "/" + QZ::GP::FileManager::cMakerFolder));
    const std::string tmp = QZ::GP::StandardFoldersPosix::find(QZ::GP::StandardFoldersPosix::eTemporary);
    // The name carries the user's number, so users sharing one temporary folder get different
    // roots.
    if (!tmp.empty())
        roots.push_back(normal(tmp + "/korvane-" + std::to_string(::getuid())));
    return roots;
}

bool isBelowOwn(const std::string& path)
{
    const std::string p = normal(path);
    if (p.empty())
        return false;
    const std::vector<std::string> roots = ownFolderRoots();
    return std::any_of(roots.begin(), roots.end(), [&p](const std::string& root) { return isAtOrBelow(p, root); }) ||
           isBelowPreferenceDomain(p);
}

// The path with its existing part's links resolved (the rest as it is).
std::string resolvedExistingPart(const std::string& path)
{
    fs::path existing(path);
    fs::path rest;
    std::error_code error;
    // Climbs until something exists, collecting the missing names. If only "/a/b" of "/a/b/c/d"
    // exists and "b" links to "/x", the result is "/x/c/d".
    while (!existing.empty() && existing != existing.root_path() && !fs::exists(existing, error)) {
        rest = existing.filename() / rest;
        existing = existing.parent_path();
    }
    const fs::path real = fs::canonical(existing, error);
    if (error)
        return std::string();
    return normal((real / rest).string());
}

// Guards s_told, which remembers each reported key and value for the life of the process.
std::mutex s_toldLock;
std::set<std::pair<std::string, std::string>> s_told;

} // namespace

std::string PathPreference::systemPathOf(const std::string& value)
{
    if (value.empty())
        return std::string();
    QZ::GP::FileName name;
    // A closing separator marks the value as a folder; anything else is parsed as a full file name
    // and may fail.
    if (value.back() == QZ::GP::FileName::cDIR_SEPERATOR)
        name.setPath(value);
    else if (!name.trySetFull(value))
        return std::string();
    std::string path = name.getSystemPath(false);
    // The closing slashes go, but a lone "/" stays.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool PathPreference::isUsableFolder(const std::string& path, std::string* reason)
{
    const auto refuse = [reason](const char* why) {
        if (reason != nullptr)
            *reason = why;
        return false;
    };
    const std::string p = normal(path);
    if (p.empty())
        return refuse("it is no absolute path");
    if (p == "/")
        return refuse("it is the file system's root");
    struct stat st {};
    // stat follows links, so a link to a folder is judged by the folder it leads to.
    if (::stat(p.c_str(), &st) != 0)
        return refuse(errno == ENOENT || errno == ENOTDIR ? "it does not exist" : "it cannot be reached");
    if (!S_ISDIR(st.st_mode))
        return refuse("it is not a folder");
    // Creating an entry in a folder takes both write and search permission.
    if (::access(p.c_str(), W_OK | X_OK) != 0)
        return refuse("it cannot be written");
    return true;
}

bool PathPreference::isUsableFileTarget(const std::string& path, std::string* reason)
{
    const std::string p = normal(path);
    if (p.empty() || p == "/") {
        if (reason != nullptr)
            *reason = "it is no absolute file path";
        return false;
    }
    struct stat st {};
    // lstat looks at the name itself, so a link is refused even when it leads to a writable file.
    if (::lstat(p.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode) && ::access(p.c_str(), W_OK) == 0)
            return true;
        if (reason != nullptr)
            *reason = S_ISLNK(st.st_mode) ? "it is a link" : S_ISREG(st.st_mode) ? "it cannot be written"
                                                                                : "it is not a file";
        return false;
    }
    // Only a plainly absent name goes on to the folder test; other errors say nothing certain
    // about the target.
    if (errno != ENOENT) {
        if (reason != nullptr)
            *reason = "it cannot be reached";
        return false;
    }
    std::string why;
    if (isUsableFolder(fs::path(p).parent_path().string(), &why))
        return true;
    // Drops the leading "it ", so "it does not exist" becomes "its folder does not exist".
    if (reason != nullptr)
        *reason = "its folder " + why.substr(why.rfind("it ") == 0 ? 3 : 0);
    return false;
}

bool PathPreference::isBelowOwnFolders(const std::string& path) { return isBelowOwn(path); }

bool PathPreference::makeOwnFolders(const std::string& path)
{
    const std::string p = normal(path);
    if (p.empty() || !isBelowOwn(p))
        return false;
    // The part that exists already must stay below an own folder once its
    // links are resolved: a link there never leads the folders elsewhere.
    const std::string resolved = resolvedExistingPart(p);
    if (resolved.empty() || !isBelowOwn(resolved))
        return false;
    std::error_code error;
    fs::path level;
    // Walks the resolved path from the root down, creating one missing level at a time, open to
    // the user alone. EEXIST is tolerated because another process may have made the folder
    // meanwhile.
    for (const fs::path& part : fs::path(resolved)) {
        level /= part;
        if (fs::is_directory(level, error))
            continue;
        if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST can also mean a file of that name, so the outcome is decided here.
    return fs::is_directory(resolved, error);
}

bool PathPreference::reportRefused(const std::string& key, const std::string& value, const char* what,
                                   const std::string& reason, const std::string& instead)
{
    {
        const std::lock_guard<std::mutex> lock(s_toldLock);
        // The same key with a new value is reported again. The lock covers only this insertion and
        // is released before printing.
        if (!s_told.emplace(key, value).second)
            return false;
    }
    std::fprintf(stderr, "Korvane: the preference \"%s\" (\"%s\") names no usable %s: %s; %s is used instead.\n",
                 key.c_str(), value.c_str(), what, reason.c_str(), instead.c_str());
    return true;
}

} // namespace QZ::VANE::DB
