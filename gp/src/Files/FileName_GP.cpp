/*
 * Keeps a ':'-separated file name as full text together with its parts (volume, directory, body,
 * extension), a mode and a type. The setters that change the path join a new full text from the
 * old parts and hand it to init, which derives the parts again. init asks the file system first
 * and takes the name from the object found there; otherwise it splits the text. The outcome
 * therefore depends on what is on disk at that moment, and copying a name also repeats the parse.
 * Names can also be made from POSIX paths and stored in versioned records.
 */
#include "gp/src/Files/FileName_GP.h"

#include "gp/src/Common/StringHelpers_GP.h"
#include "gp/src/Common/Stream_GP.h"
#include "platform/files/FileSystemPosix.h"
#include "platform/files/PathMapPosix.h"

#include <vector>

namespace QZ::GP {

namespace {

// A path in directory or volume context ends with ':'.
std::string normalize(const std::string& path)
{
    // An empty path stays empty, so a bare file name gets no ':' in front; "Disk:Music" becomes
    // "Disk:Music:".
    if (!path.empty() && path.back() != FileName::cDIR_SEPERATOR)
        return path + FileName::cDIR_SEPERATOR;
    return path;
}

} // namespace

FileName::FileName() = default;

FileName::FileName(const std::string& fullPath)
    : m_strFull(fullPath)
{
    init(true);
}

FileName::FileName(const char* fullPath)
    : m_strFull(fullPath ? fullPath : "")
{
    init(true);
}

// Mode and type are copied before init runs because init reads both: a root volume name keeps a
// mode that is already set, and an existing file without extension can keep its type. The copy may
// still differ from the source if the disk has changed since.
FileName::FileName(const FileName& other)
    : m_strFull(other.m_strFull)
    , m_hType(other.m_hType)
    , m_eMode(other.m_eMode)
{
    init(true);
}

FileName::FileName(const FileName& other, eMode mode)
{
    switch (mode) {
    case eDirectory:
        // Body and extension are still empty here, so the full text becomes the folder path alone.
        setPath(other.m_strVolume + other.m_strDir);
        m_hType = FileTypeManager::getStdType(FileTypeManager::eDirectory);
        break;
    case eVolume:
        // Filled by hand without init, so m_strDir stays empty, whereas a parsed root volume has
        // ":". folderPrefix allows for this difference.
        m_strVolume = other.m_strVolume;
        m_strFull = other.m_strVolume;
        m_eMode = eVolume;
        m_hType = FileTypeManager::getStdType(FileTypeManager::eVolume);
        break;
    case eFile:
        m_strFull = other.m_strFull;
        init(true);
        // Comes after init, which may have given an existing file another type.
        m_hType = other.m_hType;
        break;
    case eEmpty:
        break;
    }
}

FileName& FileName::operator=(const FileName& other)
{
    if (this != &other) {
        m_strFull = other.m_strFull;
        m_hType = other.m_hType;
        m_eMode = other.m_eMode;
        init(true);
    }
    return *this;
}

FileName::~FileName() = default;

bool FileName::setFull(const std::string& path)
{
    // The earlier mode and type are not cleared first, and init may carry them over; call reset
    // before this when nothing of the old name should count.
    m_strFull = path;
    init(true);
    return true;
}

// The strict form of setFull. On false the name has already been replaced; the old one is not
// restored.
bool FileName::trySetFull(const std::string& path)
{
    m_strFull = path;
    return init(false);
}

void FileName::setPath(const std::string& path)
{
    // Only the folder changes; body and extension stay. With body "a" and extension ".wav", the
    // path "Disk:Music" gives "Disk:Music:a.wav".
    m_strFull = normalize(path) + m_strBody + m_strExt;
    if (m_eMode == eEmpty)
        m_eMode = eDirectory;
    init(true);
}

bool FileName::setVolume(const std::string& volume)
{
    // No separator is added after the volume, because a non-empty m_strDir begins with one.
    m_strFull = volume + m_strDir + m_strBody + m_strExt;
    if (m_eMode == eEmpty)
        m_eMode = eVolume;
    init(true);
    return true;
}

void FileName::setDir(const std::string& dir)
{
    // dir must begin with ':', since nothing is put between it and the volume: "Disk" and ":Music"
    // give "Disk:Music:", but "Music" would give "DiskMusic:".
    m_strFull = m_strVolume + normalize(dir) + m_strBody + m_strExt;
    if (m_eMode != eFile && m_eMode != eDirectory)
        m_eMode = eDirectory;
    init(true);
}

bool FileName::setName(const std::string& fileName)
{
    // The folder or volume type has to go before the parse: splitTextually sets no type, so a file
    // that does not exist yet would otherwise keep the type of the folder.
    if (m_eMode == eDirectory || m_eMode == eVolume)
        m_hType = FileTypeHandle();
    m_strFull = folderPrefix() + fileName;
    m_eMode = eFile;
    init(true);
    return true;
}

bool FileName::setNameBody(const std::string& body)
{
    if (m_eMode == eDirectory || m_eMode == eVolume)
        m_hType = FileTypeHandle();
    m_strFull = folderPrefix() + body + m_strExt;
    m_eMode = eFile;
    init(true);
    return true;
}

// With asIs the caller supplies the dot. Otherwise one is added, so "wav" becomes ".wav" and an
// empty ext leaves a lone ".".
bool FileName::setNameExt(const std::string& ext, bool asIs)
{
    m_strFull = folderPrefix() + m_strBody + (asIs ? ext : "." + ext);
    init(true);
    return true;
}

bool FileName::appendNameExt(const std::string& s, bool asIs)
{
    // The old extension becomes part of the body: "a.wav" with "bak" gives "a.wav.bak", split into
    // "a.wav" and ".bak".
    setName(m_strBody + m_strExt + (asIs ? s : "." + s));
    init(true);
    return true;
}

// The result tells whether the name lacked an extension before the call, not whether it changed:
// forcing a new one onto "a.wav" returns false.
bool FileName::setExtFromType(bool force)
{
    // A lone "." counts as no extension, hence the comparison with 1.
    const bool hadNoExt = m_strExt.size() <= 1;
    if (hadNoExt || force)
        setNameExt(FileTypeManager::getDefaultExtension(m_hType), false);
    init(true);
    return hadNoExt;
}

// Changes the handle only, not the text or the mode. A later init may replace the type, so set it
// after any call that parses.
bool FileName::setType(FileTypeHandle type)
{
    const bool changed = type != m_hType;
    m_hType = type;
    return changed;
}

void FileName::reset()
{
    m_strFull.clear();
    m_strVolume.clear();
    m_strDir.clear();
    m_strBody.clear();
    m_strExt.clear();
    m_hType = FileTypeHandle();
    m_eMode = eEmpty;
}

std::string FileName::getPath() const
{
    return m_strVolume + m_strDir;
}

std::string FileName::folderPrefix() const
{
    // A volume name made from another name or read from a record has no
    // directory part; a file put on it goes into the volume's root directory.
    if (m_strDir.empty() && !m_strVolume.empty())
        return m_strVolume + cDIR_SEPERATOR;
    return m_strVolume + m_strDir;
}

void FileName::splitName(const std::string& fileName)
{
    // The last dot divides the name and stays with the extension: "a.b.wav" gives "a.b" and
    // ".wav", while ".name" gives an empty body and ".name".
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) {
        m_strBody = fileName;
        m_strExt.clear();
    } else {
        m_strBody = fileName.substr(0, dot);
        m_strExt = fileName.substr(dot);
    }
}

