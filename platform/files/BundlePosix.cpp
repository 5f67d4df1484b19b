/*
 * Keeps the property list path that open finds; the version is read from that file at each
 * request.
 */
#include "platform/files/BundlePosix.h"

#include "platform/files/FileSystemPosix.h"

namespace QZ::GP {

bool BundlePosix::open(const std::string& posixDir)
{
    // A failed open also clears the path of an earlier one.
    m_strPlist = posixDir.empty() ? std::string() : FileSystemPosix::findBundlePlist(posixDir);
    return !m_strPlist.empty();
}

bool BundlePosix::getVersionString(std::string& out) const
{
    return !m_strPlist.empty() && FileSystemPosix::readPlistString(m_strPlist, "CFBundleVersion", out);
}

} // namespace QZ::GP
