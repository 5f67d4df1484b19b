// The table of mounted file systems (/proc/self/mountinfo) and what the
// volume list makes of each entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QZ::GP {

struct MountEntryPosix {
    int32_t m_nMountId = 0;     // unique while mounted; the volume's reference number
    std::string m_strMountPoint; // POSIX path, escapes decoded
    std::string m_strFsType;
    std::string m_strSource;     // the mounted device or remote share
};

class MountTablePosix {
public:
    // Volume types, as the volume list numbers them.
    enum eVolumeType : uint32_t {
        eNoVolume = 0,
        eLocalDisk = 1,
        eOpticalDisc = 2,
        eNetwork = 16,
        eAudioCD = 32,
    };

    // Parses mountinfo text. Malformed lines are skipped; a mount point that
    // appears again (mounted over) keeps only its last, visible, entry.
    static void parse(const std::string& text, std::vector<MountEntryPosix>& out);
    // Reads and parses a mount table file; false when it cannot be read.
    static bool read(const std::string& path, std::vector<MountEntryPosix>& out);

    // The volume type of a mount: local disk file systems (optical when the
    // device's whole medium is a CD or DVD), optical file systems, network
    // file systems; eNoVolume for everything else (proc, tmpfs, overlay, ...).
    static uint32_t classify(const MountEntryPosix& entry);
    // Whether a block device (/dev/sr0, /dev/sdb1) sits on an optical drive.
    static bool isOpticalDevice(const std::string& source);

    static constexpr const char* cDefaultPath = "/proc/self/mountinfo";
};

} // namespace QZ::GP
