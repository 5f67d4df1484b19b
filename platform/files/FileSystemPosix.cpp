#include "platform/files/FileSystemPosix.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace QZ::GP {

namespace {

const char kTypeAttribute[] = "user.quazar.filetype";

// Property lists and package information are small; anything larger is not one.
constexpr size_t cMaxSmallFile = 1 << 20;

FileObjectPosix::eKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileObjectPosix::eFile;
    if (S_ISDIR(mode))
        return FileObjectPosix::eDirectory;
    if (S_ISLNK(mode))
        return FileObjectPosix::eLink;
    return FileObjectPosix::eSpecial;
}

uint32_t codeFromBytes(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Reads a small regular file whole; never opens pipes or devices.
bool readSmallFile(const std::string& path, std::string& out, size_t limit)
{
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) <= limit;
    if (ok) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            out.append(buffer, size_t(n));
            if (out.size() > limit) {
                ok = false;
                break;
            }
        }
    }
    ::close(fd);
    return ok;
}

std::string decodeXmlText(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        static const struct {
            const char* entity;
            char c;
        } s_aEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool replaced = false;
        for (const auto& e : s_aEntities) {
            if (text.compare(i, std::char_traits<char>::length(e.entity), e.entity) == 0) {
                out += e.c;
                i += std::char_traits<char>::length(e.entity) - 1;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += '&';
    }
    return out;
}

bool isRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

bool FileObjectPosix::lookUp(const std::string& posixPath)
{
    m_strPath = posixPath;
    m_eKind = m_eTargetKind = eMissing;
    m_nDevice = m_nInode = 0;
    struct stat st;
    if (posixPath.empty() || ::lstat(posixPath.c_str(), &st) != 0)
        return false;
    m_eKind = m_eTargetKind = kindOf(st.st_mode);
    m_nDevice = uint64_t(st.st_dev);
    m_nInode = uint64_t(st.st_ino);
    if (m_eKind == eLink) {
        struct stat target;
        if (::stat(posixPath.c_str(), &target) == 0) {
            m_eTargetKind = kindOf(target.st_mode);
            m_nDevice = uint64_t(target.st_dev);
            m_nInode = uint64_t(target.st_ino);
        } else {
            m_eTargetKind = eMissing;
        }
    }
    return true;
}

std::string FileSystemPosix::lastComponent(const std::string& posixPath)
{
    const size_t slash = posixPath.rfind('/');
    return slash == std::string::npos ? posixPath : posixPath.substr(slash + 1);
}

FileSystemPosix::eWalk FileSystemPosix::walkOne(const std::string& posixPath)
{
    if (posixPath.empty())
        return eWalkNoEntry;
    struct stat st;
    if (::stat(posixPath.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return eWalkDirectory;
        if (S_ISREG(st.st_mode))
            return eWalkFile;
        return eWalkOther;
    }
    // A link whose target is missing is something, just not examinable as a
    // file or folder: the walker reports it as a dangling link.
    if (::lstat(posixPath.c_str(), &st) == 0)
        return eWalkOther;
    return eWalkNotExaminable;
}

bool FileSystemPosix::resolveLink(const std::string& posixPath, std::string& target)
{
    char buffer[PATH_MAX];
    if (posixPath.empty() || ::realpath(posixPath.c_str(), buffer) == nullptr)
        return false;
    target = buffer;
    return true;
}

bool FileSystemPosix::getPackageType(const std::string& posixDir, uint32_t& typeCode)
{
    for (const char* candidate : {"/Contents/PkgInfo", "/PkgInfo"}) {
        std::string content;
        if (readSmallFile(posixDir + candidate, content, 64)) {
            typeCode = content.size() >= 4
                           ? codeFromBytes(reinterpret_cast<const unsigned char*>(content.data()))
                           : 0x3F3F3F3Fu; // '????'
            return true;
        }
    }
    const std::string plist = findBundlePlist(posixDir);
    std::string type;
    if (!plist.empty() && readPlistString(plist, "CFBundlePackageType", type)) {
        type.resize(4, ' ');
        typeCode = codeFromBytes(reinterpret_cast<const unsigned char*>(type.data()));
        return true;
    }
    return false;
}

bool FileSystemPosix::getTypeCreator(const std::string& posixPath, uint32_t& type, uint32_t& creator)
{
    unsigned char value[8] = {};
    const ssize_t n = ::getxattr(posixPath.c_str(), kTypeAttribute, value, sizeof value);
    if (n < 4)
        return false;
    type = codeFromBytes(value);
    creator = n >= 8 ? codeFromBytes(value + 4) : 0x3F3F3F3Fu;
    return true;
}

bool FileSystemPosix::setTypeCreator(const std::string& posixPath, uint32_t type, uint32_t creator)
{
    const unsigned char value[8] = {
        uint8_t(type >> 24),    uint8_t(type >> 16),    uint8_t(type >> 8),    uint8_t(type),
        uint8_t(creator >> 24), uint8_t(creator >> 16), uint8_t(creator >> 8), uint8_t(creator),
    };
    return ::setxattr(posixPath.c_str(), kTypeAttribute, value, sizeof value, 0) == 0;
}

bool FileSystemPosix::readPlistString(const std::string& plistPath, const std::string& key, std::string& value)
{
    std::string text;
    if (!readSmallFile(plistPath, text, cMaxSmallFile))
        return false;
    const std::string keyTag = "<key>" + key + "</key>";
    const size_t k = text.find(keyTag);
    if (k == std::string::npos)
        return false;
    size_t p = text.find_first_not_of(" \t\r\n", k + keyTag.size());
    if (p == std::string::npos || text.compare(p, 8, "<string>") != 0)
        return false;
    p += 8;
    const size_t end = text.find("</string>", p);
    if (end == std::string::npos)
        return false;
    value = decodeXmlText(text.substr(p, end - p));
    return true;
}

std::string FileSystemPosix::findBundlePlist(const std::string& posixDir)
{
    for (const char* candidate : {"/Contents/Info.plist", "/Info.plist"}) {
        const std::string path = posixDir + candidate;
        if (isRegularFile(path))
            return path;
    }
    return std::string();
}

} // namespace QZ::GP
