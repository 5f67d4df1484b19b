/*
 * Takes a snapshot of a folder's names and hands them out one path at a time. Opening reads,
 * filters and sorts the whole listing and closes the directory again, so later changes in the
 * folder do not show. A failed open leaves the iterator closed and empty.
 */
#include "platform/files/FolderIteratorPosix.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace QZ::GP {

bool FolderIteratorPosix::open(const std::string& posixDir)
{
    close();
    DIR* dir = posixDir.empty() ? nullptr : ::opendir(posixDir.c_str());
    if (dir == nullptr)
        return false;
    // Taken from the open descriptor, so the identity belongs to the folder being listed even if
    // the path is replaced meanwhile.
    struct stat st;
    if (::fstat(::dirfd(dir), &st) != 0) {
        ::closedir(dir);
        return false;
    }
    bool ok = true;
    for (;;) {
        // readdir returns null both at the end and on an error; only errno, cleared first, tells
        // them apart.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            ok = errno == 0;
            break;
        }
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            m_collNames.push_back(name);
    }
    ::closedir(dir);
    if (!ok) {
        m_collNames.clear();
        return false;
    }
    std::sort(m_collNames.begin(), m_collNames.end());
    m_strFolder = posixDir;
    m_nDevice = uint64_t(st.st_dev);
    m_nInode = uint64_t(st.st_ino);
    m_nNext = 0;
    m_bOpen = true;
    return true;
}

bool FolderIteratorPosix::next(std::string& path)
{
    if (!m_bOpen || m_nNext >= m_collNames.size())
        return false;
    path = m_strFolder == "/" ? "/" + m_collNames[m_nNext] : m_strFolder + "/" + m_collNames[m_nNext];
    ++m_nNext;
    return true;
}

void FolderIteratorPosix::close()
{
    m_strFolder.clear();
    m_collNames.clear();
    m_nNext = 0;
    m_bOpen = false;
    m_nDevice = m_nInode = 0;
}

} // namespace QZ::GP
