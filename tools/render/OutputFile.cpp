/*
 * Gives the caller a descriptor to fill and brings the result to its final name only on commit.
 * What stat finds at the resolved target picks the route in open: a .part file beside it, or a
 * tmpfile when the target exists and is not a regular file. commit finishes the same route.
 * discard serves open, commit and the destructor alike and returns the descriptor, stream, slot
 * and temporary name to their idle values, so calling it again does nothing.
 */
#include "tools/render/OutputFile.h"

#include "tools/render/Interruption.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane_render {

namespace {

namespace fs = std::filesystem;

std::string reason(int error)
{
    return std::strerror(error);
}

// Writes all of size bytes; false with errno set.
bool writeAll(int fd, const char* data, size_t size)
{
    // write may take only part of the data: if 4096 of 65536 bytes go out, the loop continues with
    // the remaining 61440. A result of 0 counts as failure, or the loop might never end.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

OutputFile::~OutputFile()
{
    discard();
}

std::string OutputFile::resolveLinks(const std::string& name)
{
    fs::path path(name);
    std::error_code error;
    // The limit of 40 ends a cycle of links. A relative target counts from the link's own folder:
    // /r/out.wav pointing to takes/a.wav becomes /r/takes/a.wav.
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, error)); ++hops) {
        const fs::path target = fs::read_symlink(path, error);
        if (error)
            break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path.string();
}

bool OutputFile::isSameFile(const std::string& a, const std::string& b)
{
    struct stat sa{}, sb{};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    std::error_code error;
    const fs::path ca = fs::weakly_canonical(resolveLinks(a), error);
    const fs::path cb = fs::weakly_canonical(resolveLinks(b), error);
    return ca == cb;
}

bool OutputFile::open(const std::string& name, std::string& error)
{
    discard();
    m_target = resolveLinks(name);
    struct stat info{};
    const bool exists = ::stat(m_target.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        error = name + " is a folder";
        return false;
    }
    if (exists && !S_ISREG(info.st_mode)) {
        // A stream: put together aside, copied over when complete.
        m_pStreamBuffer = std::tmpfile();
        if (m_pStreamBuffer == nullptr) {
            error = "cannot write " + name + ": no temporary file: " + reason(errno);
            return false;
        }
        m_iFd = ::fileno(m_pStreamBuffer);
        return true;
    }
    m_temp = m_target + ".part";
    // Registered before the file is created, so a signal between the two steps cannot leave an
    // unknown .part behind.
    m_iSlot = Interruption::rememberPart(m_temp);
    m_iFd = ::open(m_temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_iFd < 0) {
        const int code = errno;
        Interruption::forgetPart(m_iSlot);
        m_iSlot = -1;
        // With the name cleared, a later discard does not unlink a file this object never opened.
        m_temp.clear();
        error = "cannot write " + name + ": " + reason(code);
        return false;
    }
    return true;
}

int OutputFile::getDescriptor() const
{
    return m_iFd;
}

bool OutputFile::commit(std::string& error)
{
    if (m_iFd < 0) {
        error = "nothing was written to " + m_target;
        return false;
    }
    if (m_pStreamBuffer != nullptr) {
        // There is no O_CREAT: a stream that has vanished since open is an error, not a new
        // regular file.
        const int out = ::open(m_target.c_str(), O_WRONLY | O_CLOEXEC);
        bool ok = out >= 0 && ::lseek(m_iFd, 0, SEEK_SET) == 0;
        char buffer[1 << 16];
        for (ssize_t n; ok && (n = ::read(m_iFd, buffer, sizeof buffer)) != 0;)
            ok = n > 0 && writeAll(out, buffer, size_t(n));
        const int code = errno;
        if (out >= 0 && ::close(out) != 0)
            ok = false;
        if (!ok)
            error = "writing " + m_target + " failed: " + reason(code);
        discard();
        return ok;
    }
    // The data is flushed before the rename, so the target name never passes to contents still
    // waiting to be written.
    if (::fsync(m_iFd) != 0 || ::close(m_iFd) != 0) {
        const int code = errno;
        m_iFd = -1;
        error = "writing " + m_target + " failed: " + reason(code);
        discard();
        return false;
    }
    m_iFd = -1;
    std::error_code renameError;
    fs::rename(m_temp, m_target, renameError);
    if (renameError) {
        error = "writing " + m_target + " failed: " + renameError.message();
        discard();
        return false;
    }
    Interruption::forgetPart(m_iSlot);
    m_iSlot = -1;
    m_temp.clear();
    return true;
}

void OutputFile::discard()
{
    if (m_pStreamBuffer != nullptr) {
        // fclose also closes the descriptor m_iFd took from fileno, so m_iFd is reset here to keep
        // the next block from closing it twice.
        std::fclose(m_pStreamBuffer);
        m_pStreamBuffer = nullptr;
        m_iFd = -1;
    }
    if (m_iFd >= 0) {
        ::close(m_iFd);
        m_iFd = -1;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        Interruption::forgetPart(m_iSlot);
        m_iSlot = -1;
        m_temp.clear();
    }
}

} // namespace korvane_render
