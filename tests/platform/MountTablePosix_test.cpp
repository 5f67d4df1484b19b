/*
 * Feeds mountinfo text and hand-made entries to the mount table and checks what comes out, so most
 * of it does not depend on the mounts of the machine. Parsing fills a table in line order, and
 * classifying then looks at one entry of such a table. Reading goes through a file instead, and
 * here just its failure is tested.
 */
#include "platform/files/MountTablePosix.h"

#include "gp/src/Files/VolumeManager_GP.h"

#include <gtest/gtest.h>

namespace MountTablePosix_test {

using QZ::GP::MountEntryPosix;
using QZ::GP::MountTablePosix;

TEST(MountTablePosix, ParsesMountInfoLines)
{
    const std::string text =
        "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
        "27 1 254:0 / / rw,relatime shared:1 master:2 - ext4 /dev/vda rw,discard\n"
        "40 27 8:17 / /media/me/My\\040Stick rw - vfat /dev/sdb1 rw\n"
        "garbage line\n"
        "x 27 8:17 / /bad rw - vfat /dev/sdb1 rw\n"
        "41 27 0:50 / /net/share rw - nfs4 server:/export rw\n"
        "42 27 0:51 / /net/share rw - cifs //server/other rw\n"
        "43 27 0:52 / /short rw - tmpfs\n";
    std::vector<MountEntryPosix> table;
    MountTablePosix::parse(text, table);
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(table[0].m_nMountId, 21);
    EXPECT_EQ(table[1].m_strMountPoint, "/");
    EXPECT_EQ(table[1].m_strFsType, "ext4");
    EXPECT_EQ(table[1].m_strSource, "/dev/vda");
    // The kernel writes a space as octal \040, which is 32.
    EXPECT_EQ(table[2].m_strMountPoint, "/media/me/My Stick");
    // Mounted over: only the visible, last entry stays.
    EXPECT_EQ(table[3].m_nMountId, 42);
    EXPECT_EQ(table[3].m_strFsType, "cifs");
    EXPECT_EQ(table[4].m_strSource, "");

    // The table still holds five entries here, so a failed read has to empty it.
    EXPECT_FALSE(MountTablePosix::read("/nonexistent/mountinfo", table));
    EXPECT_TRUE(table.empty());
}

TEST(MountTablePosix, ClassifiesFileSystems)
{
    const struct {
        const char* fsType;
        uint32_t type;
    } cases[] = {
        {"ext4", QZ::GP::VolumeInfo::eLocalDisk},    {"vfat", QZ::GP::VolumeInfo::eLocalDisk},
        {"msdos", QZ::GP::VolumeInfo::eLocalDisk},   {"hfsplus", QZ::GP::VolumeInfo::eLocalDisk},
        {"iso9660", QZ::GP::VolumeInfo::eOpticalDisc}, {"nfs", QZ::GP::VolumeInfo::eNetwork},
        {"cifs", QZ::GP::VolumeInfo::eNetwork},      {"fuse.sshfs", QZ::GP::VolumeInfo::eNetwork},
        {"cddafs", QZ::GP::VolumeInfo::eAudioCD},    {"proc", 0u},
        {"tmpfs", 0u},    {"devtmpfs", 0u},
        {"overlay", 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fsType);
        MountEntryPosix entry;
        entry.m_strFsType = c.fsType;
        // No such device exists, so the expected type rests on the file system name.
        entry.m_strSource = "/nonexistent/device";
        EXPECT_EQ(MountTablePosix::classify(entry), c.type);
    }
    EXPECT_FALSE(MountTablePosix::isOpticalDevice("server:/export"));
    EXPECT_FALSE(MountTablePosix::isOpticalDevice("/dev/null"));
}

}  // namespace MountTablePosix_test
