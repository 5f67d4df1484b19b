// Walks the entries of a folder, optionally through all its sub-folders
// (depth first: a folder is handed out before its contents), one file name per
// call, filtered by file type. Hidden entries (names beginning with '.') and,
// unless asked for, aliases are passed over; so are devices, pipes and
// sockets. A folder already open further up the walk (a link loop) is handed
// out but not entered again; a folder that cannot be read is left silently.
#pragma once

#include "gp/src/Files/FileName_GP.h"

#include <cstdint>
#include <vector>

namespace QZ::GP {

class FolderIteratorPosix;

class FileSearch {
public:
    enum eFlags : uint32_t {
        eRecursive = 0x1,    // descend into sub-folders
        eResolveAlias = 0x2, // hand out alias files, resolved to their targets
    };

    // The start folder and 99 nested levels.
    static constexpr int cMaxLevels = 100;

    // type: the Unknown type for every file and folder, the Directory type for
    // folders only, any other type for files of that type.
    FileSearch(FileTypeHandle type, const FileName& folder, unsigned int flags);
    ~FileSearch();
    FileSearch(const FileSearch&) = delete;
    FileSearch& operator=(const FileSearch&) = delete;

    // The next matching entry; false when the search is exhausted. depth
    // receives the entry's level (0 for the start folder's entries).
    bool findNext(FileName& out, int* depth = nullptr);

private:
    bool isOnWalk(uint64_t device, uint64_t inode) const;

    uint32_t m_nFlags;
    FileTypeHandle m_hType;
    int m_nDepth = 0;
    std::vector<FolderIteratorPosix*> m_aIterators; // one per open level
    bool m_bPending = true;                          // the level at m_nDepth is still to be opened
    std::string m_strNextFolder;                     // what that level iterates
    bool m_bDone = false;
};

} // namespace QZ::GP
