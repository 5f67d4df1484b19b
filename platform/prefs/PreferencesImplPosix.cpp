#include "platform/prefs/PreferencesImplPosix.h"

#include "gp/src/Common/StringHelpers_GP.h"
#include "platform/files/FileIOPosix.h"

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QZ::GP::DETAIL {

namespace fs = std::filesystem;

namespace {

// One lock for every store object in the process: read-modify-write of a
// file must not interleave. Other processes are kept out by flock below.
std::mutex s_lock;

constexpr const char* kFileName = "preferences.txt";
constexpr const char* kLockName = ".preferences.lock";
constexpr const char* kHeader =
    "# Preferences. One value per line: i (integer) or s (text), a tab, the key, a tab, the value.\n";

// One line of a preference file: a value, or a line kept as it stands
// (comments, and lines this version cannot read, which a rewrite keeps).
struct tLine {
    bool isValue = false;
    std::string key;
    PreferencesImplPosix::tValue value;
    std::string raw;
};

using tLines = std::vector<tLine>;

// Escapes the characters that would break the line structure.
std::string escape(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (b < 0x20 || b == 0x7F) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02X", b);
                out += hex;
            } else {
                out += ch;
            }
        }
    }
    return out;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool unescape(const std::string& s, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i >= s.size())
            return false;
        switch (s[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 'x': {
            if (i + 2 >= s.size())
                return false;
            const int hi = hexDigit(s[i + 1]);
            const int lo = hexDigit(s[i + 2]);
            if (hi < 0 || lo < 0)
                return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

std::string toUtf8(const std::string& macRoman)
{
    return makePlatformString(macRoman, eStringEncodingMacRoman);
}

// Decodes a field: UTF-8 in the file, Mac Roman in the program. Text that
// does not convert back unchanged (malformed UTF-8, characters that Mac
// Roman lacks) is refused, so that a hand-edited line is kept, not mangled.
bool decodeField(const std::string& field, std::string& out)
{
    std::string unescaped;
    if (!unescape(field, unescaped))
        return false;
    std::string converted = makeString(unescaped, eStringEncodingMacRoman);
    if (toUtf8(converted) != unescaped)
        return false;
    out = std::move(converted);
    return true;
}

bool parseLine(const std::string& raw, tLine& line)
{
    line.raw = raw;
    line.isValue = false;
    if (raw.size() < 2 || raw[1] != '\t' || (raw[0] != 'i' && raw[0] != 's'))
        return false;
    const size_t tab = raw.find('\t', 2);
    if (tab == std::string::npos)
        return false;
    std::string key;
    if (!decodeField(raw.substr(2, tab - 2), key) || key.empty() || key.find('\0') != std::string::npos)
        return false;
    const std::string field = raw.substr(tab + 1);
    if (raw[0] == 'i') {
        int32_t number = 0;
        const char* first = field.data();
        const char* last = first + field.size();
        const auto [end, ec] = std::from_chars(first, last, number);
        if (ec != std::errc() || end != last || field.empty())
            return false;
        line.value = number;
    } else {
        std::string text;
        if (!decodeField(field, text))
            return false;
        line.value = std::move(text);
    }
    line.key = std::move(key);
    line.isValue = true;
    return true;
}

std::string formatLine(const tLine& line)
{
    if (!line.isValue)
        return line.raw;
    if (const auto* number = std::get_if<int32_t>(&line.value))
        return "i\t" + toUtf8(escape(line.key)) + "\t" + std::to_string(*number);
    return "s\t" + toUtf8(escape(line.key)) + "\t"
        + toUtf8(escape(std::get<std::string>(line.value)));
}

enum class eRead { eMissing, eOk, eError };

eRead readLines(const fs::path& path, tLines& lines)
{
    lines.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code ec;
        return fs::exists(path, ec) || ec ? eRead::eError : eRead::eMissing;
    }
    std::string raw;
    while (std::getline(in, raw)) {
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        tLine line;
        parseLine(raw, line);
        lines.push_back(std::move(line));
    }
    return in.bad() ? eRead::eError : eRead::eOk;
}

// Writes the lines to a temporary file beside `path` and renames it over
// the old file, so that a failure never leaves a half-written file.
bool writeLines(const fs::path& path, const tLines& lines, mode_t mode)
{
    std::string data;
    bool hasHeader = !lines.empty() && !lines.front().isValue && lines.front().raw.rfind("#", 0) == 0;
    if (!hasHeader)
        data = kHeader;
    for (const tLine& line : lines) {
        data += formatLine(line);
        data += '\n';
    }
    return FileIOPosix::replaceWith(path.string(), data, static_cast<int>(mode));
}

// Holds an exclusive flock on the folder's lock file while a file is read,
// changed and written, so that two processes do not lose each other's keys.
class FolderLock {
public:
    explicit FolderLock(const fs::path& folder)
    {
        m_fd = ::open((folder / kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// The user's configuration folder; empty when the user has no home folder.
// There is deliberately no fallback to a shared folder such as /tmp: other
// users could make or replace the domain's folder there and plant values.
fs::path userConfigRoot()
{
    // Relative paths in these variables are invalid by the XDG rules.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return fs::path(xdg);
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return fs::path(home) / ".config";
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return fs::path(pw->pw_dir) / ".config";
    return fs::path();
}

fs::path machineConfigRoot()
{
    if (const char* dirs = std::getenv("XDG_CONFIG_DIRS"); dirs && dirs[0] == '/') {
        std::string first(dirs);
        first = first.substr(0, first.find(':'));
        return fs::path(first);
    }
    return fs::path("/etc/xdg");
}

// Changes the file of a scope under both locks: `change` edits the lines
// and answers whether anything is to be written.
template <typename tChange>
bool changeFile(const std::string& domain, PreferencesImplPosix::eScope scope, tChange change)
{
    const fs::path path = PreferencesImplPosix::getFilePath(domain, scope);
    if (path.empty())
        return false;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec)
        return false;
    FolderLock lock(path.parent_path());
    if (!lock.held())
        return false;
    tLines lines;
    // A file that exists but cannot be read is never replaced: its values
    // would be lost.
    if (readLines(path, lines) == eRead::eError)
        return false;
    if (!change(lines))
        return true;
    return writeLines(path, lines, scope == PreferencesImplPosix::eUser ? 0600 : 0644);
}

} // namespace

bool PreferencesImplPosix::isValidDomain(const std::string& domain)
{
    return !domain.empty() && domain != "." && domain != ".."
        && domain.find('/') == std::string::npos && domain.find('\0') == std::string::npos;
}

bool PreferencesImplPosix::setDomain(const std::string& domain)
{
    std::lock_guard<std::mutex> guard(s_lock);
    if (!isValidDomain(domain)) {
        m_domain.clear();
        return false;
    }
    m_domain = domain;
    return true;
}

void PreferencesImplPosix::clearDomain()
{
    std::lock_guard<std::mutex> guard(s_lock);
    m_domain.clear();
}

std::string PreferencesImplPosix::getDomain() const
{
    std::lock_guard<std::mutex> guard(s_lock);
    return m_domain;
}

bool PreferencesImplPosix::hasDomain() const
{
    std::lock_guard<std::mutex> guard(s_lock);
    return !m_domain.empty();
}

fs::path PreferencesImplPosix::getFilePath(const std::string& domain, eScope scope)
{
    const fs::path root = scope == eUser ? userConfigRoot() : machineConfigRoot();
    if (root.empty())
        return fs::path();
    return root / toUtf8(domain) / kFileName;
}

std::optional<PreferencesImplPosix::tValue> PreferencesImplPosix::copyValue(const char* key, eScope scope) const
{
    std::lock_guard<std::mutex> guard(s_lock);
    if (m_domain.empty() || key == nullptr)
        return std::nullopt;
    const fs::path path = getFilePath(m_domain, scope);
    tLines lines;
    if (path.empty() || readLines(path, lines) != eRead::eOk)
        return std::nullopt;
    // A key written twice by hand: the later line counts.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->isValue && it->key == key)
            return it->value;
    }
    return std::nullopt;
}

bool PreferencesImplPosix::setValue(const char* key, const tValue* value, eScope scope)
{
    std::lock_guard<std::mutex> guard(s_lock);
    if (m_domain.empty() || key == nullptr || key[0] == '\0')
        return false;
    return changeFile(m_domain, scope, [&](tLines& lines) {
        bool placed = false;
        bool changed = false;
        for (auto it = lines.begin(); it != lines.end();) {
            if (!it->isValue || it->key != key) {
                ++it;
                continue;
            }
            if (value && !placed) {
                placed = true;
                if (it->value != *value) {
                    it->value = *value;
                    changed = true;
                }
                ++it;
            } else {
                it = lines.erase(it);
                changed = true;
            }
        }
        if (value && !placed) {
            tLine line;
            line.isValue = true;
            line.key = key;
            line.value = *value;
            lines.push_back(std::move(line));
            changed = true;
        }
        return changed;
    });
}

std::vector<std::string> PreferencesImplPosix::copyKeyList(eScope scope) const
{
    std::lock_guard<std::mutex> guard(s_lock);
    std::vector<std::string> keys;
    if (m_domain.empty())
        return keys;
    const fs::path path = getFilePath(m_domain, scope);
    tLines lines;
    if (path.empty() || readLines(path, lines) != eRead::eOk)
        return keys;
    for (const tLine& line : lines) {
        if (line.isValue && std::find(keys.begin(), keys.end(), line.key) == keys.end())
            keys.push_back(line.key);
    }
    return keys;
}

bool PreferencesImplPosix::removeKeys(const std::vector<std::string>& keys, eScope scope)
{
    std::lock_guard<std::mutex> guard(s_lock);
    if (m_domain.empty())
        return false;
    return changeFile(m_domain, scope, [&](tLines& lines) {
        const auto before = lines.size();
        std::erase_if(lines, [&](const tLine& line) {
            return line.isValue && std::find(keys.begin(), keys.end(), line.key) != keys.end();
        });
        return lines.size() != before;
    });
}

bool PreferencesImplPosix::synchronize(eScope scope) const
{
    std::lock_guard<std::mutex> guard(s_lock);
    if (m_domain.empty())
        return false;
    // Every change is written when it is made, so nothing is pending. The
    // machine's folder is usually the administrator's; only the user's folder
    // must be there and writable for the store to work.
    if (scope != eUser)
        return true;
    const fs::path file = getFilePath(m_domain, scope);
    if (file.empty())
        return false;
    const fs::path folder = file.parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    return !ec && fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK) == 0;
}

} // namespace QZ::GP::DETAIL
