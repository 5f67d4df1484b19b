/*
 * Turns mount table text into entries and sorts an entry into a volume type. Reading loads the
 * whole file and passes it to the parser, which replaces whatever the output held. Classification
 * goes by the file system's name, except that disk file systems also have their source device
 * looked up in sysfs to tell optical drives from disks. No state is kept between calls.
 */
#include "platform/files/MountTablePosix.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace QZ::GP {

namespace {

// mountinfo writes space, tab, newline and backslash as \ooo.
std::string unescape(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // Decoding is a single pass, so a decoded backslash never starts another escape: \134040
        // becomes \040, not a space. A backslash without three octal digits after it is kept as it
        // stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += char(std::strtol(digits.c_str(), nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool oneOf(const std::string& value, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (value == n)
            return true;
    return false;
}

std::string readLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

void MountTablePosix::parse(const std::string& text, std::vector<MountEntryPosix>& out)
{
    out.clear();
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; fields >> field;)
            f.push_back(field);
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        size_t dash = 6;
        // The optional fields vary in number, so the lone - is searched for from index 6, the
        // first place it can stand; type and source are then counted from it.
        while (dash < f.size() && f[dash] != "-")
            ++dash;
        if (f.size() < 7 || dash + 1 >= f.size())
            continue;
        char* end = nullptr;
        const long id = std::strtol(f[0].c_str(), &end, 10);
        // The whole field must be a number that fits 32 bits; a field such as 12x drops the line.
        if (end == f[0].c_str() || *end != '\0' || id < INT32_MIN || id > INT32_MAX)
            continue;
        MountEntryPosix entry;
        entry.m_nMountId = int32_t(id);
        entry.m_strMountPoint = unescape(f[4]);
        entry.m_strFsType = f[dash + 1];
        entry.m_strSource = dash + 2 < f.size() ? unescape(f[dash + 2]) : std::string();
        // The older entry is erased and the new one appended, so the list follows the latest
        // mounts: mounting /, /mnt and / again leaves /mnt, /.
        for (auto it = out.begin(); it != out.end();) {
            if (it->m_strMountPoint == entry.m_strMountPoint)
                it = out.erase(it);
            else
                ++it;
        }
        out.push_back(entry);
    }
}

bool MountTablePosix::read(const std::string& path, std::vector<MountEntryPosix>& out)
{
    std::ifstream in(path);
    if (!in) {
        out.clear();
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    parse(text.str(), out);
    return true;
}

uint32_t MountTablePosix::classify(const MountEntryPosix& entry)
{
    const std::string& fs = entry.m_strFsType;
    // A file system such as udf is found on discs and on ordinary disks alike, so here the device
    // decides.
    if (oneOf(fs, {"ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs", "jfs", "reiserfs", "nilfs2", "zfs", "bcachefs",
                   "vfat", "msdos", "exfat", "ntfs", "ntfs3", "hfs", "hfsplus", "ufs", "udf", "fuseblk"}))
        return isOpticalDevice(entry.m_strSource) ? eOpticalDisc : eLocalDisk;
    if (oneOf(fs, {"iso9660", "cd9660"}))
        return eOpticalDisc;
    if (oneOf(fs, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "afpfs", "fuse.sshfs", "davfs", "fuse.davfs", "ceph",
                   "glusterfs", "fuse.glusterfs"}))
        return eNetwork;
    if (oneOf(fs, {"cddafs", "fuse.cddfs"}))
        return eAudioCD;
    return eNoVolume;
}

bool MountTablePosix::isOpticalDevice(const std::string& source)
{
    if (source.compare(0, 5, "/dev/") != 0)
        return false;
    // Resolving links turns a name such as /dev/cdrom into the node name that sysfs knows.
    char resolved[PATH_MAX];
    if (::realpath(source.c_str(), resolved) == nullptr)
        return false;
    std::string name = resolved;
    name = name.substr(name.rfind('/') + 1);
    char block[PATH_MAX];
    // The class entry is a link into the device tree, where a partition's folder lies inside its
    // disk's (sdb/sdb1). Only on the resolved path does cutting the last component lead to the
    // disk.
    if (::realpath(("/sys/class/block/" + name).c_str(), block) == nullptr)
        return false;
    std::string whole = block;
    struct stat st;
    // A partition's whole medium is the folder above it.
    if (::stat((whole + "/partition").c_str(), &st) == 0)
        whole = whole.substr(0, whole.rfind('/'));
    // SCSI peripheral type 5: CD or DVD drive.
    return readLine(whole + "/device/type") == "5";
}

} // namespace QZ::GP
