/*
 * Carries reads and writes to a C library FILE and keeps the outcome in m_eStatus, which read and
 * write check first. open picks the route by access mode: eWrite fills a temporary file that close
 * puts in the target's place, while the other modes, like openInPlace, work on the file itself. A
 * non-empty m_strTempPath marks a replacement still to be made, and close, discard and the
 * destructor go by it. An error blocks transfers until a seek from the beginning or end succeeds
 * or a file is opened anew.
 */
#include "gp/src/Files/FileStorage_GP.h"

#include "gp/src/Files/FileManager_GP.h"
#include "platform/files/FileIOPosix.h"
#include "platform/files/FileSystemPosix.h"

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QZ::GP {

FileStorage::FileStorage() = default;

// The exception count is compared with the one at open, not with zero: a storage opened and
// finished during unwinding, at 1 and 1, is still committed.
FileStorage::~FileStorage()
{
    if (m_eStatus == eClosed)
        return;
    // A write abandoned by an exception must not replace the previous file.
    if (!m_strTempPath.empty() && std::uncaught_exceptions() > m_nUncaughtAtOpen)
        discard();
    else
        close();
}

bool FileStorage::open(const FileName& name, eAccessMode mode)
{
    if (m_eStatus != eClosed)
        close();

    std::string path;
    switch (mode) {
    case eWrite: {
        if (!name.isFile() || name.getType().isNull())
            return false;
        // Resolving the alias first makes the write replace the target and leave the alias in
        // place.
        path = name.getSystemPath(true);
        m_pFile = FileIOPosix::createTempBeside(path, m_strTempPath);
        if (m_pFile != nullptr) {
            m_strTargetPath = path;
            // Extended attributes are optional: a file system without them
            // simply keeps no type code.
            FileSystemPosix::setTypeCreator(m_strTempPath, FileTypeManager::getDefaultMacMagic(name.getType()),
                                            FileTypeManager::m_sApplicationSignature);
        } else {
            m_strTempPath.clear();
        }
        break;
    }
    case eReadWrite:
        FileManager::createFile(name);
        path = name.getSystemPath(true);
        m_pFile = FileIOPosix::openRegular(path, true);
        break;
    case eRead:
        path = name.getSystemPath(true);
        m_pFile = FileIOPosix::openRegular(path, false);
        break;
    default:
        return false;
    }

    if (m_pFile == nullptr) {
        m_eStatus = eError;
        return false;
    }
    m_eStatus = eOk;
    m_eLastTransfer = eNoTransfer;
    m_eAccessMode = mode;
    m_fileName = name;
    m_nUncaughtAtOpen = std::uncaught_exceptions();
    m_nLastError = 0;
    return true;
}

bool FileStorage::openInPlace(const FileName& name)
{
    if (m_eStatus != eClosed)
        close();
    const std::string path = name.isFile() ? name.getSystemPath(true) : std::string();
    // Without O_CREAT and O_TRUNC the file must exist already, and one that holds data is refused
    // below instead of emptied.
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0)) {
        ::close(fd);
        m_eStatus = eError;
        return false;
    }
    m_pFile = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    // fdopen takes the descriptor over only on success; otherwise it must be closed here.
    if (m_pFile == nullptr) {
        if (fd >= 0)
            ::close(fd);
        m_eStatus = eError;
        return false;
    }
    // setvbuf has to come before the first transfer on the stream.
    std::setvbuf(m_pFile, nullptr, _IONBF, 0);
    m_bInPlace = true;
    m_eStatus = eOk;
    m_eLastTransfer = eNoTransfer;
    m_eAccessMode = eWrite;
    m_fileName = name;
    m_nUncaughtAtOpen = std::uncaught_exceptions();
    m_nLastError = 0;
    return true;
}

