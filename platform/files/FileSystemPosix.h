// What the file layer asks the POSIX file system about single objects: kind,
// link target, package type, type and creator codes. Paths are POSIX paths in
// UTF-8 (see PathMapPosix for the mapping from the system's own names).
//
// Stand-ins: an alias file is a symbolic link to anything but a folder; a link
// to a folder behaves as that folder, as links do on Linux. Four-character type
// and creator codes live in the extended attribute "user.quazar.filetype" (8
// bytes, type then creator, first character first) and are absent on file
// systems without user attributes. A package is a folder holding "PkgInfo" (or
// "Contents/PkgInfo") whose first four bytes are its type code, or an
// "Info.plist" with a CFBundlePackageType.
#pragma once

#include <cstdint>
#include <string>

namespace QZ::GP {

class FileObjectPosix {
public:
    enum eKind : int32_t {
        eMissing = 0, // nothing there, or it cannot be examined
        eFile = 1,    // regular file
        eDirectory = 2,
        eLink = 3,    // symbolic link (only as the object's own kind)
        eSpecial = 4  // device, pipe, socket
    };

    // Looks at the object itself (links not followed) and, for a link, at
    // what it finally names. False when nothing is there (or unreachable).
    bool lookUp(const std::string& posixPath);

    const std::string& getPath() const { return m_strPath; }
    eKind getKind() const { return m_eKind; }
    eKind getTargetKind() const { return m_eTargetKind; }

    // A folder, or a link to one.
    bool isDirectory() const { return m_eTargetKind == eDirectory; }
    // A link to anything but a folder (also a dangling one): an alias file.
    bool isAlias() const { return m_eKind == eLink && m_eTargetKind != eDirectory; }
    // An object the file layer can name: regular file, folder or link.
    bool isNameable() const { return m_eKind == eFile || m_eKind == eDirectory || m_eKind == eLink; }

    uint64_t getDevice() const { return m_nDevice; }
    uint64_t getInode() const { return m_nInode; }

private:
    std::string m_strPath;
    eKind m_eKind = eMissing;
    eKind m_eTargetKind = eMissing;
    uint64_t m_nDevice = 0; // of the target for links
    uint64_t m_nInode = 0;
};

class FileSystemPosix {
public:
    // The last component of a POSIX path (the whole text when it has no '/').
    static std::string lastComponent(const std::string& posixPath);

    // The single-entry walk of a path with links followed.
    enum eWalk { eWalkDirectory, eWalkFile, eWalkNotExaminable, eWalkOther, eWalkNoEntry };
    static eWalk walkOne(const std::string& posixPath);

    // The final target of a link chain; false when it dangles or loops.
    static bool resolveLink(const std::string& posixPath, std::string& target);

    // Package test of a folder and its type code.
    static bool getPackageType(const std::string& posixDir, uint32_t& typeCode);

    // Type and creator codes of a file; false when the file has none.
    static bool getTypeCreator(const std::string& posixPath, uint32_t& type, uint32_t& creator);
    static bool setTypeCreator(const std::string& posixPath, uint32_t type, uint32_t creator);

    // The string value of a key in a property list ("Info.plist"); false
    // when the file or the key is missing or the value is not a string.
    static bool readPlistString(const std::string& plistPath, const std::string& key, std::string& value);

    // The property list of a bundle folder ("Contents/Info.plist" or
    // "Info.plist"); empty when it has none.
    static std::string findBundlePlist(const std::string& posixDir);
};

} // namespace QZ::GP
