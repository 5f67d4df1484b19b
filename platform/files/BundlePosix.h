// A bundle folder as the file layer sees it: its property list
// ("Contents/Info.plist" or "Info.plist") and the version it declares.
#pragma once

#include <cstdint>
#include <string>

namespace QZ::GP {

class BundlePosix {
public:
    // False when the folder is missing or has no property list.
    bool open(const std::string& posixDir);

    // Linux bundles carry no packed numeric version: always 0, so that
    // callers fall back to the version string.
    uint32_t getVersionNumber() const { return 0; }
    // The CFBundleVersion string; false when it is missing or not a string.
    bool getVersionString(std::string& out) const;

private:
    std::string m_strPlist;
};

} // namespace QZ::GP