// Derives the parts, mode and type from m_strFull. The old mode and type are input too, so callers
// set them beforehand. Lenient parsing returns true in every case; strict parsing can refuse the
// result, but the fields are filled in by then.
bool FileName::init(bool lenient)
{
    if (m_strFull.empty()) {
        m_eMode = eEmpty;
        m_strVolume.clear();
        m_strDir.clear();
        m_strBody.clear();
        m_strExt.clear();
        return true;
    }
    m_strVolume.clear();
    m_strBody.clear();
    m_strExt.clear();
    m_strDir = ":";

    // A mounted volume's name (here only the root volume).
    if (m_strFull == PathMapPosix::getRootVolumeName()) {
        if (m_eMode == eEmpty)
            m_eMode = eVolume;
        m_strVolume = m_strFull;
        return true;
    }

    FileObjectPosix object;
    // An existing object decides between file and folder and may rewrite m_strFull, for instance
    // by adding the closing ':' of a folder. Links are not followed here, so a link is named as
    // itself.
    if (object.lookUp(PathMapPosix::toPosix(m_strFull)) && object.isNameable())
        initFromObject(object, false);
    else
        splitTextually();

    if (m_eMode == eDirectory)
        m_hType = FileTypeManager::getStdType(FileTypeManager::eDirectory);
    else if (m_eMode == eVolume)
        m_hType = FileTypeManager::getStdType(FileTypeManager::eVolume);

    if (lenient)
        return true;
    if ((m_eMode == eFile || m_eMode == eDirectory) && m_strDir.empty())
        return false;
    // Such a name as "Disk:.name" ends here, because all of its last component went to the
    // extension.
    if (m_eMode == eFile && m_strBody.empty())
        return false;
    if (m_eMode != eFile && !m_strExt.empty())
        return false;
    return true;
}

