// The preference store of one domain on Linux: a text file per scope,
// $XDG_CONFIG_HOME/<domain>/preferences.txt for the current user (any
// host) and <first of $XDG_CONFIG_DIRS>/<domain>/preferences.txt for every
// user of this machine. Values are 32-bit integers or Mac Roman strings,
// kept as UTF-8 in the file. Every change is written at once, atomically
// (temporary file in the same folder, then rename); nothing is cached, so
// several stores and processes on the same domain see each other's writes.
// Any thread may call any function.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace QZ::GP::DETAIL {

class PreferencesImplPosix {
public:
    enum eScope : int32_t {
        eUser = 0,   // the current user, on every host
        eMachine = 1 // any user, this host only
    };

    using tValue = std::variant<int32_t, std::string>;

    // Chooses the domain. False (and no domain) when it cannot be a folder
    // name: empty, ".", "..", or containing '/' or a NUL byte.
    bool setDomain(const std::string& domain);
    void clearDomain();
    std::string getDomain() const;
    bool hasDomain() const;

    // The stored value of key, or nothing when the key is absent or no
    // domain is set.
    std::optional<tValue> copyValue(const char* key, eScope scope) const;

    // Stores the value (nullptr removes the key). False when the file could
    // not be written; the previous file then stays as it was.
    bool setValue(const char* key, const tValue* value, eScope scope);

    // The keys of the scope in file order; empty when there are none.
    std::vector<std::string> copyKeyList(eScope scope) const;

    // Removes the listed keys in one write. False when the write fails.
    bool removeKeys(const std::vector<std::string>& keys, eScope scope);

    // Changes are written when they are made; this checks that the user's
    // folder exists (making it when needed) and is writable. The machine
    // scope has nothing pending and answers true.
    bool synchronize(eScope scope) const;

    // The file that holds a domain's scope; empty when the user has no home
    // folder (the user's scope is then unusable: reads give nothing, writes
    // fail).
    static std::filesystem::path getFilePath(const std::string& domain, eScope scope);

    static bool isValidDomain(const std::string& domain);

private:
    std::string m_domain;
};

} // namespace QZ::GP::DETAIL
