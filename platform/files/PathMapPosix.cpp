/*
 * Converts whole paths and single components between the two naming schemes. A path is split at
 * its separator, each component is converted by itself, and the pieces are joined with the other
 * separator. Into the program, characters without a usable Mac Roman byte are escaped byte by
 * byte; on the way out the escapes become raw bytes again. Failure shows as an empty string or as
 * false.
 */
#include "platform/files/PathMapPosix.h"

#include "gp/src/Common/StringHelpers_GP.h"

#include <unistd.h>
#include <vector>

namespace QZ::GP {

namespace {

constexpr char cEscape = 0x1B;
const char kHexDigits[] = "0123456789ABCDEF";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // Lower-case digits are not accepted, in step with what appendEscaped writes; ESC c 3 stays
    // plain text.
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The length of the UTF-8 sequence that begins at text[pos]; 1 for a byte
// that begins none.
size_t sequenceLength(const std::string& text, size_t pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    const size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the text, or broken by a byte outside 0x80 to 0xBF, has
    // length 1, so scanning resumes right after its lead byte.
    if (pos + n > text.size())
        return 1;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80)
            return 1;
    return n;
}

void appendEscaped(std::string& out, unsigned char byte)
{
    // The byte 0xC3 becomes the three characters ESC, C, 3.
    out += cEscape;
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
}

} // namespace

const char* PathMapPosix::getRootVolumeName()
{
    return "Root";
}

bool PathMapPosix::componentToPosix(const std::string& component, std::string& out)
{
    out.clear();
    std::string run; // Mac Roman text waiting for conversion
    auto flush = [&]() {
        out += makePlatformString(run, eStringEncodingMacRoman);
        run.clear();
    };
    for (size_t i = 0; i < component.size(); ++i) {
        const char c = component[i];
        if (c == '\0')
            return false;
        if (c == cEscape && i + 2 < component.size() && hexValue(component[i + 1]) >= 0 &&
            hexValue(component[i + 2]) >= 0) {
            // ESC C 3 gives 12 * 16 + 3 = 195, the byte 0xC3.
            const char byte = char(hexValue(component[i + 1]) * 16 + hexValue(component[i + 2]));
            // A NUL would end the POSIX path early, and a / would split the component in two.
            if (byte == '\0' || byte == '/')
                return false;
            // The waiting text goes out first to keep the order; the raw byte itself must bypass
            // the conversion, as it may be just one part of a UTF-8 sequence.
            flush();
            out += byte;
            i += 2;
        } else {
            run += c == '/' ? ':' : c;
        }
    }
    flush();
    return out.size() <= cMaxNameBytes;
}

std::string PathMapPosix::componentToHFS(const std::string& posixName)
{
    std::string out;
    out.reserve(posixName.size());
    for (size_t pos = 0; pos < posixName.size();) {
        const size_t length = sequenceLength(posixName, pos);
        const std::string_view sequence(posixName.data() + pos, length);
        // A character belongs to Mac Roman when it survives the way there and back.
        const std::string mac = makeString(sequence, eStringEncodingMacRoman);
        // The escape byte is refused even though it has a Mac Roman value: a plain ESC followed by
        // two hex digits would be read back as an escape.
        const bool mappable = mac.size() == 1 && mac[0] != cEscape &&
                              makePlatformString(mac, eStringEncodingMacRoman) == sequence;
        if (!mappable) {
            for (size_t i = 0; i < length; ++i)
                appendEscaped(out, static_cast<unsigned char>(posixName[pos + i]));
        } else {
            out += mac[0] == ':' ? '/' : mac[0];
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
    // Without a colon the text is the bare volume name; starting at the end skips the loop, and
    // the empty result becomes / below.
    size_t start = firstSep == std::string::npos ? fullPath.size() : firstSep + 1;
    while (start < fullPath.size()) {
        size_t end = fullPath.find(':', start);
        if (end == std::string::npos)
            end = fullPath.size();
        // Empty components, from doubled or trailing colons, are skipped: Root:home::me: gives
        // /home/me.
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
    // The limit counts the terminating NUL, so the longest accepted path has 4095 bytes.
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
            // At the root, .. has nothing to remove and stays there. /home/me/../x leaves home and
            // x, which gives Root:home:x.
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