bool FileStorage::close()
{
    if (m_eStatus == eClosed)
        return true;
    bool ok = true;
    if (m_pFile != nullptr) {
        if (!m_strTempPath.empty()) {
            if (isOk())
                ok = FileIOPosix::commitTemp(m_pFile, m_strTempPath, m_strTargetPath);
            else {
                FileIOPosix::discardTemp(m_pFile, m_strTempPath);
                ok = false;
            }
        } else if (m_bInPlace) {
            // Everything is written already; it must reach the disk.
            ok = ::fsync(::fileno(m_pFile)) == 0 && m_eStatus != eError;
            // fclose stands before ok so that the file is closed even after a failed sync.
            ok = std::fclose(m_pFile) == 0 && ok;
        } else {
            ok = std::fclose(m_pFile) == 0 && m_eStatus != eError;
        }
    } else {
        // Reached after a refused open, or from discard, which has already given up the file.
        ok = false;
    }
    m_pFile = nullptr;
    m_bInPlace = false;
    m_strTempPath.clear();
    m_strTargetPath.clear();
    m_eAccessMode = eNoAccess;
    m_eStatus = eClosed;
    m_fileName.reset();
    return ok;
}

bool FileStorage::commitWritten()
{
    if (m_pFile != nullptr)
        std::clearerr(m_pFile);
    return close();
}

void FileStorage::discard()
{
    // Clearing the path keeps the close below from committing; it then only resets the state.
    if (!m_strTempPath.empty()) {
        FileIOPosix::discardTemp(m_pFile, m_strTempPath);
        m_pFile = nullptr;
        m_strTempPath.clear();
    }
    close();
}

int FileStorage::flush()
{
    return m_pFile != nullptr ? std::fflush(m_pFile) : EOF;
}

void FileStorage::switchTo(eTransfer transfer)
{
    if (m_eLastTransfer != eNoTransfer && m_eLastTransfer != transfer)
        ::fseeko(m_pFile, 0, SEEK_CUR);
    m_eLastTransfer = transfer;
}

uint64_t FileStorage::read(void* buffer, uint64_t count)
{
    if (!isOk() || m_pFile == nullptr)
        return 0;
    switchTo(eReading);
    const size_t got = std::fread(buffer, 1, size_t(count), m_pFile);
    // A short read is an error, not the end: asking for 10 bytes with 4 left returns 4 and sets
    // eError.
    if (got < count)
        m_eStatus = eError;
    else if (std::feof(m_pFile))
        m_eStatus = eEnd;
    return got;
}

uint64_t FileStorage::write(const void* buffer, uint64_t count)
{
    if (!isOk() || m_pFile == nullptr)
        return 0;
    switchTo(eWriting);
    // Cleared so that an older errno is not reported for this write; EIO stands in when the
    // library sets none.
    errno = 0;
    if (std::fwrite(buffer, 1, size_t(count), m_pFile) == count) {
        m_eStatus = eOk;
        return count;
    }
    m_nLastError = errno != 0 ? errno : EIO;
    m_eStatus = eError;
    return 0;
}

int64_t FileStorage::getPos() const
{
    if (m_pFile == nullptr)
        return -1;
    const off_t pos = ::ftello(m_pFile);
    // getPos is const in the interface, yet a failure must show in the status.
    if (pos < 0)
        const_cast<FileStorage*>(this)->m_eStatus = eError;
    return int64_t(pos);
}

int64_t FileStorage::seek(int64_t offset, eSeekMode mode)
{
    if (m_pFile == nullptr)
        return -1;
    int origin;
    switch (mode) {
    case eFromBegin:
        origin = SEEK_SET;
        break;
    case eFromCurrent:
        // After an error the position is uncertain, so a relative seek does not move; one from the
        // beginning or end clears the error.
        if (!isOk())
            return getPos();
        origin = SEEK_CUR;
        break;
    case eFromEnd:
        origin = SEEK_END;
        break;
    default:
        return getPos();
    }
    // fseeko is itself the positioning call that switchTo would make.
    m_eLastTransfer = eNoTransfer;
    if (::fseeko(m_pFile, off_t(offset), origin) != 0) {
        m_nLastError = errno;
        m_eStatus = eError;
    }
    else if (!isOk())
        m_eStatus = eOk;
    return getPos();
}

int64_t FileStorage::getRemaining() const
{
    if (m_pFile == nullptr || m_eAccessMode == eWrite)
        return -1;
    struct stat st;
    const off_t pos = ::ftello(m_pFile);
    if (pos < 0 || ::fstat(::fileno(m_pFile), &st) != 0)
        return -1;
    // Size 100 at position 60 gives 40; a position past the end gives 0.
    return st.st_size > pos ? int64_t(st.st_size - pos) : 0;
}

} // namespace QZ::GP
