// The name of a file, a folder or a volume in the system's own path form:
// components separated by ':' (Volume:Folder:Sub:Name.ext), split into volume,
// directory, name body and extension, with a file type and a mode. Every
// change parses the path again and asks the file system what it names, so the
// parts and the mode follow the real object whenever it exists.
//
// On Linux the whole tree is the single volume "Root" (Root:home:me:take.wav is
// /home/me/take.wav); platform/files/PathMapPosix holds the mapping.
#pragma once

#include "gp/src/Files/FileTypeManager_GP.h"

#include <cstdint>
#include <string>

namespace QZ::GP {

class Stream;
class FileObjectPosix;

class FileName {
public:
    enum eMode : int32_t { eEmpty = 0, eFile = 1, eDirectory = 2, eVolume = 3 };

    static constexpr char cDIR_SEPERATOR = ':';

    FileName();
    FileName(const std::string& fullPath);
    FileName(const char* fullPath);
    FileName(const FileName& other);
    // A name of another kind derived from other: the folder that holds it
    // (eDirectory), its volume (eVolume), a copy (eFile) or the empty name.
    FileName(const FileName& other, eMode mode);
    FileName& operator=(const FileName& other);
    // Moving hands the parsed name over as it is (no new parse).
    FileName(FileName&& other) noexcept = default;
    FileName& operator=(FileName&& other) noexcept = default;
    ~FileName();

    // Setters: each builds a new full path and parses it (leniently).
    bool setFull(const std::string& path);
    // As setFull, but reports a structurally impossible name (a file without
    // body or folder, a folder or volume with an extension). The name is set
    // either way.
    bool trySetFull(const std::string& path);
    void setPath(const std::string& path);
    bool setVolume(const std::string& volume);
    void setDir(const std::string& dir);
    bool setName(const std::string& fileName);
    bool setNameBody(const std::string& body);
    bool setNameExt(const std::string& ext, bool asIs);
    bool appendNameExt(const std::string& s, bool asIs);
    bool setExtFromType(bool force);
    // Stores the type without parsing; true when it changed.
    bool setType(FileTypeHandle type);
    void reset();

    // The parts.
    const std::string& getFull() const { return m_strFull; }
    const std::string& getVolume() const { return m_strVolume; }
    const std::string& getDir() const { return m_strDir; }
    const std::string& getNameBody() const { return m_strBody; }
    // The extension with its '.', or empty.
    const std::string& getNameExt() const { return m_strExt; }
    // Body and extension.
    std::string getName() const { return m_strBody + m_strExt; }
    FileTypeHandle getType() const { return m_hType; }
    eMode getMode() const { return m_eMode; }
    bool isEmpty() const { return m_eMode == eEmpty; }
    bool isFile() const { return m_eMode == eFile; }
    bool isDirectory() const { return m_eMode == eDirectory; }
    bool isVolume() const { return m_eMode == eVolume; }

    // Volume + directory.
    std::string getPath() const;
    // Walks the components of the directory part; returns the position to
    // continue from, -1 when there is no further component.
    int getDirPart(int pos, std::string& out, bool backwards) const;
    // The enclosing folder or volume; true when a parent was given.
    bool getParent(FileName& out) const;
    // The POSIX path (UTF-8); an alias file resolved to its target when asked.
    // Empty when the name has no place in the file system.
    std::string getSystemPath(bool resolveAlias) const;

    // Same object: equal POSIX paths with aliases resolved.
    bool operator==(const FileName& other) const;
    bool operator!=(const FileName& other) const { return !(*this == other); }

    // Case-insensitive comparison of file-name text.
    static int compFileStr(const std::string& a, const std::string& b);
    static int compFileStr(const std::string& a, const char* b);
    static int compFileStr(const char* a, const std::string& b);
    static int compFileStr(const char* a, const char* b);

    // The system's path form of a POSIX path; empty when it cannot be made.
    static std::string POSIX2HFSPath(const std::string& posixPath);
    static void makeFullPath(std::string&) {}

    // Platform bridges. From an existing object at a POSIX path (info may
    // carry what a folder walk already knows about it); false when nothing is
    // there, and the name is then empty.
    bool setFullFromSystemObject(const std::string& posixPath, const FileObjectPosix* info, bool resolveAlias);
    // From a POSIX path whose object may not exist yet.
    void setFullFromSystemPath(const std::string& posixPath);

    // The file-name record (version 2). The type is not stored. read gives
    // the empty name and false when the stream ends inside the record.
    void write(Stream& stream) const;
    bool read(Stream& stream);

private:
    bool init(bool lenient);
    bool initFromObject(const FileObjectPosix& object, bool resolveAlias);
    void splitTextually();
    void splitName(const std::string& fileName);
    // Volume + directory as the setters of the file name build on.
    std::string folderPrefix() const;

    std::string m_strFull;
    std::string m_strVolume;
    std::string m_strDir;
    std::string m_strBody;
    std::string m_strExt;
    FileTypeHandle m_hType;
    eMode m_eMode = eEmpty;
};

} // namespace QZ::GP