void FileName::splitTextually()
{
    std::vector<std::string> components;
    size_t start = 0;
    // A closing ':' produces no empty component: "Disk:Music:" gives "Disk" and "Music", just as
    // "Disk:Music" does. That is why the trailing separator is noted separately below.
    while (start < m_strFull.size()) {
        size_t end = m_strFull.find(cDIR_SEPERATOR, start);
        if (end == std::string::npos)
            end = m_strFull.size();
        components.push_back(m_strFull.substr(start, end - start));
        start = end + 1;
    }
    if (components.empty())
        components.emplace_back();
    m_strVolume = components.front();

    // Reading back() needs a non-empty text, which init has made sure of.
    const bool trailing = m_strFull.back() == cDIR_SEPERATOR;
    // A name that maps to no POSIX path cannot be examined (it names nothing
    // that exists), which is what the walk answers for a missing path.
    const std::string posix = getSystemPath(true);
    const FileSystemPosix::eWalk walk =
        posix.empty() ? FileSystemPosix::eWalkNotExaminable : FileSystemPosix::walkOne(posix);

    // What is on disk outranks the spelling; the closing ':' decides only when the path cannot be
    // examined.
    if (walk == FileSystemPosix::eWalkDirectory || (walk == FileSystemPosix::eWalkNotExaminable && trailing)) {
        m_strDir = ":";
        for (size_t i = 1; i < components.size(); ++i)
            m_strDir += components[i] + cDIR_SEPERATOR;
        m_eMode = eDirectory;
    } else if (walk == FileSystemPosix::eWalkOther) {
        // A device, pipe or dangling link: only the volume is known.
    } else {
        m_strDir = ":";
        // Stops before the last component, which is the file name: "Disk:New:a.wav" gives the
        // directory ":New:", the body "a" and the extension ".wav".
        for (size_t i = 1; i + 1 < components.size(); ++i)
            m_strDir += components[i] + cDIR_SEPERATOR;
        splitName(components.back());
        m_eMode = eFile;
    }
}

