/*
 * Walks a folder tree one entry per call, keeping a stack of open folder iterators between calls.
 * With no descent pending, m_nDepth is the index of the top iterator; with m_bPending set it is
 * the level that the next pass opens from m_strNextFolder. findNext takes an entry from the top
 * iterator, filters it, notes a descent where one is wanted and pops levels that run out, until
 * level 0 ends.
 */
#include "gp/src/Files/FileSearch_GP.h"

#include "platform/files/FileSystemPosix.h"
#include "platform/files/FolderIteratorPosix.h"

#include <fcntl.h>
#include <unistd.h>

namespace QZ::GP {

namespace {

// A folder whose entries the user may not see (no read or no search right).
bool isHiddenFromUser(const std::string& path)
{
    // AT_EACCESS checks with the effective user and group ids, as a real open would. A path that
    // has vanished also counts as hidden.
    return ::faccessat(AT_FDCWD, path.c_str(), R_OK | X_OK, AT_EACCESS) != 0;
}

} // namespace

FileSearch::FileSearch(FileTypeHandle type, const FileName& folder, unsigned int flags)
    : m_nFlags(flags)
    , m_hType(type)
{
    m_strNextFolder = folder.getSystemPath(false);
    FileObjectPosix object;
    std::string target;
    // A start folder that is itself an alias is followed even without eResolveAlias.
    if (object.lookUp(m_strNextFolder) && object.isAlias() && FileSystemPosix::resolveLink(m_strNextFolder, target))
        m_strNextFolder = target;
    m_aIterators.reserve(8);
}

FileSearch::~FileSearch()
{
    for (FolderIteratorPosix* it : m_aIterators)
        delete it;
}

bool FileSearch::isOnWalk(uint64_t device, uint64_t inode) const
{
    // Device and inode are compared because a link loop reaches the same folder under a new path
    // each time.
    for (const FolderIteratorPosix* it : m_aIterators)
        if (it->getDevice() == device && it->getInode() == inode)
            return true;
    return false;
}

bool FileSearch::findNext(FileName& out, int* depth)
{
    out.reset();
    if (m_bDone)
        return false;

    const FileTypeHandle unknownType = FileTypeManager::getStdType(FileTypeManager::eUnknown);
    const FileTypeHandle directoryType = FileTypeManager::getStdType(FileTypeManager::eDirectory);
    const bool resolveAliases = (m_nFlags & eResolveAlias) != 0;

    for (;;) {
        if (m_bPending) {
            m_bPending = false;
            auto* it = new FolderIteratorPosix;
            if (!it->open(m_strNextFolder)) {
                delete it;
                // A start folder that cannot be opened ends the search; deeper down, the walk
                // resumes in the parent, whose iterator is still on top.
                if (m_nDepth == 0) {
                    m_bDone = true;
                    return false;
                }
                --m_nDepth;
                continue;
            }
            m_aIterators.push_back(it);
        }

        FolderIteratorPosix* level = m_aIterators.back();
        std::string path;
        if (!level->next(path)) {
            delete level;
            m_aIterators.pop_back();
            if (m_nDepth == 0) {
                m_bDone = true;
                return false;
            }
            --m_nDepth;
            continue;
        }

        if (FileSystemPosix::lastComponent(path)[0] == '.')
            continue;
        FileObjectPosix object;
        if (!object.lookUp(path) || !object.isNameable())
            continue; // vanished, or a device, pipe or socket
        if (object.isAlias() && (!resolveAliases || object.getTargetKind() == FileObjectPosix::eSpecial))
            continue;
        if (object.isDirectory() && isHiddenFromUser(path))
            continue;
        if (!out.setFullFromSystemObject(path, &object, resolveAliases))
            continue;
        // Saved before a descent raises m_nDepth: a sub-folder of the start folder reports 0, its
        // contents 1.
        const int entryDepth = m_nDepth;

        if (out.isDirectory()) {
            // Descend, unless the folder is already open further up (a link
            // loop) or the search holds no further level.
            if ((m_nFlags & eRecursive) != 0 && m_nDepth + 1 < cMaxLevels &&
                !isOnWalk(object.getDevice(), object.getInode())) {
                // The descent is only noted here, so the folder goes out first. It is noted even
                // when the type filter drops the folder, as files inside may match. Level 98 can
                // still open level 99, which opens nothing more.
                ++m_nDepth;
                m_bPending = true;
                m_strNextFolder = path;
            }
            if (m_hType == unknownType || m_hType == directoryType) {
                if (depth != nullptr)
                    *depth = entryDepth;
                return true;
            }
            out.reset();
            continue;
        }

        if (m_hType != directoryType && (m_hType == unknownType || m_hType == out.getType())) {
            if (depth != nullptr)
                *depth = entryDepth;
            return true;
        }
        out.reset();
    }
}

} // namespace QZ::GP
