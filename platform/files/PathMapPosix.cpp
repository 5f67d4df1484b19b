#include "platform/files/PathMapPosix.h"

#include "gp/src/Common/MacRoman_GP.h"

#include <unistd.h>
#include <vector>

namespace QZ::GP {

namespace {

constexpr char cEscape = 0x1B;
const char s_aHex[] = "0123456789ABCDEF";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendEscaped(std::string& out, unsigned char byte)
{
    out += cEscape;
    out += s_aHex[byte >> 4];
    out += s_aHex[byte & 0xF];
}

} // namespace

const char* PathMapPosix::getRootVolumeName()
{
    return "Root";
}

bool PathMapPosix::componentToPosix(const std::string& component, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < component.size(); ++i) {
        const char c = component[i];
        if (c == '\0')
            return false;
        if (c == cEscape && i + 2 < component.size() && hexValue(component[i + 1]) >= 0 &&
            hexValue(component[i + 2]) >= 0) {
            const char byte = char(hexValue(component[i + 1]) * 16 + hexValue(component[i + 2]));
            if (byte == '\0' || byte == '/')
                return false;
            out += byte;
            i += 2;
        } else if (c == '/') {
            out += ':';
        } else {
            MacRoman::appendUTF8(out, MacRoman::toCodePoint(static_cast<unsigned char>(c)));
        }
    }
    return out.size() <= cMaxNameBytes;
}

std::string PathMapPosix::componentToHFS(const std::string& posixName)
{
    std::string out;
    out.reserve(posixName.size());
    for (size_t pos = 0; pos < posixName.size();) {
        char32_t cp = 0;
        size_t length = 1;
        const bool valid = MacRoman::decodeUTF8(posixName, pos, cp, length);
        const int byte = valid ? MacRoman::fromCodePoint(cp) : -1;
        if (byte < 0 || byte == cEscape) {
            for (size_t i = 0; i < length; ++i)
                appendEscaped(out, static_cast<unsigned char>(posixName[pos + i]));
        } else if (byte == ':') {
            out += '/';
        } else {
            out += char(byte);
        }
        pos += length;
    }
    return out;
}

std::string PathMapPosix::toPosix(const std::string& fullPath)
{
    const size_t firstSep = fullPath.find(':');
    const std::string volume = fullPath.substr(0, firstSep);
    if (volume.empty() || volume != getRootVolumeName())
        return std::string();

    std::string posix;
    std::string name;
    size_t start = firstSep == std::string::npos ? fullPath.size() : firstSep + 1;
    while (start < fullPath.size()) {
        size_t end = fullPath.find(':', start);
        if (end == std::string::npos)
            end = fullPath.size();
        if (end > start) {
            if (!componentToPosix(fullPath.substr(start, end - start), name))
                return std::string();
            posix += '/';
            posix += name;
        }
        start = end + 1;
    }
    if (posix.empty())
        posix = "/";
    if (posix.size() >= cMaxPathBytes)
        return std::string();
    return posix;
}

std::string PathMapPosix::toHFS(const std::string& posixPath)
{
    std::string absolute = posixPath;
    if (absolute.empty() || absolute[0] != '/') {
        std::vector<char> buffer(cMaxPathBytes);
        if (::getcwd(buffer.data(), buffer.size()) == nullptr)
            return std::string();
        absolute = std::string(buffer.data()) + "/" + absolute;
    }

    std::vector<std::string> components;
    size_t start = 0;
    while (start <= absolute.size()) {
        size_t end = absolute.find('/', start);
        if (end == std::string::npos)
            end = absolute.size();
        const std::string part = absolute.substr(start, end - start);
        if (part == "..") {
            if (!components.empty())
                components.pop_back();
        } else if (!part.empty() && part != ".") {
            components.push_back(part);
        }
        start = end + 1;
    }

    std::string hfs = getRootVolumeName();
    for (const std::string& part : components) {
        hfs += ':';
        hfs += componentToHFS(part);
    }
    return hfs;
}

} // namespace QZ::GP