// Names an object that was looked up before. It returns false, with the fields untouched, when the
// object's path has no ':' form.
bool FileName::initFromObject(const FileObjectPosix& object, bool resolveAlias)
{
    const std::string full = PathMapPosix::toHFS(object.getPath());
    if (full.empty())
        return false;

    bool isDirectory = object.isDirectory();
    uint32_t packageType = 0;
    const bool isPackage = isDirectory && FileSystemPosix::getPackageType(object.getPath(), packageType);
    // A package is a folder on disk but is named like a file, with body and extension and without
    // a closing ':'.
    if (isPackage)
        isDirectory = false;

    if (!isDirectory && object.isAlias() && resolveAlias) {
        std::string target;
        FileObjectPosix resolved;
        if (FileSystemPosix::resolveLink(object.getPath(), target) && resolved.lookUp(target) &&
            resolved.isNameable())
            return setFullFromSystemObject(target, &resolved, false);
        // An alias that cannot be resolved is named as the file it is.
    }

    m_strBody.clear();
    m_strExt.clear();
    const size_t firstSep = full.find(cDIR_SEPERATOR);
    if (isDirectory || firstSep == std::string::npos) {
        // A path without any separator is a volume's root. normalize makes "Disk" into "Disk:", so
        // the search for a separator below succeeds and the directory is at least ":".
        m_strFull = normalize(full);
        m_eMode = eDirectory;
        const size_t sep = m_strFull.find(cDIR_SEPERATOR);
        m_strVolume = m_strFull.substr(0, sep);
        m_strDir = m_strFull.substr(sep);
        m_hType = FileTypeManager::getStdType(FileTypeManager::eDirectory);
        return true;
    }

    m_strFull = full;
    m_eMode = eFile;
    m_strVolume = full.substr(0, firstSep);
    const size_t lastSep = full.rfind(cDIR_SEPERATOR);
    // Both separators are included: for "Disk:Music:a.wav" they are at 4 and 10, so 7 characters
    // give ":Music:". With a single separator the result is ":".
    m_strDir = full.substr(firstSep, lastSep - firstSep + 1);
    splitName(full.substr(lastSep + 1));

    FileTypeHandle type;
    if (m_strExt.size() > 1)
        type = FileTypeManager::getUniqueTypeForExtension(m_strExt.substr(1));
    if (!FileTypeManager::isUsefulType(type)) {
        // The extension has the first say. Without one, a useful type set earlier is kept;
        // otherwise the type code of the package or file decides, with 0 when none can be read.
        if (m_strExt.empty() && FileTypeManager::isUsefulType(m_hType)) {
            type = m_hType;
        } else {
            uint32_t code = 0;
            uint32_t creator = 0;
            if (isPackage)
                code = packageType;
            else if (!FileSystemPosix::getTypeCreator(object.getPath(), code, creator))
                code = 0;
            type = FileTypeManager::getUniqueTypeForMacMagic(code);
        }
    }
    m_hType = type;
    return true;
}

// Yields one directory component per call and returns the position for the next call, or -1 when
// there is no more. In ":Music:Live:" going forwards, 0 gives "Music" and 6, then 6 gives "Live"
// and 11, then 11 gives -1. A volume name puts the volume into out but still returns -1.
int FileName::getDirPart(int pos, std::string& out, bool backwards) const
{
    if (m_eMode == eEmpty)
        return -1;
    if (m_eMode == eVolume) {
        out = m_strVolume;
        return -1;
    }
    const std::string& d = m_strDir;
    const int n = int(d.size());
    if (n < 2)
        return -1;

    if (!backwards) {
        if (pos < 0 || pos >= n - 1)
            return -1;
        // A position inside a component moves on to the next one: 3 in ":Music:Live:" gives
        // "Live".
        const size_t open = d.find(cDIR_SEPERATOR, size_t(pos));
        if (open == std::string::npos)
            return -1;
        const size_t close = d.find(cDIR_SEPERATOR, open + 1);
        if (close == std::string::npos)
            return -1;
        out = d.substr(open + 1, close - open - 1);
        return int(close);
    }

    // Backwards, a position out of range, such as -1, starts at the end: ":Music:Live:" gives
    // "Live" and 6, then "Music" and 0, and 0 ends the walk.
    int start = (pos >= 0 && pos < n - 1) ? pos : n - 1;
    if (start == 0)
        return -1;
    // From inside a component, first go back to the separator before it; the component before that
    // is the one returned. Inside the first component there is none.
    if (d[size_t(start)] != cDIR_SEPERATOR) {
        int i = start - 1;
        while (i >= 1 && d[size_t(i)] != cDIR_SEPERATOR)
            --i;
        if (i < 1)
            return -1;
        start = i;
    }
    int prev = start - 1;
    while (prev >= 0 && d[size_t(prev)] != cDIR_SEPERATOR)
        --prev;
    if (prev < 0)
        return -1;
    out = d.substr(size_t(prev) + 1, size_t(start - prev - 1));
    return prev;
}

