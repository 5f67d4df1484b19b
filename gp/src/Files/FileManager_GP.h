// The file-system operations of the base library, as static functions on
// file names: tests, creation, deletion, renaming, moving and copying of
// files, aliases (symbolic links here), attributes, bundle versions, folders
// and the standard folders. Every result is true on success; nothing throws.
#pragma once

#include "gp/src/Files/FileName_GP.h"

#include <boost/date_time/posix_time/ptime.hpp>

#include <cstdint>

namespace QZ::GP {

class BundlePosix;

struct FileAttributes {
    enum eFlags : uint32_t {
        eReadOnly = 0x1,     // the user cannot write it
        eInvisible = 0x2,    // hidden (its name begins with '.')
        eNoAccess = 0x4,     // a folder whose contents the user cannot see
        eOwnedByUser = 0x10, // the user owns it
    };

    boost::posix_time::ptime m_creationTime;     // not-a-date-time when the file system keeps none
    boost::posix_time::ptime m_modificationTime; // of the contents
    boost::posix_time::ptime m_accessTime;
    uint32_t m_nSizeKB = 0; // allocated size in kilobytes, rounded to nearest
    uint32_t m_nFlags = 0;
};

class FileManager {
public:
    enum eReadOnlyFlag : int32_t { eReadOnly = 0, eWritable = 1 };

    // Files.
    static bool existsFile(const FileName& name);
    static bool createFile(const FileName& name);
    static bool deleteFile(const FileName& name);
    static bool renameFileTo(const FileName& from, const FileName& to);
    // to may name a folder (a directory name): the file keeps its name there.
    static bool moveFileTo(const FileName& from, const FileName& to);
    static bool copyFileTo(const FileName& from, const FileName& to, bool replace);
    static bool createLinkTo(const FileName& target, const FileName& link);
    static bool getFileAttributes(const FileName& name, FileAttributes& out);
    static bool setFileAccess(const FileName& name, eReadOnlyFlag flag);
    static bool getFileVersion(const BundlePosix* bundle, unsigned int& version);
    static bool getFileVersion(const FileName& name, unsigned int& version);
    static FileTypeHandle getType(const FileName& name) { return name.getType(); }

    // Folders.
    static bool existsDir(const FileName& name);
    // A folder (or a link to one) at a POSIX path: the question of existsDir
    // without a name in the system's form to make and map back.
    static bool existsSystemDir(const std::string& posixPath);
    static bool createDir(const FileName& name);
    static bool renameDirTo(const FileName& from, const FileName& to);
    static bool removeDir(const FileName& name);
    // There is no current directory.
    static bool getCurDir(FileName& out);
    static bool setCurDir(const FileName& name);
    // Unique temporary names are made by a higher layer.
    static bool getTmpFileName(FileName& out);

    // Standard folders: a directory name and true, or false with the name
    // unchanged (getTmpDir resets it first). The maker folder ("Quazar") and
    // the sub-folder (':'-separated levels) are only named, not created.
    static bool getUserHomeDir(FileName& out);
    static bool getUserDocumentsDir(FileName& out, const char* sub);
    static bool getUserApplicationDataDir(FileName& out, bool maker, const char* sub);
    static bool getUserAudioPlugInDir(FileName& out, const char* sub);
    static bool getUserFavoritesDir(FileName& out);
    static bool getUserMusicDir(FileName& out);
    static bool getUserPicturesDir(FileName& out);
    static bool getCommonDocumentsDir(FileName& out, const char* sub);
    static bool getCommonApplicationDataDir(FileName& out, bool maker, const char* sub);
    static bool getCommonAudioPlugInDir(FileName& out, const char* sub);
    static bool getSharedProgramFilesDir(FileName& out, bool maker);
    static bool getProgramFilesDir(FileName& out, bool maker, const char* sub);
    static bool getTmpDir(FileName& out);

    // The maker's folder under the application data and program folders.
    static constexpr const char* cMakerFolder = "Quazar";
};

} // namespace QZ::GP
