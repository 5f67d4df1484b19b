/*
 * Carries out file and folder operations on FileName values by turning them into POSIX paths and
 * calling the system or the platform helpers; callers get a bool and no reason for a failure.
 * Larger operations are built from smaller ones: a move is a rename where possible, otherwise a
 * copy followed by a delete, and a copy first asks FileTypeManager for the source's type. Standard
 * folders go the other way, from a POSIX path to the HFS form a FileName holds. Nothing is
 * remembered between calls, so a check for existence holds only for the moment it is made.
 */
#include "gp/src/Files/FileManager_GP.h"

#include "gp/src/Common/DateTime_GP.h"
#include "gp/src/Files/FileStorage_GP.h"
#include "platform/files/BundlePosix.h"
#include "platform/files/FileIOPosix.h"
#include "platform/files/FileSystemPosix.h"
#include "platform/files/PathMapPosix.h"
#include "platform/files/StandardFoldersPosix.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace QZ::GP {

namespace {

// Cuts at the last slash: "/a/b" gives "/a", while "/a" and a text without a slash give "/".
std::string parentOf(const std::string& posixPath)
{
    const size_t slash = posixPath.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return posixPath.substr(0, slash);
}

// The root already ends in a slash, so it gets no second one: "/" and "a" give "/a".
std::string joinPosix(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// A new last component for a path: the system's text in POSIX form; names
// that do not fit (more than 255 bytes) are refused, not cut.
bool posixComponent(const std::string& name, std::string& out)
{
    // "." and ".." would name the folder itself or its parent instead of a new entry in it.
    return !name.empty() && PathMapPosix::componentToPosix(name, out) && !out.empty() && out != "." &&
           out != "..";
}

// Whether the user may write the object: its owner by the owner's write
// bit (so that also an administrator sees a file made read-only as such),
// everybody else by the access check.
bool userCanWrite(const std::string& path, const struct stat& st)
{
    if (st.st_uid == ::geteuid())
        return (st.st_mode & S_IWUSR) != 0;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool userCan(const std::string& path, int what)
{
    // AT_EACCESS checks with the effective user and group, the ones that count when a file is
    // really opened; a plain access() would use the real ones.
    return ::faccessat(AT_FDCWD, path.c_str(), what, AT_EACCESS) == 0;
}

// out is changed only once the folder is known and its path converted; on false it keeps what it
// held.
bool systemFolder(StandardFoldersPosix::eFolder folder, FileName& out)
{
    const std::string posix = StandardFoldersPosix::find(folder);
    if (posix.empty())
        return false;
    const std::string hfs = FileName::POSIX2HFSPath(posix);
    if (hfs.empty())
        return false;
    out.reset();
    out.setDir(hfs);
    return true;
}

// A null or empty level adds nothing, so callers can pass their optional sub folder on unchecked.
void appendLevel(FileName& out, const char* level)
{
    if (level != nullptr && level[0] != '\0')
        out.setPath(out.getPath() + level);
}

bool systemFolder(StandardFoldersPosix::eFolder folder, FileName& out, bool maker, const char* sub)
{
    if (!systemFolder(folder, out))
        return false;
    // The maker's folder comes first and sub lies inside it.
    if (maker)
        appendLevel(out, FileManager::cMakerFolder);
    appendLevel(out, sub);
    return true;
}

} // namespace

// --- Files ------------------------------------------------------------------

bool FileManager::existsFile(const FileName& name)
{
    FileObjectPosix object;
    if (!object.lookUp(name.getSystemPath(false)))
        return false;
    // A folder counts only when it is named as a file (a package).
    if (object.isDirectory())
        return name.isFile();
    return true;
}

bool FileManager::createFile(const FileName& name)
{
    // The type is required because the type code stored with the new file is derived from it.
    if (!name.isFile() || name.getType().isNull())
        return false;
    // An existing file is success and keeps its content and its type code.
    if (existsFile(name))
        return true;
    const std::string path = name.getSystemPath(false);
    if (!FileIOPosix::createEmpty(path))
        return false;
    // Without extended attributes the file simply stays without type code.
    FileSystemPosix::setTypeCreator(path, FileTypeManager::getDefaultMacMagic(name.getType()),
                                    FileTypeManager::m_sApplicationSignature);
    return true;
}

bool FileManager::deleteFile(const FileName& name)
{
    const std::string path = name.getSystemPath(false);
    FileObjectPosix object;
    if (!object.lookUp(path))
        return false;
    // rmdir takes only an empty folder, so deleting one that still has content fails and leaves it
    // whole.
    if (object.getKind() == FileObjectPosix::eDirectory)
        return ::rmdir(path.c_str()) == 0;
    return ::unlink(path.c_str()) == 0;
}

// Only the name of to counts: the file stays in its own folder whatever path to holds. Folders are
// refused here and go through renameDirTo.
bool FileManager::renameFileTo(const FileName& from, const FileName& to)
{
    const std::string path = from.getSystemPath(false);
    FileObjectPosix object;
    if (!object.lookUp(path) || object.isDirectory())
        return false;
    std::string newName;
    if (!posixComponent(to.getName(), newName))
        return false;
    const std::string newPath = joinPosix(parentOf(path), newName);
    // An unchanged name is success without touching the disk.
    if (newPath == path)
        return true;
    // Renaming never replaces another file.
    return FileIOPosix::renameNoReplace(path, newPath);
}

// Works in two steps: the file first goes to the new folder under its old name, then is renamed
// there if to has another name. Moving a.txt from /x to b.txt in /y passes through /y/a.txt, so
// that name must be free in /y as well.
bool FileManager::moveFileTo(const FileName& from, const FileName& to)
{
    // The source is deleted only after the copy has reported success.
    if (from.getVolume() != to.getVolume())
        return copyFileTo(from, to, true) && deleteFile(from);

    if (from.getPath() != to.getPath()) {
        const std::string source = from.getSystemPath(false);
        FileObjectPosix object;
        if (!object.lookUp(source))
            return false;
        // With a path and no name, the system path is that of the folder itself.
        FileName folder;
        folder.setPath(to.getPath());
        const std::string targetFolder = folder.getSystemPath(false);
        FileObjectPosix folderObject;
        if (!folderObject.lookUp(targetFolder) || !folderObject.isDirectory())
            return false;
        // The name is taken from the source's POSIX path, so the file keeps its spelling on disk
        // without a second conversion.
        const std::string target = joinPosix(targetFolder, FileSystemPosix::lastComponent(source));
        int error = 0;
        if (!FileIOPosix::renameNoReplace(source, target, &error)) {
            // rename cannot cross file systems and reports EXDEV, which can happen within one
            // volume as FileName sees it; other errors are final.
            if (error != EXDEV)
                return false;
            // Another file system: copy, verify, and only then delete the source.
            FileObjectPosix existing;
            // The copy would replace a file of that name, so a taken target is refused first, as
            // the plain rename does.
            if (existing.lookUp(target))
                return false;
            FileName moved(from);
            moved.setPath(to.getPath());
            if (!copyFileTo(from, moved, true) || !deleteFile(from))
                return false;
        }
    }

    // A folder as target: the file keeps its name there.
    if (!to.getName().empty() && from.getName() != to.getName()) {
        // The file now lies in the new folder under its old name, and the rename has to start from
        // there.
        FileName moved(from);
        moved.setPath(to.getPath());
        return renameFileTo(moved, to);
    }
    return true;
}

// Copies the content in blocks and reports success only when the finished file has the size the
// source had at opening. moveFileTo relies on this before it deletes the source.
bool FileManager::copyFileTo(const FileName& from, const FileName& to, bool)
{
    FileName source;
    // Working on fresh names built from the full text leaves the caller's objects, and the types
    // they hold, unchanged.
    source.setFull(from.getFull());
    FileTypeManager::determineType(source);
    // The copy takes the type found for the source, not one suggested by the target's name; when
    // none is found, the standard unknown type stands in.
    FileTypeHandle type = source.getType();
    if (type.isNull())
        type = FileTypeManager::getStdType(FileTypeManager::eUnknown);

    FileName target;
    target.setFull(to.getFull());
    target.setType(type);

    FileStorage in;
    if (!in.open(source, IStorage::eRead))
        return false;
    const int64_t size = in.getRemaining();
    if (size < 0)
        return false;
    FileStorage out;
    if (!out.open(target, IStorage::eWrite))
        return false;

    std::vector<uint8_t> buffer(64 * 1024);
    // 150,000 bytes are copied as 65,536, 65,536 and 18,928. An empty file skips the loop and goes
    // straight to closing.
    for (int64_t left = size; left > 0;) {
        const uint64_t chunk = uint64_t(std::min<int64_t>(left, int64_t(buffer.size())));
        // A source that shrinks during the copy gives a short read and ends it like a failed
        // write; the output begun so far is discarded.
        if (in.read(buffer.data(), chunk) != chunk || out.write(buffer.data(), chunk) != chunk) {
            out.discard();
            return false;
        }
        left -= int64_t(chunk);
    }
    // The copy only replaces the target when every byte reached the disk.
    const std::string targetPath = target.getSystemPath(true);
    if (!out.close())
        return false;
    in.close();
    return FileIOPosix::sizeOf(targetPath) == size;
}

bool FileManager::createLinkTo(const FileName& target, const FileName& link)
{
    if (!target.isFile() && (link.isFile() || link.isDirectory()))
        return false;
    const std::string targetPath = target.getSystemPath(true);
    FileObjectPosix object;
    // The target must exist, although a symbolic link could be made without it.
    if (!object.lookUp(targetPath))
        return false;
    FileName alias(link);
    // In a folder the link is named after its target, so a target "Kit" gives "Kit Alias";
    // otherwise the link's own name gets the ending.
    alias.setName((link.isDirectory() ? target.getName() : link.getName()) + " Alias");
    const std::string aliasPath = alias.getSystemPath(false);
    if (aliasPath.empty())
        return false;
    return FileIOPosix::createSymlink(targetPath, aliasPath);
}

bool FileManager::getFileAttributes(const FileName& name, FileAttributes& out)
{
    const std::string path = name.getSystemPath(true);
    // Two queries are needed: statx is the one that can report the creation time, and userCanWrite
    // takes the owner and mode from a struct stat.
    struct statx sx;
    if (path.empty() ||
        ::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;

    auto pointInTime = [](const statx_timestamp& t) {
        timespec ts;
        ts.tv_sec = time_t(t.tv_sec);
        ts.tv_nsec = long(t.tv_nsec);
        return DateTime::makeFrom(ts);
    };
    FileAttributes a;
    // Not every file system records a creation time; the mask tells whether the field was filled
    // in, and without it the time stays marked as unknown.
    a.m_creationTime = (sx.stx_mask & STATX_BTIME) ? pointInTime(sx.stx_btime)
                                                   : boost::posix_time::ptime(boost::posix_time::not_a_date_time);
    a.m_modificationTime = pointInTime(sx.stx_mtime);
    a.m_accessTime = pointInTime(sx.stx_atime);
    // Counts the space taken on disk, not the file's length, in 512-byte blocks rounded to the
    // nearest KiB with halves going up: 8 blocks give 4, 3 blocks give 2, none give 0.
    a.m_nSizeKB = uint32_t((uint64_t(sx.stx_blocks) * 512 + 512) / 1024);
    if (!userCanWrite(path, st))
        a.m_nFlags |= FileAttributes::eReadOnly;
    // A leading dot hides a file by Unix convention.
    const std::string shownName = FileSystemPosix::lastComponent(name.getSystemPath(false));
    if (!shownName.empty() && shownName[0] == '.')
        a.m_nFlags |= FileAttributes::eInvisible;
    // A folder needs both rights to be usable: read to list its entries and execute to reach them.
    if (S_ISDIR(st.st_mode) && (!userCan(path, R_OK) || !userCan(path, X_OK)))
        a.m_nFlags |= FileAttributes::eNoAccess;
    if (st.st_uid == ::geteuid())
        a.m_nFlags |= FileAttributes::eOwnedByUser;
    // The caller's record is written only at the end, so a failure leaves it as it was.
    out = a;
    return true;
}

bool FileManager::setFileAccess(const FileName& name, eReadOnlyFlag flag)
{
    const std::string path = name.getSystemPath(true);
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return false;
    const bool wantWritable = flag != eReadOnly;
    // A file already in the wanted state keeps its mode bits exactly.
    if (userCanWrite(path, st) == wantWritable)
        return true;
    // A change replaces the whole mode and leaves rights to the owner alone: a file with 0644 that
    // is made read-only ends with 0400.
    return ::chmod(path.c_str(), wantWritable ? 0600 : 0400) == 0;
}

bool FileManager::getFileVersion(const BundlePosix* bundle, unsigned int& version)
{
    // Zero stands for no version, so it is set before the first way out.
    version = 0;
    if (bundle == nullptr)
        return false;
    // The bundle's number wins; its text is parsed only when the number is 0.
    version = bundle->getVersionNumber();
    if (version != 0)
        return true;
    std::string text;
    if (!bundle->getVersionString(text))
        return false;

    // "5.0.2.300" -> 0x0500022C: up to four decimal components, the low
    // eight bits of each from the top byte down.
    size_t i = text.find_first_of("0123456789");
    if (i == std::string::npos)
        return false;
    for (int component = 0; component < 4; ++component) {
        uint32_t number = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            number = number * 10 + uint32_t(text[i++] - '0');
        version |= (number & 0xFF) << (24 - 8 * component);
        // Parsing stops at the first character that is not a dot, or at a dot ending the text, and
        // the remaining bytes stay 0: "v2.1b3" gives 0x02010000.
        if (i + 1 >= text.size() || text[i] != '.')
            break;
        ++i;
    }
    // A text such as "0.0" yields 0 and so counts as having no version.
    return version != 0;
}

bool FileManager::getFileVersion(const FileName& name, unsigned int& version)
{
    BundlePosix bundle;
    if (!bundle.open(name.getSystemPath(true))) {
        version = 0;
        return false;
    }
    return getFileVersion(&bundle, version);
}

// --- Folders ----------------------------------------------------------------

bool FileManager::existsDir(const FileName& name)
{
    // Only the path part is tested: a name that points to a file asks whether the file's folder
    // exists.
    if (name.getFull().empty() || name.getPath().empty())
        return false;
    FileName folder;
    folder.setPath(name.getPath());
    const std::string path = folder.getSystemPath(true);
    FileObjectPosix object;
    return object.lookUp(path) && object.isDirectory();
}

// Takes a path already in POSIX form, so no FileName conversion is involved.
bool FileManager::existsSystemDir(const std::string& posixPath)
{
    FileObjectPosix object;
    return !posixPath.empty() && object.lookUp(posixPath) && object.isDirectory();
}

bool FileManager::createDir(const FileName& name)
{
    // A folder that is already there is success, so callers need not check first.
    if (existsDir(name))
        return true;
    std::string folder = name.getPath();
    // The path ends in a separator when it names a folder; it is taken off before the conversion
    // to POSIX form.
    if (!folder.empty() && folder.back() == FileName::cDIR_SEPERATOR)
        folder.pop_back();
    const std::string path = PathMapPosix::toPosix(folder);
    if (path.empty() || path == "/")
        return false;
    // Creates one level only: mkdir fails when the parent is missing, so nested folders are made
    // from the top down. The process's umask reduces the 0777.
    return ::mkdir(path.c_str(), 0777) == 0;
}

// The new name is the last level of to's path and the levels above it are ignored, so the folder
// stays in its parent: with New as that level, /data/Old becomes /data/New.
bool FileManager::renameDirTo(const FileName& from, const FileName& to)
{
    const std::string path = from.getSystemPath(false);
    FileObjectPosix object;
    if (!object.lookUp(path) || path == "/")
        return false;
    std::string folder = to.getPath();
    if (!folder.empty() && folder.back() == FileName::cDIR_SEPERATOR)
        folder.pop_back();
    const size_t sep = folder.rfind(FileName::cDIR_SEPERATOR);
    std::string newName;
    // A path with a single level has no folder below the volume to take the name from and is
    // refused.
    if (sep == std::string::npos || !posixComponent(folder.substr(sep + 1), newName))
        return false;
    const std::string newPath = joinPosix(parentOf(path), newName);
    if (newPath == path)
        return true;
    return FileIOPosix::renameNoReplace(path, newPath);
}

bool FileManager::removeDir(const FileName& name)
{
    const std::string path = name.getSystemPath(false);
    FileObjectPosix object;
    if (!object.lookUp(path) || object.getKind() != FileObjectPosix::eDirectory)
        return false;
    // Only an empty folder goes; content makes rmdir fail.
    return ::rmdir(path.c_str()) == 0;
}

bool FileManager::getCurDir(FileName& out)
{
    out.reset();
    return false;
}

bool FileManager::setCurDir(const FileName&)
{
    return false;
}

bool FileManager::getTmpFileName(FileName&)
{
    return false;
}

// --- Standard folders -------------------------------------------------------

bool FileManager::getUserHomeDir(FileName& out)
{
    return systemFolder(StandardFoldersPosix::eUserHome, out);
}

bool FileManager::getUserDocumentsDir(FileName& out, const char* sub)
{
    // Document and plug-in folders have no maker level; for application data and program folders
    // the caller decides.
    return systemFolder(StandardFoldersPosix::eUserDocuments, out, false, sub);
}

bool FileManager::getUserApplicationDataDir(FileName& out, bool maker, const char* sub)
{
    return systemFolder(StandardFoldersPosix::eUserApplicationData, out, maker, sub);
}

bool FileManager::getUserAudioPlugInDir(FileName& out, const char* sub)
{
    return systemFolder(StandardFoldersPosix::eUserAudioPlugIns, out, false, sub);
}

bool FileManager::getUserFavoritesDir(FileName& out)
{
    return systemFolder(StandardFoldersPosix::eUserFavorites, out);
}

bool FileManager::getUserMusicDir(FileName& out)
{
    return systemFolder(StandardFoldersPosix::eUserMusic, out);
}

bool FileManager::getUserPicturesDir(FileName& out)
{
    return systemFolder(StandardFoldersPosix::eUserPictures, out);
}

bool FileManager::getCommonDocumentsDir(FileName& out, const char* sub)
{
    return systemFolder(StandardFoldersPosix::eCommonDocuments, out, false, sub);
}

bool FileManager::getCommonApplicationDataDir(FileName& out, bool maker, const char* sub)
{
    return systemFolder(StandardFoldersPosix::eCommonApplicationData, out, maker, sub);
}

bool FileManager::getCommonAudioPlugInDir(FileName& out, const char* sub)
{
    return systemFolder(StandardFoldersPosix::eCommonAudioPlugIns, out, false, sub);
}

bool FileManager::getSharedProgramFilesDir(FileName& out, bool maker)
{
    // The shared program files lie in the common application data folder, so this gives the same
    // result as getCommonApplicationDataDir without a sub folder.
    return systemFolder(StandardFoldersPosix::eCommonApplicationData, out, maker, nullptr);
}

bool FileManager::getProgramFilesDir(FileName& out, bool maker, const char* sub)
{
    return systemFolder(StandardFoldersPosix::eProgramFiles, out, maker, sub);
}

bool FileManager::getTmpDir(FileName& out)
{
    // Cleared first, so unlike with the other standard folders a failure leaves out empty.
    out.reset();
    return systemFolder(StandardFoldersPosix::eTemporary, out);
}

// --- Type determination -----------------------------------------------------

bool FileTypeManager::determineType(FileName& name)
{
    // Three sources are asked in turn: the extension, then whether the object is a folder, then
    // the type code stored with the file. When none gives a useful type, the result is false and
    // the name keeps the type it had.
    if (!name.isFile() || !FileManager::existsFile(name))
        return false;
    const std::string& ext = name.getNameExt();
    // The extension includes its dot, which is dropped for the search: ".wav" is looked up as
    // "wav", and a lone dot counts as no extension.
    if (ext.size() > 1) {
        const FileTypeHandle type = getUniqueTypeForExtension(ext.substr(1));
        if (FileTypeManager::isUsefulType(type))
            return name.setType(type);
    }
    const std::string path = name.getSystemPath(true);
    FileObjectPosix object;
    if (!object.lookUp(path))
        return false;
    // A folder gets this far only when it is named as a file, since existsFile turns away the
    // others.
    if (object.isDirectory()) {
        name.setType(getStdType(eDirectory));
        return true;
    }
    uint32_t code = 0;
    uint32_t creator = 0;
    // Files from systems without type codes, or on file systems without extended attributes, end
    // here undetermined.
    if (!FileSystemPosix::getTypeCreator(path, code, creator))
        return false;
    const FileTypeHandle type = getUniqueTypeForMacMagic(code);
    if (!FileTypeManager::isUsefulType(type))
        return false;
    return name.setType(type);
}

} // namespace QZ::GP
