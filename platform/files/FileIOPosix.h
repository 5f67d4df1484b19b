// Opening, creating, replacing and renaming files through the C library and
// POSIX, so that the file layer never opens a pipe or a device as a file and
// never destroys a file before its replacement is complete.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace QZ::GP {

class FileIOPosix {
public:
    // An existing regular file for binary reading ("rb") or update ("r+b");
    // null for anything else (missing, folder, pipe, device, no access).
    static FILE* openRegular(const std::string& path, bool update);

    // A new, empty file beside target (same folder, so that a rename can
    // replace target) for binary writing, with target's permissions when it
    // exists. Null when it cannot be made, or when target exists and is not a
    // regular file. A mode of 0 or more is used instead of target's.
    static FILE* createTempBeside(const std::string& target, std::string& tempPath, int mode = -1);

    // Flushes, syncs and closes the file, then renames it over target. When
    // any step fails the temporary file is removed, target is left as it was,
    // and the answer is false.
    static bool commitTemp(FILE* file, const std::string& tempPath, const std::string& target);
    // Closes and removes the temporary file.
    static void discardTemp(FILE* file, const std::string& tempPath);

    // Replaces target with data, with the given permissions, through a
    // temporary file beside it: target is either the old or the new file.
    static bool replaceWith(const std::string& target, std::string_view data, int mode);

    // A new empty file; false when something is already there or it cannot be made.
    static bool createEmpty(const std::string& path);

    // Renames without replacing anything at to. errnoOut receives the error
    // (EXDEV when from and to are on different file systems).
    static bool renameNoReplace(const std::string& from, const std::string& to, int* errnoOut = nullptr);

    // A symbolic link at path naming target; an existing link at path is
    // replaced atomically, anything else there makes it fail.
    static bool createSymlink(const std::string& target, const std::string& path);

    // Size in bytes of a regular file; -1 when it is none.
    static long long sizeOf(const std::string& path);
};

} // namespace QZ::GP