// Goes up one level: from a file to its folder, from a folder to the one around it, from a root
// directory to the volume. A volume returns itself with false, which ends a walk upwards. out may
// be this same name, since each result is complete before it is assigned.
bool FileName::getParent(FileName& out) const
{
    switch (m_eMode) {
    case eVolume:
        out = *this;
        return false;
    case eFile:
        out = FileName(m_strVolume + m_strDir);
        return true;
    case eDirectory: {
        if (m_strDir.size() < 2) {
            out = FileName(*this, eVolume);
            return true;
        }
        const std::string p = m_strVolume + m_strDir;
        if (p.size() < 2) {
            out.reset();
            return false;
        }
        // The search starts before the closing ':': in "Disk:Music:" it finds position 4, and the
        // parent is "Disk:".
        const size_t sep = p.rfind(cDIR_SEPERATOR, p.size() - 2);
        if (sep == std::string::npos) {
            out.reset();
            return false;
        }
        out = FileName(p.substr(0, sep + 1));
        return true;
    }
    case eEmpty:
        break;
    }
    out.reset();
    return false;
}

// Returns an empty string when the name maps to no POSIX path. A link that cannot be resolved
// gives its own path.
std::string FileName::getSystemPath(bool resolveAlias) const
{
    std::string posix = PathMapPosix::toPosix(m_strFull);
    if (posix.empty() || !resolveAlias)
        return posix;
    FileObjectPosix object;
    std::string target;
    if (object.lookUp(posix) && object.isAlias() && FileSystemPosix::resolveLink(posix, target))
        return target;
    return posix;
}

// Compares places, not spelling: a link equals its target, and type and mode play no part. Both
// names are looked up on each call, so the answer can change with the disk.
bool FileName::operator==(const FileName& other) const
{
    const std::string a = getSystemPath(true);
    const std::string b = other.getSystemPath(true);
    // Names with no place in the file system are the same only as text.
    if (a.empty() && b.empty())
        return m_strFull == other.m_strFull;
    return a == b;
}

int FileName::compFileStr(const std::string& a, const std::string& b)
{
    return cstrcmpc(a.c_str(), b.c_str(), false);
}

// A null pointer compares like an empty string, here and in the overloads below.
int FileName::compFileStr(const std::string& a, const char* b)
{
    return cstrcmpc(a.c_str(), b ? b : "", false);
}

int FileName::compFileStr(const char* a, const std::string& b)
{
    return cstrcmpc(a ? a : "", b.c_str(), false);
}

int FileName::compFileStr(const char* a, const char* b)
{
    return cstrcmpc(a ? a : "", b ? b : "", false);
}

std::string FileName::POSIX2HFSPath(const std::string& posixPath)
{
    return PathMapPosix::toHFS(posixPath);
}

