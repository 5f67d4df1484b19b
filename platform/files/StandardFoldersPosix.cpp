/*
 * Finds a standard folder from the environment, the password database, the user's directory
 * settings and fixed paths. User folders and the temporary folder pass through a step that creates
 * what is missing, while the home folder and the machine's folders are only checked for existence.
 * An empty string means no answer and passes through the helpers unchanged, so without a home the
 * folders beneath it come out empty instead of landing at the root.
 */
#include "platform/files/StandardFoldersPosix.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QZ::GP {

namespace {

// XDG paths must be absolute; anything else is ignored.
std::string absoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

std::string homeFolder()
{
    std::string home = absoluteEnv("HOME");
    if (!home.empty())
        return home;
    // Used when HOME is unset, empty or relative. The return copies the text, since getpwuid may
    // reuse its storage on the next call.
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/')
        return pw->pw_dir;
    return std::string();
}

bool isDirectory(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p with mode 0700 for the levels it makes.
bool makeFolders(const std::string& path)
{
    if (isDirectory(path))
        return true;
    // For /a/b the levels are /a and then /a/b: the search starts at 1 to pass the leading slash,
    // and the last round, with no slash left, takes the whole path.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string level = path.substr(0, slash);
        // EEXIST is normal for the upper levels and also covers another process making the folder
        // first. It may equally mean a plain file, which the final isDirectory check catches.
        if (!level.empty() && ::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    return isDirectory(path);
}

// A user directory of $XDG_CONFIG_HOME/user-dirs.dirs, such as
// XDG_MUSIC_DIR="$HOME/Music"; the fallback when it is not listed.
std::string userDirectory(const std::string& key, const std::string& fallback)
{
    const std::string home = homeFolder();
    if (home.empty())
        return std::string();
    std::string config = absoluteEnv("XDG_CONFIG_HOME");
    if (config.empty())
        config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        // Comparing with the = included keeps a longer key with the same beginning from matching.
        if (line.compare(0, key.size() + 1, key + "=") != 0)
            continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With home /home/me, the value $HOME/Music becomes /home/me/Music.
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        // A value that is the home folder itself counts as not listed, so the search goes on and
        // may end at the fallback.
        if (!value.empty() && value[0] == '/' && value != home && value != home + "/")
            return value;
    }
    return home + "/" + fallback;
}

std::string firstDataDir()
{
    const std::string dirs = absoluteEnv("XDG_DATA_DIRS");
    if (!dirs.empty()) {
        // The list /usr/share:/srv/share gives /usr/share. Later entries are not tried, even if
        // find then sees that the first does not exist.
        const std::string first = dirs.substr(0, dirs.find(':'));
        if (!first.empty() && first[0] == '/')
            return first;
    }
    return "/usr/local/share";
}

std::string userFolder(const std::string& path)
{
    return !path.empty() && makeFolders(path) ? path : std::string();
}

std::string machineFolder(const std::string& path)
{
    return isDirectory(path) ? path : std::string();
}

} // namespace

std::string StandardFoldersPosix::find(eFolder folder)
{
    const std::string home = homeFolder();
    switch (folder) {
    case eUserHome:
        return machineFolder(home);
    case eUserDocuments:
        return userFolder(userDirectory("XDG_DOCUMENTS_DIR", "Documents"));
    case eUserMusic:
        return userFolder(userDirectory("XDG_MUSIC_DIR", "Music"));
    case eUserPictures:
        return userFolder(userDirectory("XDG_PICTURES_DIR", "Pictures"));
    case eUserApplicationData: {
        std::string data = absoluteEnv("XDG_DATA_HOME");
        // With neither the variable nor a home, data stays empty and userFolder creates nothing.
        if (data.empty() && !home.empty())
            data = home + "/.local/share";
        return userFolder(data);
    }
    case eUserAudioPlugIns:
        return home.empty() ? std::string() : userFolder(home + "/.vst");
    case eUserFavorites:
        return std::string();
    case eCommonDocuments:
    case eCommonApplicationData:
        return machineFolder(firstDataDir());
    case eCommonAudioPlugIns:
        return machineFolder("/usr/local/lib/vst");
    case eProgramFiles:
        return machineFolder("/opt");
    case eTemporary: {
        std::string tmp = absoluteEnv("TMPDIR");
        if (tmp.empty())
            tmp = "/tmp";
        return makeFolders(tmp) ? tmp : std::string();
    }
    }
    return std::string();
}

} // namespace QZ::GP
