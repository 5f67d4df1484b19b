/*
 * Feeds VolumeManager a fixed mount table and checks the volume list, the lookups and the reports
 * to listeners. The fixture writes the table to a fresh folder and initialises the manager from
 * it; the tests then query the list or call onVolumeChange themselves instead of waiting for a
 * real mount. The manager is static state shared by the tests, so each one starts with an init and
 * ends with a deInit.
 */
#include "gp/src/Files/VolumeManager_GP.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace VolumeManager_test {

using namespace QZ::GP;

namespace {

// The first field of a line becomes the volume's reference number, and \040 is the table's octal
// escape for a space. Of the eight lines four become volumes: proc, tmpfs and the mounts under
// /Network and /automount are left out.
const char* const kTable =
    "21 27 0:20 / /proc rw - proc proc rw\n"
    "27 1 254:0 / / rw shared:1 - ext4 /dev/vda rw\n"
    "30 27 0:23 / /dev/shm rw - tmpfs tmpfs rw\n"
    "40 27 8:17 / /media/me/My\\040Stick rw - vfat /dev/sdb1 rw\n"
    "41 27 11:0 / /media/cd ro - iso9660 /dev/sr0 ro\n"
    "42 27 0:50 / /net/share rw - nfs4 server:/export rw\n"
    "43 27 0:51 / /Network/Servers rw - nfs server:/x rw\n"
    "44 27 0:52 / /automount/y rw - nfs server:/y rw\n";

// Keeps a copy of each report in order of arrival. With removeSelf set it unregisters during the
// call, so the manager's listener list changes while a report is being delivered.
struct Recorder : VolumeManagerListener {
    std::vector<std::pair<eVolumeChange, VolumeInfo>> calls;
    bool removeSelf = false;
    void onVolumeChange(eVolumeChange change, const VolumeInfo& volume) override
    {
        calls.emplace_back(change, volume);
        if (removeSelf)
            VolumeManager::removeListener(this);
    }
};

class VolumeManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FileTypeManager::init();
        m_table = korvane_test::freshFolder("volumes") / "mountinfo";
        // The temporary stream closes at the end of this statement, so the whole table is on disk
        // before initFrom reads it.
        std::ofstream(m_table) << kTable;
        ASSERT_TRUE(VolumeManager::initFrom(m_table.string(), 60000));
    }
    void TearDown() override { VolumeManager::deInit(); }

    std::filesystem::path m_table;
};

} // namespace

TEST_F(VolumeManagerTest, HomeFirstThenTheMountsInTableOrder)
{
    // The home folder plus the four accepted mounts.
    ASSERT_EQ(VolumeManager::getNumVolumes(), 5);
    VolumeInfo v;
    ASSERT_TRUE(VolumeManager::getVolumeInfo(0u, v));
    // The home folder's name ends in a colon, unlike the names of the mounts below.
    EXPECT_EQ(v.m_strName, FileName::POSIX2HFSPath(std::getenv("HOME")) + ":");
    EXPECT_EQ(v.m_nType, uint32_t(VolumeInfo::eHomeFolder));
    EXPECT_EQ(v.m_nRefNum, 0);
    EXPECT_TRUE(v.isAccessible());

    const struct {
        const char* name;
        uint32_t type;
        int32_t ref;
    } expected[] = {
        {"Root", VolumeInfo::eLocalDisk, 27},
        {"Root:media:me:My Stick", VolumeInfo::eLocalDisk, 40},
        {"Root:media:cd", VolumeInfo::eOpticalDisc, 41},
        {"Root:net:share", VolumeInfo::eNetwork, 42},
    };
    for (unsigned int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Index 0 is the home folder, so the mounts start at 1.
        ASSERT_TRUE(VolumeManager::getVolumeInfo(i + 1, v));
        EXPECT_EQ(v.m_strName, expected[i].name);
        EXPECT_EQ(v.m_nType, expected[i].type);
        EXPECT_EQ(v.m_nRefNum, expected[i].ref);
    }
    v = VolumeInfo("untouched", 0, 0);
    // Valid indexes are 0 to 4; a failed lookup must leave the caller's object as it was.
    EXPECT_FALSE(VolumeManager::getVolumeInfo(5u, v));
    EXPECT_EQ(v.m_strName, "untouched");

    ASSERT_TRUE(VolumeManager::getVolumeInfo(std::string("Root:media:cd"), v));
    EXPECT_EQ(v.m_nRefNum, 41);
    EXPECT_FALSE(VolumeManager::getVolumeInfo(std::string("root"), v)); // exact comparison
    // A file name resolves to the volume that holds it. No mount in the table covers Root:tmp, so
    // the root volume, 27, is the answer.
    ASSERT_TRUE(VolumeManager::getVolumeInfo(FileName("Root:tmp:take.wav"), v));
    EXPECT_EQ(v.m_nRefNum, 27);
}