// When info is given, the name comes from it and posixPath is not used; otherwise the path is
// looked up here. On false the name is left empty.
bool FileName::setFullFromSystemObject(const std::string& posixPath, const FileObjectPosix* info, bool resolveAlias)
{
    reset();
    FileObjectPosix object;
    if (info == nullptr) {
        if (!object.lookUp(posixPath) || !object.isNameable())
            return false;
        info = &object;
    }
    if (!initFromObject(*info, resolveAlias)) {
        reset();
        return false;
    }
    return true;
}

// An existing object names itself, without following a link. For other paths the converted text is
// parsed, so a file still to be created can be named too.
void FileName::setFullFromSystemPath(const std::string& posixPath)
{
    FileObjectPosix object;
    if (object.lookUp(posixPath) && object.isNameable()) {
        reset();
        if (initFromObject(object, false))
            return;
    }
    reset();
    setFull(POSIX2HFSPath(posixPath));
}

namespace {

// Record versions and the path styles a record may carry.
constexpr uint32_t cRecordVersion = 2;
// These numbers are stored in records; changing one would make existing records convert their
// directories wrongly.
constexpr int8_t cPlatformBackslash = 1; // backslash-separated directories of another system
constexpr int8_t cPlatformColon = 2;     // this system's own ':'-separated paths
constexpr int8_t cPlatformSlash = 3;     // '/'-separated directories

} // namespace

// The order is version, path style, mode, then as many strings as the mode needs; read depends on
// exactly this order. The type is not stored.
void FileName::write(Stream& stream) const
{
    stream.writeU32(cRecordVersion);
    stream.writeS8(cPlatformColon);
    stream.writeS8(int8_t(m_eMode));
    switch (m_eMode) {
    case eFile:
        stream.writeString(m_strVolume);
        stream.writeString(m_strDir);
        stream.writeString(m_strBody);
        stream.writeString(m_strExt);
        break;
    case eDirectory:
        stream.writeString(m_strVolume);
        stream.writeString(m_strDir);
        break;
    case eVolume:
        stream.writeString(m_strVolume);
        break;
    case eEmpty:
        break;
    }
}

// Resets first, so a false result leaves an empty name. The stored mode settles how many strings
// follow; once a directory is set, the parse against the present disk settles the mode.
bool FileName::read(Stream& stream)
{
    reset();
    const uint32_t version = stream.readU32();
    int8_t platform = stream.readS8();
    const int8_t mode = stream.readS8();
    if (!stream.isOk())
        return false;
    if (mode == eEmpty)
        return true;
    // Records before version 2 marked with the slash style are taken as ':'-separated, so their
    // directories are not converted.
    if (platform == cPlatformSlash && version < 2)
        platform = cPlatformColon;

    const int strings = mode == eFile ? 4 : mode == eDirectory ? 2 : mode == eVolume ? 1 : 0;
    std::string parts[4];
    for (int i = 0; i < strings; ++i)
        parts[i] = stream.readString();
    // A record cut short names nothing rather than half a file.
    if (!stream.isOk())
        return false;
    std::string& volume = parts[0];
    std::string& dir = parts[1];
    const std::string& body = parts[2];
    const std::string& ext = parts[3];

    if (platform == cPlatformBackslash) {
        // The volume string of the record is dropped for this fixed name; only the directory is
        // converted, from "\Music\Live\" to ":Music:Live:".
        volume = "aPCVolume";
        for (char& c : dir)
            if (c == '\\')
                c = cDIR_SEPERATOR;
    } else if (platform == cPlatformSlash) {
        for (char& c : dir)
            if (c == '/')
                c = cDIR_SEPERATOR;
    }

    // The name is built up from the volume, because setDir and setName join their text to the
    // parts already set. A record without a directory stops at the volume and is not parsed.
    m_eMode = eVolume;
    m_strFull = volume;
    m_strVolume = volume;
    if (!dir.empty()) {
        setDir(dir);
        if (!body.empty()) {
            if (!ext.empty())
                setName(body + ext);
            else
                setNameBody(body);
        }
    }
    return true;
}

} // namespace QZ::GP
