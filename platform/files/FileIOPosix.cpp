/*
 * Opens, creates, replaces and renames files so that a half-written file never appears under its
 * final name. Writing goes through createTempBeside, then either commitTemp, which renames the
 * temporary over the target, or discardTemp; replaceWith runs that whole sequence for data in
 * memory. Both closing calls take over the FILE, so the caller must not use it afterwards.
 * Symbolic links are replaced by the same temporary name and rename.
 */
#include "platform/files/FileIOPosix.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace QZ::GP {

namespace {

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".".
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A name in the folder of path that nothing uses yet: hidden and short, so
// that it fits wherever the final name fits.
std::string tempNameBeside(const std::string& path)
{
    // One generator per thread needs no lock; a name that is taken is handled by the callers'
    // retries.
    static thread_local std::mt19937_64 s_random(std::random_device{}() ^ uint64_t(::getpid()));
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = folderOf(path);
    if (name != "/")
        name += '/';
    name += ".korvane-";
    for (int i = 0; i < 10; ++i)
        name += kDigits[s_random() % 36];
    return name + ".tmp";
}

} // namespace

FILE* FileIOPosix::openRegular(const std::string& path, bool update)
{
    if (path.empty())
        return nullptr;
    // O_NONBLOCK keeps open from waiting for a writer on a pipe; the kind is
    // then checked on the open descriptor itself.
    const int fd = ::open(path.c_str(), (update ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    // Checking the descriptor rather than the path means the object examined is the one that was
    // opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // Non-blocking mode was needed only for the open, so it is taken off again before stdio uses
    // the descriptor.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* file = ::fdopen(fd, update ? "r+b" : "rb");
    if (file == nullptr)
        ::close(fd);
    return file;
}

FILE* FileIOPosix::createTempBeside(const std::string& target, std::string& tempPath, int mode)
{
    if (target.empty())
        return nullptr;
    struct stat existing;
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return nullptr;
    // O_EXCL makes open fail on a name in use, so another random name is tried, up to 16 times;
    // other errors end the search at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        tempPath = tempNameBeside(target);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        // The umask cuts the mode given to open (0666 becomes 0644 under 022), so wanted
        // permissions are set explicitly. The mask 07777 drops the file type bits: 0100640 gives
        // 0640. A new target without a mode keeps what the umask left.
        if (mode >= 0)
            ::fchmod(fd, static_cast<mode_t>(mode));
        else if (exists)
            ::fchmod(fd, existing.st_mode & 07777);
        FILE* file = ::fdopen(fd, "wb");
        if (file == nullptr) {
            ::close(fd);
            ::unlink(tempPath.c_str());
        }
        return file;
    }
    return nullptr;
}

bool FileIOPosix::commitTemp(FILE* file, const std::string& tempPath, const std::string& target)
{
    bool ok = std::fflush(file) == 0 && !std::ferror(file);
    // The call stands before "&& ok" so that it runs even after an earlier failure; fclose below
    // must run in any case to release the file. The rename has the reverse order and happens only
    // when all went well. Syncing before it keeps the new name from pointing at data not yet
    // written out.
    ok = ::fsync(::fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    ok = ok && ::rename(tempPath.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(tempPath.c_str());
    return ok;
}

void FileIOPosix::discardTemp(FILE* file, const std::string& tempPath)
{
    if (file != nullptr)
        std::fclose(file);
    ::unlink(tempPath.c_str());
}

bool FileIOPosix::replaceWith(const std::string& target, std::string_view data, int mode)
{
    std::string tempPath;
    FILE* file = createTempBeside(target, tempPath, mode);
    if (file == nullptr)
        return false;
    // A short write, as on a full disk, drops the temporary and leaves target untouched.
    if (std::fwrite(data.data(), 1, data.size(), file) != data.size()) {
        discardTemp(file, tempPath);
        return false;
    }
    return commitTemp(file, tempPath, target);
}

bool FileIOPosix::createEmpty(const std::string& path)
{
    if (path.empty())
        return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    return ::close(fd) == 0;
}

bool FileIOPosix::renameNoReplace(const std::string& from, const std::string& to, int* errnoOut)
{
    int result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    // EINVAL and ENOSYS mean that the flag or the call is not supported; other errors, such as
    // EEXIST, are final.
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // File systems without the flag: a hard link fails on an existing
        // target, then the old name goes. Folders cannot be linked; they are
        // renamed after a check.
        struct stat st;
        if (::lstat(from.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            result = ::link(from.c_str(), to.c_str());
            if (result == 0)
                ::unlink(from.c_str());
        } else if (::lstat(to.c_str(), &st) == 0) {
            // lstat succeeded here, so errno has to be set by hand for the report below.
            errno = EEXIST;
            result = -1;
        } else {
            result = ::rename(from.c_str(), to.c_str());
        }
    }
    if (errnoOut != nullptr)
        *errnoOut = result == 0 ? 0 : errno;
    return result == 0;
}

bool FileIOPosix::createSymlink(const std::string& target, const std::string& path)
{
    if (target.empty() || path.empty())
        return false;
    struct stat st;
    // With nothing at path the link is made directly; symlink itself fails if something has
    // appeared there since.
    if (::lstat(path.c_str(), &st) != 0)
        return ::symlink(target.c_str(), path.c_str()) == 0;
    if (!S_ISLNK(st.st_mode))
        return false;
    // symlink cannot overwrite, so the new link gets a temporary name and rename puts it over the
    // old one in a single step.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string temp = tempNameBeside(path);
        if (::symlink(target.c_str(), temp.c_str()) != 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        if (::rename(temp.c_str(), path.c_str()) == 0)
            return true;
        ::unlink(temp.c_str());
        return false;
    }
    return false;
}

long long FileIOPosix::sizeOf(const std::string& path)
{
    struct stat st;
    // stat follows links, so a link to a regular file gives the size of that file.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return (long long)st.st_size;
}

} // namespace QZ::GP