TEST_F(VolumeManagerTest, ListenersAndTheirFilters)
{
    Recorder all, cdOnly, networkOnly, byName;
    VolumeManager::addListener(&all);
    // The three filters select by reference number, by type and by name. The change for 42 below
    // gives only the number, yet it must reach the type and name filters, so matching has to use
    // the details filled in from the list.
    VolumeManager::addListener(&cdOnly, VolumeInfo("", 0, 41));
    VolumeManager::addListener(&networkOnly, VolumeInfo("", VolumeInfo::eNetwork, 0));
    VolumeManager::addListener(&byName, VolumeInfo("Root:net:share", 0, 0));
    VolumeManager::addListener(nullptr);

    // An unmount of a listed volume: gone from the list; listeners get its name and type.
    VolumeManager::onVolumeChange(eVolumeUnmounted, VolumeInfo("", 0, 42));
    EXPECT_EQ(VolumeManager::getNumVolumes(), 4);
    ASSERT_EQ(all.calls.size(), 1u);
    EXPECT_EQ(all.calls[0].first, eVolumeUnmounted);
    EXPECT_EQ(all.calls[0].second.m_strName, "Root:net:share");
    EXPECT_EQ(all.calls[0].second.m_nType, uint32_t(VolumeInfo::eNetwork));
    EXPECT_EQ(networkOnly.calls.size(), 1u);
    EXPECT_EQ(byName.calls.size(), 1u);
    EXPECT_TRUE(cdOnly.calls.empty());

    // A change of a volume the list does not know reaches listeners as given.
    VolumeManager::onVolumeChange(eVolumeUnmounted, VolumeInfo("Elsewhere", VolumeInfo::eLocalDisk, 99));
    ASSERT_EQ(all.calls.size(), 2u);
    EXPECT_EQ(all.calls[1].second.m_strName, "Elsewhere");
    EXPECT_EQ(networkOnly.calls.size(), 1u);

    // A mount rebuilds the list first (the table still holds the share).
    VolumeManager::onVolumeChange(eVolumeMounted, VolumeInfo("", 0, 41));
    EXPECT_EQ(VolumeManager::getNumVolumes(), 5);
    ASSERT_EQ(cdOnly.calls.size(), 1u);
    EXPECT_EQ(cdOnly.calls[0].second.m_strName, "Root:media:cd");
    EXPECT_EQ(cdOnly.calls[0].second.m_nType, uint32_t(VolumeInfo::eOpticalDisc));

    // Removal takes the first registration only; a listener may remove itself in its call.
    VolumeManager::removeListener(&networkOnly);
    all.removeSelf = true;
    VolumeManager::onVolumeChange(eVolumeMounted, VolumeInfo("", 0, 42));
    VolumeManager::onVolumeChange(eVolumeMounted, VolumeInfo("", 0, 42));
    // Three reports came before these two mounts; the first mount is the fourth, during which the
    // listener removes itself, so the second no longer reaches it. The name filter saw the unmount
    // and both mounts of 42, which makes three.
    EXPECT_EQ(all.calls.size(), 4u);
    EXPECT_EQ(networkOnly.calls.size(), 1u);
    EXPECT_EQ(byName.calls.size(), 3u);
}

TEST_F(VolumeManagerTest, DeInitDropsEverything)
{
    Recorder r;
    VolumeManager::addListener(&r);
    VolumeManager::deInit();
    EXPECT_EQ(VolumeManager::getNumVolumes(), 0);
    // The listener was dropped together with the list, so even a change of the root volume reaches
    // nobody.
    VolumeManager::onVolumeChange(eVolumeUnmounted, VolumeInfo("", 0, 27));
    EXPECT_TRUE(r.calls.empty());
    // The real mount table gives at least the home folder.
    ASSERT_TRUE(VolumeManager::init());
    // The mounts differ from machine to machine, so only the home folder at index 0 is certain.
    EXPECT_GE(VolumeManager::getNumVolumes(), 1);
    VolumeInfo first;
    ASSERT_TRUE(VolumeManager::getVolumeInfo(0u, first));
    EXPECT_EQ(first.m_nType, uint32_t(VolumeInfo::eHomeFolder));
}

}  // namespace VolumeManager_test
